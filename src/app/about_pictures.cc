/*
 * Stores, finds and removes the two about-window pictures of a book configuration. Each picture
 * lives in the "about" folder of the configuration's files folder under a fixed stem. Its path is
 * kept through the configuration's setters. SetAboutPicture removes the old picture through
 * RemoveAboutPicture before writing the new one. AboutPictureFile reduces the stored path to a
 * file name before looking for it.
 */
#include "app/about_pictures.h"

#include <system_error>

#include "base/ascii.h"
#include "base/atomic_file.h"
#include "base/safe_path.h"

namespace mz {
namespace fs = std::filesystem;
namespace {

std::string_view Stem(AboutPicture picture) {
  return picture == AboutPicture::kBackground ? "btpic" : "aboutpic2";
}

fs::path AboutFolder(const BookConfiguration& configuration) {
  return configuration.files_folder() / "about";
}

std::string StoredPath(const BookConfiguration& configuration, AboutPicture picture) {
  return picture == AboutPicture::kBackground ? configuration.about_background_path()
                                              : configuration.about_logo_path();
}

Status Store(const BookConfiguration& configuration, AboutPicture picture, std::string_view path) {
  return picture == AboutPicture::kBackground ? configuration.set_about_background_path(path)
                                              : configuration.set_about_logo_path(path);
}

// The extension arrives lower-cased, so ".PNG" is accepted; ".ico" is accepted only for the logo.
bool AcceptedExtension(AboutPicture picture, const std::string& extension) {
  for (std::string_view accepted : {".jpg", ".gif", ".bmp", ".png"}) {
    if (extension == accepted) {
      return true;
    }
  }
  return picture == AboutPicture::kLogo && extension == ".ico";
}

// The last component of a stored path, which may use either separator.
std::string StoredFileName(std::string_view stored) {
  // Either separator counts: "b.files\about\btpic.jpg" gives "btpic.jpg". A name with no separator
  // is returned whole.
  const size_t slash = stored.find_last_of("/\\");
  return std::string(slash == std::string_view::npos ? stored : stored.substr(slash + 1));
}

}  // namespace

fs::path AboutPictureFile(const BookConfiguration& configuration, AboutPicture picture) {
  const std::string name = StoredFileName(StoredPath(configuration, picture));
  if (name.empty()) {
    return {};
  }
  // A name the join refuses, or one that is not an existing regular file, gives an empty path
  // rather than an error.
  Result<fs::path> file = SafeJoinUtf8(AboutFolder(configuration), name);
  std::error_code error;
  if (!file.ok() || !fs::is_regular_file(*file, error)) {
    return {};
  }
  return *file;
}

Status RemoveAboutPicture(const BookConfiguration& configuration, AboutPicture picture) {
  if (fs::path old = AboutPictureFile(configuration, picture); !old.empty()) {
    std::error_code error;
    // A removal failure is ignored; the stored path is cleared all the same.
    fs::remove(old, error);
  }
  return Store(configuration, picture, "");
}

Status SetAboutPicture(const BookConfiguration& configuration, AboutPicture picture,
                       const fs::path& source) {
  const std::string extension = AsciiLower(source.extension().string());
  if (!AcceptedExtension(picture, extension)) {
    return Status::InvalidArgument("不支持的图片格式：" + source.filename().string());
  }
  // The source is read before the old picture is removed, so an unreadable source leaves the old
  // picture in place.
  Result<std::string> bytes = ReadFile(source);
  if (!bytes.ok()) {
    return bytes.status();
  }
  if (Status removed = RemoveAboutPicture(configuration, picture); !removed.ok()) {
    return removed;
  }
  const std::string name = std::string(Stem(picture)) + extension;
  if (Status written =
          WriteFileAtomically(AboutFolder(configuration) / name, *bytes, MissingFolder::kCreate);
      !written.ok()) {
    return written;
  }
  // Stored relative to the book: with files folder "b.files", a PNG logo is stored as
  // "b.files/about/aboutpic2.png".
  const std::string stored = configuration.files_folder().filename().string() + "/about/" + name;
  return Store(configuration, picture, stored);
}

}  // namespace mz
