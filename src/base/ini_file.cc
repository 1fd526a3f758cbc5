#include "base/ini_file.h"

#include <charconv>
#include <optional>
#include <set>
#include <vector>

#include "base/ascii.h"
#include "base/line_file.h"

namespace mz {
namespace {

namespace fs = std::filesystem;

std::string_view Trim(std::string_view text) {
  const size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string_view::npos) {
    return {};
  }
  const size_t end = text.find_last_not_of(" \t");
  return text.substr(begin, end - begin + 1);
}

// Bytes of UTF-8 at or above 0x80 are never ASCII letters, so a byte-wise comparison
// folds only ASCII case, as ini names conventionally do.
bool NamesMatch(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) {
      return false;
    }
  }
  return true;
}

// The name of a "[name]" header line; nullopt for any other line.
std::optional<std::string_view> HeaderName(std::string_view line) {
  line = Trim(line);
  if (line.empty() || line.front() != '[') {
    return std::nullopt;
  }
  const size_t close = line.find(']');
  if (close == std::string_view::npos) {
    return std::nullopt;
  }
  return Trim(line.substr(1, close - 1));
}

struct KeyLine {
  std::string_view key;
  std::string_view value;
};

// The parts of a "key=value" line; nullopt for headers, comments and other lines.
std::optional<KeyLine> ParseKeyLine(std::string_view line) {
  line = Trim(line);
  if (line.empty() || line.front() == ';' || line.front() == '[') {
    return std::nullopt;
  }
  const size_t equals = line.find('=');
  if (equals == std::string_view::npos) {
    return std::nullopt;
  }
  return KeyLine{Trim(line.substr(0, equals)), Trim(line.substr(equals + 1))};
}

// The lines of one section: its header and the lines up to the next header.
struct SectionRange {
  size_t header;
  size_t end;  // index of the next header, or lines.size()
};

std::optional<SectionRange> FindSection(const std::vector<std::string>& lines,
                                        std::string_view section) {
  for (size_t i = 0; i < lines.size(); ++i) {
    std::optional<std::string_view> name = HeaderName(lines[i]);
    if (name && NamesMatch(*name, section)) {
      size_t end = i + 1;
      while (end < lines.size() && !HeaderName(lines[end])) {
        ++end;
      }
      return SectionRange{i, end};
    }
  }
  return std::nullopt;
}

std::optional<size_t> FindKey(const std::vector<std::string>& lines, SectionRange range,
                              std::string_view key) {
  for (size_t i = range.header + 1; i < range.end; ++i) {
    std::optional<KeyLine> parsed = ParseKeyLine(lines[i]);
    if (parsed && NamesMatch(parsed->key, key)) {
      return i;
    }
  }
  return std::nullopt;
}

// Where a new key goes: after the section's last key line, or after its header when it
// has none, so that comments and blank lines ahead of the next header stay there.
size_t InsertionPoint(const std::vector<std::string>& lines, SectionRange range) {
  size_t after = range.header;
  for (size_t i = range.header + 1; i < range.end; ++i) {
    if (ParseKeyLine(lines[i])) {
      after = i;
    }
  }
  return after + 1;
}

std::optional<std::string> FindValue(const fs::path& path, std::string_view section,
                                     std::string_view key) {
  Result<std::vector<std::string>> lines = ReadLocalLines(path);
  if (!lines.ok()) {
    return std::nullopt;
  }
  std::optional<SectionRange> range = FindSection(*lines, Trim(section));
  if (!range) {
    return std::nullopt;
  }
  std::optional<size_t> index = FindKey(*lines, *range, Trim(key));
  if (!index) {
    return std::nullopt;
  }
  return std::string(ParseKeyLine((*lines)[*index])->value);
}

Status CheckNames(std::string_view section, std::string_view key, std::string_view value) {
  const auto has_break = [](std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
  };
  if (has_break(section) || has_break(key) || has_break(value)) {
    return Status::Error("ini文件的节名、键名和值不能包含换行符");
  }
  if (section.find(']') != std::string_view::npos) {
    return Status::Error("ini文件的节名不能包含“]”：" + std::string(section));
  }
  if (key.empty() || key.find('=') != std::string_view::npos || key.front() == ';' ||
      key.front() == '[') {
    return Status::Error("ini文件的键名无效：" + std::string(key));
  }
  return Status::Ok();
}

}  // namespace

std::string IniReadString(const fs::path& path, std::string_view section, std::string_view key,
                          std::string_view default_value) {
  std::optional<std::string> value = FindValue(path, section, key);
  return value ? std::move(*value) : std::string(default_value);
}

int IniReadInteger(const fs::path& path, std::string_view section, std::string_view key,
                   int default_value) {
  std::optional<std::string> value = FindValue(path, section, key);
  if (!value) {
    return default_value;
  }
  std::string_view digits = *value;
  if (digits.size() > 1 && digits.front() == '+' && digits[1] != '-') {
    digits.remove_prefix(1);  // from_chars takes '-' but not '+'
  }
  int number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
    return default_value;
  }
  return number;
}

Status IniWriteString(const fs::path& path, std::string_view section, std::string_view key,
                      std::string_view value) {
  section = Trim(section);
  key = Trim(key);
  value = Trim(value);
  Status valid = CheckNames(section, key, value);
  if (!valid.ok()) {
    return valid;
  }
  Result<std::vector<std::string>> read = ReadLocalLines(path);
  if (!read.ok()) {
    return read.status();
  }
  std::vector<std::string>& lines = *read;
  std::optional<SectionRange> range = FindSection(lines, section);
  if (!range) {
    // Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) on "[" + string + "]".
    std::string header = "[";
    header.append(section).append("]");
    lines.push_back(std::move(header));
    lines.push_back(std::string(key) + "=" + std::string(value));
  } else if (std::optional<size_t> index = FindKey(lines, *range, key)) {
    // Keep the key as the file spells it.
    const std::string stored_key(ParseKeyLine(lines[*index])->key);
    lines[*index] = stored_key + "=" + std::string(value);
  } else {
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(InsertionPoint(lines, *range)),
                 std::string(key) + "=" + std::string(value));
  }
  return WriteLocalLines(path, lines, MissingFolder::kCreate);
}

namespace {

std::string FoldedName(std::string_view name) { return AsciiLower(Trim(name)); }

}  // namespace

IniIndex::IniIndex(const std::vector<std::string>& lines) {
  std::optional<std::string> section;  // keys before the first header belong to none
  std::set<std::string, std::less<>> seen_sections;
  bool repeated = false;  // a section seen before: the first one counts
  for (const std::string& line : lines) {
    if (std::optional<std::string_view> header = HeaderName(line)) {
      section = FoldedName(*header);
      repeated = !seen_sections.insert(*section).second;
      continue;
    }
    if (!section || repeated) {
      continue;
    }
    if (std::optional<KeyLine> parsed = ParseKeyLine(line)) {
      values_.emplace(std::pair(*section, FoldedName(parsed->key)), std::string(parsed->value));
    }
  }
}

std::optional<std::string> IniIndex::Find(std::string_view section, std::string_view key) const {
  auto found = values_.find(std::pair(FoldedName(section), FoldedName(key)));
  if (found == values_.end()) {
    return std::nullopt;
  }
  return found->second;
}

}  // namespace mz
