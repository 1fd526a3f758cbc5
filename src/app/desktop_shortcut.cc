/*
 * Writes a desktop entry file that starts the program with a book. CreateBookShortcut checks the
 * file name and returns false without writing when the entry already exists. Otherwise it builds
 * the entry text from the title and the Exec line from DesktopEntryExec, where Quoted quotes each
 * path. It then writes the file atomically, creating the folder if needed.
 */
#include "app/desktop_shortcut.h"

#include <cstdlib>
#include <system_error>

#include "base/atomic_file.h"

namespace mz {
namespace {

namespace fs = std::filesystem;

std::string Quoted(std::string_view argument) {
  std::string quoted = "\"";
  for (char c : argument) {
    // Example: the path a$b%c becomes "a\$b%%c".
    if (c == '"' || c == '`' || c == '$' || c == '\\') {
      quoted += '\\';
    }
    quoted += c;
    if (c == '%') {
      quoted += '%';
    }
  }
  return quoted + "\"";
}

// Values of a desktop entry are one line: line breaks would start new keys.
std::string OneLine(std::string_view text) {
  std::string line;
  for (char c : text) {
    line += (c == '\n' || c == '\r') ? ' ' : c;
  }
  return line;
}

}  // namespace

fs::path DesktopEntryFolder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is not used; the home fallback applies instead.
  if (data != nullptr && fs::path(data).is_absolute()) {
    return fs::path(data) / "applications";
  }
  const char* home = std::getenv("HOME");
  // With HOME unset the result is the relative path ".local/share/applications".
  return fs::path(home != nullptr ? home : "") / ".local" / "share" / "applications";
}

std::string DesktopEntryExec(const fs::path& program, const fs::path& book) {
  return Quoted(program.string()) + " " + Quoted(book.string());
}

Result<bool> CreateBookShortcut(const fs::path& folder, std::string_view file_name,
                                std::string_view title, const fs::path& program,
                                const fs::path& book) {
  const fs::path name(file_name);
  // These checks refuse any name with a separator, and also ".", ".." and NUL, so the entry file
  // can only land directly in `folder`.
  if (file_name.empty() || name.has_parent_path() || file_name == "." || file_name == ".." ||
      file_name.find('\0') != std::string_view::npos) {
    return Status::InvalidArgument("快捷方式的名字不对：" + std::string(file_name));
  }
  const fs::path entry = folder / (std::string(file_name) + ".desktop");
  std::error_code error;
  // If exists fails it returns false with `error` set, and the write is then attempted.
  if (fs::exists(entry, error)) {
    return false;
  }
  // The Exec line also goes through OneLine, because Quoted does not escape line breaks in a path.
  const std::string text =
      "[Desktop Entry]\nType=Application\nVersion=1.0\nName=" + OneLine(title) +
      "\nExec=" + OneLine(DesktopEntryExec(program, book)) +
      "\nIcon=mzbook\nTerminal=false\nCategories=Office;Viewer;\n";
  if (Status written = WriteFileAtomically(entry, text, MissingFolder::kCreate); !written.ok()) {
    return written;
  }
  return true;
}

}  // namespace mz
