/*
 * Builds a desktop launcher for an executable and writes it under a data folder. WriteLauncher
 * makes the executable path absolute and derives the file stem with LauncherName. When icon bytes
 * are given it writes the icon first, so that LauncherEntryText can name that file on its Icon
 * line; it then writes the .desktop text. OneLine keeps every value on one line, and ExecArgument
 * quotes the Exec value.
 */
#include "app/launcher_entry.h"

#include <cstdlib>
#include <functional>
#include <iomanip>
#include <sstream>

#include "base/atomic_file.h"

namespace mz {
namespace {

namespace fs = std::filesystem;

// A desktop entry value on one line: control characters become blanks.
std::string OneLine(std::string_view text) {
  std::string line(text);
  for (char& c : line) {
    // The cast to unsigned char lets UTF-8 bytes (0x80 and up) through unchanged. Only control
    // bytes and DEL become blanks, so a newline in a title cannot start a new key line.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      c = ' ';
    }
  }
  return line;
}

// The executable as one argument of Exec: in double quotes, with `"`, `` ` ``, `$` and
// `\` escaped by a backslash, `%` doubled (a field code otherwise); then every
// backslash doubled again, as the entry's string values require.
std::string ExecArgument(const fs::path& executable) {
  std::string quoted = "\"";
  // Example: /opt/a$b becomes "/opt/a\$b" in quotes, and 50% becomes 50%%.
  for (char c : OneLine(executable.string())) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') {
      quoted += '\\';
    } else if (c == '%') {
      quoted += '%';
    }
    quoted += c;
  }
  quoted += '"';
  // Second pass: the entry's string values read backslash as an escape. "/opt/a\$b" is therefore
  // written "/opt/a\\$b", and Exec unquoting still sees \$.
  std::string escaped;
  for (char c : quoted) {
    escaped += c;
    if (c == '\\') {
      escaped += '\\';
    }
  }
  return escaped;
}

std::string LauncherName(const fs::path& executable) {
  std::string name;
  for (char c : executable.filename().string()) {
    // Example: "My Book.bin" gives "My_Book_bin". Each byte of a non-ASCII character becomes its
    // own '_'.
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_';
    name += plain ? c : '_';
  }
  std::ostringstream hash;
  // The hash is masked to its low 32 bits and printed as 8 zero-padded hex digits. The standard
  // only fixes std::hash results within one run of a program.
  hash << std::hex << std::setw(8) << std::setfill('0')
       << (std::hash<std::string>{}(executable.string()) & 0xFFFFFFFFu);
  return "mzbook-book-" + name + "-" + hash.str();
}

}  // namespace

fs::path DefaultDataHome() {
  const char* data = std::getenv("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is ignored.
  if (data != nullptr && fs::path(data).is_absolute()) {
    return fs::path(data);
  }
  const char* home = std::getenv("HOME");
  // With HOME unset, the result is the relative path .local/share.
  return fs::path(home != nullptr ? home : "") / ".local" / "share";
}

std::string LauncherEntryText(const fs::path& executable, const VersionInformation& version,
                              std::string_view icon) {
  std::string text = "[Desktop Entry]\nType=Application\n";
  // Example: with no title, /opt/book.bin is named "book".
  const std::string title = version.title.empty() ? executable.stem().string() : version.title;
  text += "Name=" + OneLine(title) + "\n";
  // Author only gives "作者：X". Author and version are joined by two spaces. With neither, no
  // Comment line is written.
  std::string comment = version.author.empty() ? std::string() : "作者：" + version.author;
  if (!version.version.empty()) {
    comment += (comment.empty() ? "" : "  ") + std::string("版本：") + version.version;
  }
  if (!comment.empty()) {
    text += "Comment=" + OneLine(comment) + "\n";
  }
  text += "Exec=" + ExecArgument(executable) + "\n";
  if (!icon.empty()) {
    text += "Icon=" + OneLine(icon) + "\n";
  }
  text += "Terminal=false\nCategories=Education;Office;\n";
  return text;
}

Result<WrittenLauncher> WriteLauncher(const fs::path& data_home, const fs::path& executable,
                                      const VersionInformation& version,
                                      std::string_view icon_png) {
  // Normalizing means "./x" and "a/../x" give the same name and hash, and Exec gets an absolute
  // path.
  const fs::path absolute = fs::absolute(executable).lexically_normal();
  const std::string name = LauncherName(absolute);
  WrittenLauncher written;
  // With empty icon_png, written.icon stays empty, and LauncherEntryText then writes no Icon line.
  if (!icon_png.empty()) {
    written.icon = data_home / "icons" / "hicolor" / "128x128" / "apps" / (name + ".png");
    if (Status status = WriteFileAtomically(written.icon, icon_png, MissingFolder::kCreate);
        !status.ok()) {
      return status;
    }
  }
  written.entry = data_home / "applications" / (name + ".desktop");
  const std::string text = LauncherEntryText(absolute, version, written.icon.string());
  if (Status status = WriteFileAtomically(written.entry, text, MissingFolder::kCreate);
      !status.ok()) {
    // If the entry write fails here, an icon already written stays on disk.
    return status;
  }
  return written;
}

}  // namespace mz
