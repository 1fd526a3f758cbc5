/*
 * Reads and writes the book configuration file as an ini file at `path_`. Each getter reads one
 * key of a fixed section and falls back to an empty text; each setter writes one key. Nothing is
 * cached, so every call goes to the file through IniReadString or IniWriteString.
 */
#include "app/book_settings_configuration.h"

#include "base/ini_file.h"

namespace mz {
namespace {

constexpr std::string_view kBookSection = "bookset";
constexpr std::string_view kAboutSection = "wsabout";
constexpr std::string_view kPictureSection = "wspic";
constexpr std::string_view kInformationSection = "wsinfo";

}  // namespace

std::filesystem::path BookConfiguration::files_folder() const {
  // Appends ".files" to the full file name instead of replacing an extension: "inipzs" becomes
  // "inipzs.files".
  std::filesystem::path folder = path_;
  folder += ".files";
  return folder;
}

std::string BookConfiguration::Read(std::string_view section, std::string_view key) const {
  // A missing file or key gives "", so an unset value and an empty one cannot be told apart.
  return IniReadString(path_, section, key, "");
}

Status BookConfiguration::Write(std::string_view section, std::string_view key,
                                std::string_view value) const {
  return IniWriteString(path_, section, key, value);
}

std::string BookConfiguration::comment_address() const {
  return Read(kBookSection, "plweb");
}

Status BookConfiguration::set_comment_address(std::string_view address) const {
  return Write(kBookSection, "plweb", address);
}

AboutTexts BookConfiguration::about() const {
  return AboutTexts{Read(kAboutSection, "bookname"), Read(kAboutSection, "markname"),
                    Read(kAboutSection, "telqq"), Read(kAboutSection, "web"),
                    Read(kAboutSection, "copyright")};
}

Status BookConfiguration::set_about(const AboutTexts& texts) const {
  // Points at the struct's strings instead of copying them, and pairs each key with its field so
  // the write order is fixed.
  const std::pair<std::string_view, const std::string*> keys[] = {
      {"bookname", &texts.book_name}, {"markname", &texts.author},     {"telqq", &texts.contact},
      {"web", &texts.web_site},       {"copyright", &texts.copyright},
  };
  for (const auto& [key, value] : keys) {
    // Stops at the first failed write and returns it; keys already written stay written, so a
    // failure can leave the about section partly updated.
    if (Status written = Write(kAboutSection, key, *value); !written.ok()) {
      return written;
    }
  }
  return Status::Ok();
}

std::string BookConfiguration::about_background_path() const {
  return Read(kPictureSection, "aboutpic1");
}

Status BookConfiguration::set_about_background_path(std::string_view path) const {
  return Write(kPictureSection, "aboutpic1", path);
}

std::string BookConfiguration::about_logo_path() const {
  return Read(kPictureSection, "aboutpic2");
}

Status BookConfiguration::set_about_logo_path(std::string_view path) const {
  return Write(kPictureSection, "aboutpic2", path);
}

std::string BookConfiguration::version_information_path() const {
  return Read(kInformationSection, "softinfo");
}

Status BookConfiguration::set_version_information_path(std::string_view path) const {
  return Write(kInformationSection, "softinfo", path);
}

}  // namespace mz
