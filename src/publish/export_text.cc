/*
 * Names the two text encodings the exports write and turns UTF-8 text into file bytes for them.
 * UTF-8 passes through unchanged; GBK gets a CR before each LF and is then converted lossily.
 */
#include "publish/export_text.h"

#include "base/gbk.h"

namespace mz {

std::optional<TextEncoding> TextEncodingNamed(std::string_view name) {
  std::string lower;
  for (char c : name) {
    // Only ASCII letters are lowered, so "UTF-8" matches and every other byte is compared as it
    // is.
    lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  if (lower == "gbk") {
    return TextEncoding::kGbk;
  }
  if (lower == "utf-8" || lower == "utf8") {
    return TextEncoding::kUtf8;
  }
  return std::nullopt;
}

std::string_view LineEnd(TextEncoding encoding) {
  return encoding == TextEncoding::kGbk ? "\r\n" : "\n";
}

std::string TextFileBytes(std::string_view utf8, TextEncoding encoding) {
  if (encoding == TextEncoding::kUtf8) {
    return std::string(utf8);
  }
  std::string crlf;
  crlf.reserve(utf8.size() + utf8.size() / 16);
  for (char c : utf8) {
    if (c == '\n') {
      crlf += '\r';
    }
    crlf += c;
  }
  return gbk::FromUtf8Lossy(crlf);
}

}  // namespace mz
