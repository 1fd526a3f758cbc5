/*
 * Manages the start and end screens as files named by screen and extension in a folder. A screen
 * is a picture, Flash or page file (a page with its files folder) plus an optional text file.
 * FindScreen and StoreScreen work on the settings' screen folder. CopyScreensInto copies both
 * screens into a resource folder and records each screen's form in the book settings, and
 * FindBookScreen later reads a screen back by that recorded form. RemoveScreen clears a screen's
 * old files before new ones are written, so earlier kinds do not linger beside a new one.
 */
#include "app/screen_files.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>
#include <system_error>

#include "base/atomic_file.h"

namespace mz {
namespace {

namespace fs = std::filesystem;

// Pairs a file extension with the form recorded in the book settings. Both lookup directions
// depend on it.
struct FileKind {
  std::string_view extension;
  ScreenFileForm form;
};

// In the order the dialog looks for them.
constexpr std::array<FileKind, 5> kFileKinds = {{
    {".gif", ScreenFileForm::kGif},
    {".jpg", ScreenFileForm::kJpeg},
    {".bmp", ScreenFileForm::kBmp},
    {".swf", ScreenFileForm::kFlash},
    {".htm", ScreenFileForm::kWebPage},
}};
constexpr std::string_view kTextExtension = ".txt";

// Any screen other than kStart gets the end screen's stem.
std::string Stem(Screen screen) {
  return screen == Screen::kStart ? "qdfile" : "qdfile2";
}

fs::path FileOf(const fs::path& folder, Screen screen, std::string_view extension) {
  return folder / (Stem(screen) + std::string(extension));
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

bool IsFile(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

// The files folder of a page: "name.files", else "name_files".
std::optional<fs::path> PageFilesFolder(const fs::path& page) {
  // ".files" is tried before "_files", and the first folder that exists is used.
  for (const char* suffix : {".files", "_files"}) {
    fs::path folder = page.parent_path() / (page.stem().string() + suffix);
    std::error_code error;
    if (fs::is_directory(folder, error)) {
      return folder;
    }
  }
  return std::nullopt;
}

// Every kind's file, and a page's files folder, is removed, and so is the text file. `keep` spares
// the file the caller is about to copy from. Errors are ignored, and a missing file simply
// compares unequal in fs::equivalent.
void RemoveScreen(const fs::path& folder, Screen screen, const fs::path& keep) {
  std::error_code error;
  for (const FileKind& kind : kFileKinds) {
    const fs::path file = FileOf(folder, screen, kind.extension);
    if (!keep.empty() && fs::equivalent(file, keep, error)) {
      continue;
    }
    if (kind.form == ScreenFileForm::kWebPage) {
      if (std::optional<fs::path> files = PageFilesFolder(file)) {
        fs::remove_all(*files, error);
      }
    }
    fs::remove(file, error);
  }
  fs::remove(FileOf(folder, screen, kTextExtension), error);
}

// Copies `source` to `target`, a page with its files folder.
Status CopyScreenFile(const fs::path& source, const fs::path& target) {
  std::error_code error;
  // copy_file fails when source and target are the same file, so that case counts as already done.
  if (fs::equivalent(source, target, error)) {
    return Status::Ok();
  }
  fs::create_directories(target.parent_path(), error);
  if (!fs::copy_file(source, target, fs::copy_options::overwrite_existing, error)) {
    return Status::IoError("不能复制文件：" + source.string());
  }
  // Both folder suffixes are six characters, so the last six keep whichever one the source used.
  // For example, "intro_files" beside a target "qdfile.htm" is copied as "qdfile_files". Errors
  // while copying the folder are ignored.
  if (target.extension() == ".htm") {
    if (std::optional<fs::path> files = PageFilesFolder(source)) {
      const std::string name = files->filename().string();
      const fs::path copy =
          target.parent_path() / (target.stem().string() + name.substr(name.size() - 6));
      fs::copy(*files, copy, fs::copy_options::recursive | fs::copy_options::overwrite_existing,
               error);
    }
  }
  return Status::Ok();
}

void SetForm(BookSettingsRecord& settings, Screen screen, ScreenFileForm form) {
  if (screen == Screen::kStart) {
    settings.set_start_screen_form(form);
  } else {
    settings.set_end_screen_form(form);
  }
}

}  // namespace

fs::path ScreenFolder(const fs::path& settings_folder) {
  return settings_folder / "inifile";
}

ScreenContent FindScreen(const fs::path& folder, Screen screen) {
  ScreenContent content;
  // The first existing file in kFileKinds order wins, so a GIF is preferred over a JPEG. The text
  // file is read independently of it.
  for (const FileKind& kind : kFileKinds) {
    const fs::path file = FileOf(folder, screen, kind.extension);
    if (IsFile(file)) {
      content.file = file;
      break;
    }
  }
  Result<std::optional<std::string>> text =
      ReadFileIfExists(FileOf(folder, screen, kTextExtension));
  // A read failure and a missing text file both leave the text empty.
  if (text.ok() && *text) {
    content.text = **text;
  }
  return content;
}

Status StoreScreen(const fs::path& folder, Screen screen, const ScreenContent& content) {
  fs::path target;
  if (!content.file.empty()) {
    // The lower-cased extension must be one of the five kinds; "Cover.JPG" is stored as qdfile.jpg
    // or qdfile2.jpg, while ".png" is refused.
    const std::string extension = Lower(content.file.extension().string());
    const bool known = std::any_of(kFileKinds.begin(), kFileKinds.end(), [&](const FileKind& kind) {
      return kind.extension == extension;
    });
    if (!known) {
      return Status::InvalidArgument("不能用作封面的文件：" + content.file.filename().string());
    }
    target = FileOf(folder, screen, extension);
  }
  // Old files go first, including the text file. With no new file nothing is kept, and an empty
  // text then leaves no text file at all.
  RemoveScreen(folder, screen, target.empty() ? fs::path() : content.file);
  if (!target.empty()) {
    if (Status copied = CopyScreenFile(content.file, target); !copied.ok()) {
      return copied;
    }
  }
  if (!content.text.empty()) {
    return WriteFileAtomically(FileOf(folder, screen, kTextExtension), content.text,
                               MissingFolder::kCreate);
  }
  return Status::Ok();
}

Status CopyScreensInto(const fs::path& screen_folder, const fs::path& resource_folder,
                       BookSettingsRecord& settings) {
  for (Screen screen : {Screen::kStart, Screen::kEnd}) {
    // Each screen starts cleared, with its form reset to kBmp. A screen that has neither a file
    // nor text keeps kBmp, and FindBookScreen then finds no BMP file and gives nothing.
    RemoveScreen(resource_folder, screen, {});
    SetForm(settings, screen, ScreenFileForm::kBmp);
    const ScreenContent content = FindScreen(screen_folder, screen);
    if (!content.file.empty()) {
      // FindScreen only returns paths built from kFileKinds, so this extension is always
      // lower-case and one of the five, and the loop below always sets a form.
      const std::string extension = content.file.extension().string();
      if (Status copied = CopyScreenFile(content.file, FileOf(resource_folder, screen, extension));
          !copied.ok()) {
        return copied;
      }
      for (const FileKind& kind : kFileKinds) {
        if (kind.extension == extension) {
          SetForm(settings, screen, kind.form);
        }
      }
    } else if (!content.text.empty()) {
      if (Status written = WriteFileAtomically(FileOf(resource_folder, screen, kTextExtension),
                                               content.text, MissingFolder::kCreate);
          !written.ok()) {
        return written;
      }
      SetForm(settings, screen, ScreenFileForm::kText);
    }
  }
  return Status::Ok();
}

fs::path ScreenTextFile(const fs::path& folder, Screen screen) {
  return FileOf(folder, screen, kTextExtension);
}

std::optional<ScreenContent> FindBookScreen(const fs::path& resource_folder,
                                            const BookSettingsRecord& settings, Screen screen) {
  const ScreenFileForm form =
      screen == Screen::kStart ? settings.start_screen_form() : settings.end_screen_form();
  ScreenContent content;
  // The text form needs a non-empty text file. The other forms need their matching file to be
  // non-empty, and a form with no entry in kFileKinds gives nothing.
  if (form == ScreenFileForm::kText) {
    Result<std::string> text = ReadFile(FileOf(resource_folder, screen, kTextExtension));
    if (!text.ok() || text->empty()) {
      return std::nullopt;
    }
    content.text = *text;
    return content;
  }
  for (const FileKind& kind : kFileKinds) {
    if (kind.form == form) {
      const fs::path file = FileOf(resource_folder, screen, kind.extension);
      std::error_code error;
      if (IsFile(file) && fs::file_size(file, error) > 0) {
        content.file = file;
        return content;
      }
    }
  }
  return std::nullopt;
}

}  // namespace mz
