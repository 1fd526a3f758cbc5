/*
 * Turns UTF-8 entry captions into display captions, export names and file names that can be
 * created in a folder. CleanCaption builds on OneLine and Trimmed. CutToCharacters and
 * SafeFileName count or cut only at lead bytes, so a multi-byte character is kept or dropped
 * whole. CutToCharacters returns a view into its input.
 */
#include "publish/export_names.h"

namespace mz {
namespace {

bool IsRemovedFromCaption(char c) {
  return std::string_view("'\"/\\*:?<>|").find(c) != std::string_view::npos;
}

bool IsUtf8Continuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

std::string_view Trimmed(std::string_view text) {
  const size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string_view::npos) {
    return {};
  }
  const size_t end = text.find_last_not_of(" \t");
  return text.substr(begin, end - begin + 1);
}

}  // namespace

std::string OneLine(std::string_view caption) {
  std::string one_line;
  for (char c : caption) {
    if (c != '\r' && c != '\n') {
      one_line += c;
    }
  }
  return one_line;
}

std::string CleanCaption(std::string_view caption) {
  const std::string one_line = OneLine(caption);
  std::string_view rest = Trimmed(one_line);
  std::string clean;
  while (!rest.empty()) {
    // The arrow goes as a unit, so "a-->b" becomes "ab"; removing only '>' would have left "a--b".
    if (rest.starts_with("-->")) {
      rest.remove_prefix(3);
      continue;
    }
    if (!IsRemovedFromCaption(rest.front())) {
      clean += rest.front();
    }
    rest.remove_prefix(1);
  }
  return clean;
}

std::string ExportName(std::string_view caption) {
  std::string name;
  for (char c : caption) {
    switch (c) {
      case '*':
        name += 'X';
        break;
      case '/':
      case '\\':
      case '|':
        name += 'I';
        break;
      case ':':
        name += '-';
        break;
      case '?':
        break;
      case '<':
        name += ']';
        break;
      case '>':
        name += '[';
        break;
      default:
        name += c;
    }
  }
  return name;
}

std::string_view CutToCharacters(std::string_view text, size_t characters) {
  size_t count = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // count++ compares the count from before this lead byte, so the slice ends just before lead
    // byte number characters+1. "中文a" with 2 gives "中文" (six bytes), and 0 gives an empty view.
    if (!IsUtf8Continuation(text[i]) && count++ == characters) {
      return text.substr(0, i);
    }
  }
  return text;
}

std::string SafeFileName(std::string_view stem, std::string_view extension,
                         std::string_view fallback) {
  std::string name;
  for (char c : stem) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || c == '/' || c == '\\') {
      continue;
    }
    // A leading dot or blank is skipped only while nothing has been kept, even after dropped
    // control bytes, so "..\x01 .a" becomes "a".
    if (name.empty() && (c == '.' || c == ' ')) {
      continue;
    }
    name += c;
  }
  const size_t room =
      extension.size() < kMaxFileNameBytes ? kMaxFileNameBytes - extension.size() : 0;
  if (name.size() > room) {
    size_t cut = room;
    // name[cut] is the first byte cut off; while it is a continuation byte the cut moves back, so
    // a split character goes whole. With room 4, "ab中" (five bytes) becomes "ab".
    while (cut > 0 && IsUtf8Continuation(name[cut])) {
      --cut;
    }
    name.resize(cut);
  }
  if (name.empty()) {
    name = fallback;
  }
  return name + std::string(extension);
}

}  // namespace mz
