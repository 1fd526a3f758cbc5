// Ini files: "[section]" headers followed by "key=value" lines.
//
// On disk the text is GB18030 (see mz::local_text); a file in Windows code page 936 is
// read as well (as for line files). Names and values cross this API as
// UTF-8. Section and key names match ignoring ASCII letter case; names and values are
// taken with surrounding blanks trimmed. Lines that are neither headers nor key lines
// (comments, blank lines) are kept but carry nothing. When a section or key occurs
// twice, the first one counts. Keys before the first header belong to no section and
// are never found. CRLF and LF line ends are read; LF is written.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/status.h"

namespace mz {

// The value of key in section, or default_value when the file is missing or cannot be
// read, or the key is missing.
std::string IniReadString(const std::filesystem::path& path, std::string_view section,
                          std::string_view key, std::string_view default_value);

// The value of key in section as a decimal integer (optional sign, blanks around it
// allowed), or default_value when the file or key is missing or the value is not an
// integer that fits in an int.
int IniReadInteger(const std::filesystem::path& path, std::string_view section,
                   std::string_view key, int default_value);

// Sets key in section to value and replaces the file atomically, creating its folder
// when missing. Every other line stays as it was; a missing section is added at the end
// of the file, a missing key after the last key of its section. Refuses names and
// values that would not read back as given: line breaks anywhere, an empty key, '=' in
// the key, ']' in the section. A file that cannot be read or decoded is left alone.
Status IniWriteString(const std::filesystem::path& path, std::string_view section,
                      std::string_view key, std::string_view value);

// Every key of an ini text read in one pass, for a reader of many keys (a language
// file): the same rules as IniReadString, without reading the file again per key.
class IniIndex {
 public:
  // `lines` are the text's lines, already UTF-8.
  explicit IniIndex(const std::vector<std::string>& lines);
  std::optional<std::string> Find(std::string_view section, std::string_view key) const;
  bool empty() const { return values_.empty(); }

 private:
  // Section and key with ASCII letters lower-cased.
  std::map<std::pair<std::string, std::string>, std::string, std::less<>> values_;
};

}  // namespace mz
