/*
 * Implements line files and the whole-file line reading and writing that ini files share. Each
 * line_file operation checks its arguments, reads the whole file into a UTF-8 list through
 * ReadLocalLines, changes that list in memory and hands it to WriteBack. WriteBack writes the list
 * back atomically, or removes the file when the list is empty. The searches fold both the needle
 * and each line with ICU before comparing.
 */
#include "base/line_file.h"

#include <unicode/stringpiece.h>
#include <unicode/unistr.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "base/gbk.h"
#include "base/text_lines.h"

namespace mz {
namespace {

namespace fs = std::filesystem;

// A value holding CR or LF would read back as two lines and shift every later line number. It is
// refused before the file is read, so nothing is written.
Status CheckValue(std::string_view value) {
  if (value.find_first_of("\r\n") != std::string_view::npos) {
    return Status::Error("行文件的值不能包含换行符");
  }
  return Status::Ok();
}

// Both ends are bounded: a negative number would index before the list. Example: 1048576 (1 << 20)
// is accepted and 1048577 is refused.
Status CheckLine(int line) {
  if (line < 0 || line > line_file::kMaxLine) {
    return Status::Error("行号超出范围：" + std::to_string(line));
  }
  return Status::Ok();
}

void PadTo(std::vector<std::string>& lines, int line) {
  if (lines.size() <= static_cast<size_t>(line)) {
    lines.resize(static_cast<size_t>(line) + 1);
  }
}

// Writes the changed list back; an empty list leaves no file behind.
Status WriteBack(const fs::path& path, const std::vector<std::string>& lines) {
  if (!lines.empty()) {
    return WriteLocalLines(path, lines);
  }
  // A missing file (ENOENT) already is the empty state, so only other unlink failures are errors.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    return Status::Error("无法删除文件：" + path.string() + "（" +
                         std::generic_category().message(errno) + "）");
  }
  return Status::Ok();
}

// Text in a form where two texts that differ only in letter case are equal.
icu::UnicodeString Folded(std::string_view utf8) {
  // Decodes the UTF-8 bytes into ICU characters and applies Unicode case folding, so folded forms
  // compare equal across case beyond ASCII.
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(
      icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  text.foldCase();
  return text;
}

// The line is folded on every call; the caller folds the needle once and passes it in.
bool ContainsFolded(std::string_view line, const icu::UnicodeString& folded_text) {
  return Folded(line).indexOf(folded_text) >= 0;
}

}  // namespace

Result<std::vector<std::string>> ReadLocalLines(const fs::path& path) {
  // A read error comes back as a status, while a missing file comes back as an empty optional.
  Result<std::optional<std::string>> bytes = ReadFileIfExists(path);
  if (!bytes.ok()) {
    return bytes.status();
  }
  std::vector<std::string> lines;
  // A missing file gives an empty list without any decoding.
  if (!bytes->has_value()) {
    return lines;
  }
  // GB18030 is tried first. If code page 936 also fails, `text` still holds the GB18030 failure,
  // and that is the message reported.
  Result<std::string> text = local_text::ToUtf8(**bytes);
  if (!text.ok()) {
    // Windows wrote these files in code page 936, whose euro sign 0x80 GB18030 lacks.
    Result<std::string> cp936 = gbk::ToUtf8(**bytes);
    if (cp936.ok()) {
      text = std::move(cp936);
    }
  }
  if (!text.ok()) {
    return Status::Error("文件无法读取：" + path.string() + "（" + text.status().message() + "）");
  }
  for (const std::string_view line : LinesOf(*text)) {
    lines.emplace_back(line);
  }
  return lines;
}

// Every line, the last included, gets LF, so reading back yields the same lines; an empty list
// gives an empty file.
Status WriteLocalLines(const fs::path& path, const std::vector<std::string>& lines,
                       MissingFolder folder) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += '\n';
  }
  // An encoding failure returns before the file is touched.
  Result<std::string> bytes = local_text::FromUtf8(text);
  if (!bytes.ok()) {
    return bytes.status();
  }
  return WriteFileAtomically(path, *bytes, folder);
}

namespace line_file {

Status Append(const fs::path& path, std::string_view value) {
  Status valid = CheckValue(value);
  if (!valid.ok()) {
    return valid;
  }
  // The whole file is read even to add one line, because writing replaces the whole file.
  Result<std::vector<std::string>> lines = ReadLocalLines(path);
  if (!lines.ok()) {
    return lines.status();
  }
  lines->emplace_back(value);
  return WriteBack(path, *lines);
}

Status Replace(const fs::path& path, int line, std::string_view value) {
  // The line number is checked before the value, and the first failing check is returned.
  Status valid = CheckLine(line);
  if (valid.ok()) {
    valid = CheckValue(value);
  }
  if (!valid.ok()) {
    return valid;
  }
  Result<std::vector<std::string>> lines = ReadLocalLines(path);
  if (!lines.ok()) {
    return lines.status();
  }
  PadTo(*lines, line);
  (*lines)[static_cast<size_t>(line)] = value;
  return WriteBack(path, *lines);
}

Status Delete(const fs::path& path, int line) {
  Status valid = CheckLine(line);
  if (!valid.ok()) {
    return valid;
  }
  Result<std::vector<std::string>> lines = ReadLocalLines(path);
  if (!lines.ok()) {
    return lines.status();
  }
  PadTo(*lines, line);
  lines->erase(lines->begin() + line);
  return WriteBack(path, *lines);
}

Status DeleteContaining(const fs::path& path, std::string_view text) {
  // An empty needle occurs in every line and would remove them all, so the file is not even read.
  if (text.empty()) {
    return Status::Ok();
  }
  Result<std::vector<std::string>> lines = ReadLocalLines(path);
  if (!lines.ok()) {
    return lines.status();
  }
  const icu::UnicodeString folded_text = Folded(text);
  // When every line matches, the list ends up empty and WriteBack deletes the file.
  std::erase_if(*lines, [&](const std::string& line) { return ContainsFolded(line, folded_text); });
  return WriteBack(path, *lines);
}

Result<std::string> FindContaining(const fs::path& path, std::string_view text) {
  if (text.empty()) {
    return std::string();
  }
  Result<std::vector<std::string>> lines = ReadLocalLines(path);
  if (!lines.ok()) {
    return lines.status();
  }
  const icu::UnicodeString folded_text = Folded(text);
  for (std::string& line : *lines) {
    if (ContainsFolded(line, folded_text)) {
      // The line is moved out, since the list is dropped on return.
      return std::move(line);
    }
  }
  return std::string();
}

Result<std::string> Read(const fs::path& path, int line) {
  Status valid = CheckLine(line);
  if (!valid.ok()) {
    return valid;
  }
  Result<std::vector<std::string>> lines = ReadLocalLines(path);
  if (!lines.ok()) {
    return lines.status();
  }
  // Read neither pads nor writes. A line past the end reads the same as an existing empty line.
  if (static_cast<size_t>(line) >= lines->size()) {
    return std::string();
  }
  return std::move((*lines)[static_cast<size_t>(line)]);
}

}  // namespace line_file
}  // namespace mz
