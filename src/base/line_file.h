// Line files: small local text files that hold one value per numbered line.
//
// Line 0 is the first line. The program keeps remembered folders, picture choices and
// instance lists this way. On disk the text is GB18030 (see mz::local_text); a file that
// is not GB18030 but is Windows code page 936 (whose euro sign is the byte 0x80) is read
// as such. Each line
// ended by LF; on reading, CRLF endings are accepted as well. Values cross this API as
// UTF-8 and never contain a line break.
//
// Every operation reads the file afresh; nothing is cached. An operation that takes a
// line number first pads the list with empty lines until that line exists, so that
// replacing line 7 of a three-line file leaves eight lines, lines 3 to 6 empty. A
// changing operation writes the list back atomically, or deletes the file when the
// list is left empty; when it fails, the file is as it was and the error is returned.
// A missing file reads as an empty list.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/atomic_file.h"
#include "base/status.h"

namespace mz {

// Whole local text files as lists of lines, for the line files here and the ini files.
// A missing file gives an empty list. The last line needs no line break after it.
Result<std::vector<std::string>> ReadLocalLines(const std::filesystem::path& path);
// Writes lines, each followed by LF, in GB18030, replacing the file atomically.
Status WriteLocalLines(const std::filesystem::path& path, const std::vector<std::string>& lines,
                       MissingFolder folder = MissingFolder::kFail);

namespace line_file {

// Line numbers above this are refused: padding to them would only fill the disk.
constexpr int kMaxLine = 1 << 20;

// Adds value as a new last line.
Status Append(const std::filesystem::path& path, std::string_view value);

// Puts value at line (padding first).
Status Replace(const std::filesystem::path& path, int line, std::string_view value);

// Removes line (padding first, so the list ends up with at least `line` lines).
Status Delete(const std::filesystem::path& path, int line);

// Removes every line that contains text, ignoring letter case (compared on the decoded
// characters, so Latin, Greek or full-width letters all match their other case). An
// empty text removes nothing and writes nothing.
Status DeleteContaining(const std::filesystem::path& path, std::string_view text);

// The first line that contains text, ignoring letter case as above; empty when no line
// does or text is empty. Changes nothing.
Result<std::string> FindContaining(const std::filesystem::path& path, std::string_view text);

// The text of line; empty for a line beyond the end. Changes nothing.
Result<std::string> Read(const std::filesystem::path& path, int line);

}  // namespace line_file
}  // namespace mz
