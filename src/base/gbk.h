// GBK text: the encoding of every text stored in a book and in the settings files.
//
// Book texts are byte strings in the national code page (CP936/GBK), held in
// std::string. A character is one byte (0x00..0x80, 0xFF) or two bytes: a lead byte
// 0x81..0xFE followed by a trail byte 0x40..0xFE other than 0x7F. Interface texts and
// file names on disk are UTF-8. Conversions go through ICU; an invalid sequence is
// reported with its byte offset, never dropped in silence.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/status.h"

namespace mz::gbk {

inline bool IsLeadByte(uint8_t byte) { return byte >= 0x81 && byte <= 0xFE; }
inline bool IsTrailByte(uint8_t byte) { return byte >= 0x40 && byte <= 0xFE && byte != 0x7F; }

// GBK bytes -> UTF-8. Fails on the first byte sequence that is not GBK; the message
// names its byte offset.
Result<std::string> ToUtf8(std::string_view gbk);

// UTF-8 -> GBK. Fails on invalid UTF-8 and on the first character GBK cannot hold.
Result<std::string> FromUtf8(std::string_view utf8);

// GBK bytes -> UTF-8 for display: every invalid sequence becomes U+FFFD, so that what
// could not be read stays visible as a replacement mark.
std::string ToUtf8Lossy(std::string_view gbk);

// UTF-8 -> GBK where a character GBK cannot hold (or a broken UTF-8 sequence) becomes
// '?', as plain-text copies and link lists need it.
std::string FromUtf8Lossy(std::string_view utf8);

// The largest length n <= max_bytes such that text[0, n) does not end inside a
// double-byte character. Walks from the start, as GBK can only be parsed forwards.
size_t BoundaryAtOrBefore(std::string_view text, size_t max_bytes);

// text cut to at most max_bytes without splitting a character.
std::string_view CutAtBoundary(std::string_view text, size_t max_bytes);

// text without a trailing lead byte whose trail byte is missing.
std::string_view DropDanglingLeadByte(std::string_view text);

// Case mapping on the decoded characters (never byte-wise: a trail byte may look like
// an ASCII letter). Bytes that are not valid GBK are kept as they are.
std::string ToLower(std::string_view gbk);
std::string ToUpper(std::string_view gbk);

// Whether needle occurs in haystack, ignoring letter case (both GBK). An empty needle
// is found everywhere.
bool ContainsIgnoreCase(std::string_view haystack, std::string_view needle);

// Equality ignoring letter case (both GBK).
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

}  // namespace mz::gbk

// Local text files of the settings folder are written in GB18030: it is byte-for-byte
// GBK for every GBK text and can also hold any other character, so that a path with
// characters outside GBK survives being remembered.
namespace mz::local_text {

Result<std::string> ToUtf8(std::string_view bytes);
Result<std::string> FromUtf8(std::string_view utf8);

}  // namespace mz::local_text
