/*
 * Converts between GBK or GB18030 bytes and UTF-8 through ICU, and works on GBK text character by
 * character. Split is the core: it cuts input into runs of valid decoded text and invalid byte
 * sequences, which Decode turns into an error, ToUtf8Lossy into replacement marks and MapCase
 * keeps unchanged. Encoding goes from UTF-8 to UTF-16 to charset bytes through EncodeUnicode. Both
 * directions use the per-thread converters from Converter, which stop at the first bad sequence.
 * Cutting, dropping and searching walk the bytes forwards with IsLeadByte and IsTrailByte.
 */
#include "base/gbk.h"

#include <unicode/locid.h>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>

#include <cstdio>
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace mz {
namespace {

enum class Charset { kGbk, kGb18030 };

const char* IcuName(Charset charset) {
  return charset == Charset::kGbk ? "windows-936" : "gb18030";
}

const char* DisplayName(Charset charset) {
  return charset == Charset::kGbk ? "GBK" : "GB18030";
}

struct ConverterCloser {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

// One converter per charset and thread; ICU converters carry state and are not
// thread-safe. Both directions stop at the first bad sequence instead of substituting.
UConverter* Converter(Charset charset) {
  // Each thread opens its converter on first use; a failed open aborts the process rather than run
  // without one.
  thread_local ConverterPtr gbk;
  thread_local ConverterPtr gb18030;
  ConverterPtr& slot = (charset == Charset::kGbk) ? gbk : gb18030;
  if (!slot) {
    UErrorCode error = U_ZERO_ERROR;
    slot.reset(ucnv_open(IcuName(charset), &error));
    if (U_FAILURE(error)) {
      std::fprintf(stderr, "mzcore: ICU has no converter for %s\n", IcuName(charset));
      std::abort();
    }
    ucnv_setToUCallBack(slot.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                        &error);
    ucnv_setFromUCallBack(slot.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                          &error);
  }
  // Reset on every call so that no state left from an earlier, possibly failed, conversion carries
  // over.
  ucnv_reset(slot.get());
  return slot.get();
}

// A piece of decoded input: either valid text or bytes that are not in the charset.
struct Piece {
  bool valid;
  size_t begin;  // byte offset in the input
  size_t end;
  icu::UnicodeString text;  // valid pieces only
};

// Splits bytes into runs of valid text and the invalid sequences between them.
std::vector<Piece> Split(Charset charset, std::string_view bytes) {
  std::vector<Piece> pieces;
  UConverter* converter = Converter(charset);
  const char* const start = bytes.data();
  const char* source = start;
  const char* const limit = start + bytes.size();
  // Each input byte gives at most one UTF-16 unit (a four-byte GB18030 character gives two), so
  // the buffer cannot overflow within one call.
  std::vector<UChar> buffer(bytes.size() + 2);
  while (source < limit) {
    const char* run_begin = source;
    UChar* target = buffer.data();
    UErrorCode error = U_ZERO_ERROR;
    ucnv_toUnicode(converter, &target, buffer.data() + buffer.size(), &source, limit, nullptr,
                   /*flush=*/true, &error);
    size_t invalid_length = 0;
    if (U_FAILURE(error)) {
      char invalid[32];
      int8_t length = sizeof invalid;
      UErrorCode ignored = U_ZERO_ERROR;
      ucnv_getInvalidChars(converter, invalid, &length, &ignored);
      invalid_length = U_SUCCESS(ignored) ? static_cast<size_t>(length) : 1;
      // The conversion may fail without consuming a byte; one byte is then skipped as invalid so
      // that the loop always advances.
      if (source == run_begin) {  // no progress: step over one byte ourselves
        ++source;
        invalid_length = 1;
      }
    }
    // source stops just past a bad sequence, so its length from ucnv_getInvalidChars is subtracted
    // to find where the valid run ended: if ICU reports two bad bytes after "ab" in "ab", two bad
    // bytes, "c", this pass gives a valid piece 0..2 and an invalid piece 2..4, and the next pass
    // starts at 4.
    const size_t run_end = static_cast<size_t>(source - start) - invalid_length;
    if (target != buffer.data()) {
      pieces.push_back({true, static_cast<size_t>(run_begin - start), run_end,
                        icu::UnicodeString(buffer.data(),
                                           static_cast<int32_t>(target - buffer.data()))});
    }
    if (invalid_length > 0) {
      pieces.push_back({false, run_end, run_end + invalid_length, {}});
    }
    // Clears the error state before the next run is converted.
    ucnv_resetToUnicode(converter);
  }
  return pieces;
}

std::string Utf8Of(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

Result<std::string> Decode(Charset charset, std::string_view bytes) {
  std::string out;
  for (const Piece& piece : Split(charset, bytes)) {
    if (!piece.valid) {
      // Only the first invalid piece is reported, with its byte offset into the input.
      return Status::Error("文本含有无效的" + std::string(DisplayName(charset)) +
                           "字节序列（位置 " + std::to_string(piece.begin) + "）");
    }
    out += Utf8Of(piece.text);
  }
  return out;
}

// UTF-16 -> charset bytes; nullopt when a character has no encoding there.
std::optional<std::string> EncodeUnicode(Charset charset, const icu::UnicodeString& text,
                                         int32_t* bad_index = nullptr) {
  UConverter* converter = Converter(charset);
  // Four bytes per UTF-16 unit covers the longest GB18030 character, plus slack.
  std::string out(static_cast<size_t>(text.length()) * 4 + 8, '\0');
  const UChar* source = text.getBuffer();
  const UChar* const limit = source + text.length();
  char* target = out.data();
  UErrorCode error = U_ZERO_ERROR;
  ucnv_fromUnicode(converter, &target, out.data() + out.size(), &source, limit, nullptr,
                   /*flush=*/true, &error);
  if (U_FAILURE(error)) {
    if (bad_index != nullptr) {
      *bad_index = static_cast<int32_t>(source - text.getBuffer()) - 1;
    }
    return std::nullopt;
  }
  out.resize(static_cast<size_t>(target - out.data()));
  return out;
}

Result<std::string> Encode(Charset charset, std::string_view utf8) {
  UErrorCode error = U_ZERO_ERROR;
  int32_t length = 0;
  // A first pass with no buffer only measures the length; it reports U_BUFFER_OVERFLOW_ERROR for
  // any non-empty valid input, so that error is not a failure here.
  u_strFromUTF8(nullptr, 0, &length, utf8.data(), static_cast<int32_t>(utf8.size()), &error);
  if (error != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(error)) {
    return Status::Error("文本不是有效的UTF-8");
  }
  icu::UnicodeString text;
  error = U_ZERO_ERROR;
  UChar* buffer = text.getBuffer(length + 1);
  u_strFromUTF8(buffer, length + 1, &length, utf8.data(), static_cast<int32_t>(utf8.size()),
                &error);
  // The buffer must be released before text is used; length 0 leaves it empty on failure.
  text.releaseBuffer(U_SUCCESS(error) ? length : 0);
  if (U_FAILURE(error)) {
    return Status::Error("文本不是有效的UTF-8");
  }
  int32_t bad_index = 0;
  std::optional<std::string> encoded = EncodeUnicode(charset, text, &bad_index);
  if (!encoded) {
    // The message names the code point with at least four hex digits, for example U+1F600 for an
    // emoji; a negative index falls back to the first character.
    const UChar32 character = text.char32At(bad_index < 0 ? 0 : bad_index);
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(character));
    return Status::Error(std::string("字符 ") + code + " 无法用" + DisplayName(charset) + "表示");
  }
  return std::move(*encoded);
}

enum class CaseMapping { kLower, kUpper };

// Maps letter case run by run; a run whose mapped form the charset cannot hold, and
// every invalid sequence, is kept as it was.
std::string MapCase(std::string_view gbk, CaseMapping mapping) {
  std::string out;
  out.reserve(gbk.size());
  for (Piece& piece : Split(Charset::kGbk, gbk)) {
    std::string_view original = gbk.substr(piece.begin, piece.end - piece.begin);
    if (!piece.valid) {
      out += original;
      continue;
    }
    if (mapping == CaseMapping::kLower) {
      // The root locale gives case rules that depend on no language.
      piece.text.toLower(icu::Locale::getRoot());
    } else {
      piece.text.toUpper(icu::Locale::getRoot());
    }
    std::optional<std::string> mapped = EncodeUnicode(Charset::kGbk, piece.text);
    // If any character of the mapped run has no GBK form, the whole run keeps its original bytes.
    out += mapped ? std::string_view(*mapped) : original;
  }
  return out;
}

}  // namespace

namespace gbk {

Result<std::string> ToUtf8(std::string_view gbk) { return Decode(Charset::kGbk, gbk); }

Result<std::string> FromUtf8(std::string_view utf8) { return Encode(Charset::kGbk, utf8); }

std::string ToUtf8Lossy(std::string_view gbk) {
  std::string out;
  for (const Piece& piece : Split(Charset::kGbk, gbk)) {
    // Each invalid piece becomes the three UTF-8 bytes of U+FFFD.
    out += piece.valid ? Utf8Of(piece.text) : std::string("\xEF\xBF\xBD");
  }
  return out;
}

std::string FromUtf8Lossy(std::string_view utf8) {
  // The common case converts in one call; only a failure falls back to converting character by
  // character.
  Result<std::string> whole = FromUtf8(utf8);
  if (whole.ok()) {
    return std::move(*whole);
  }
  std::string out;
  size_t pos = 0;
  while (pos < utf8.size()) {
    size_t length = 1;
    const auto first = static_cast<uint8_t>(utf8[pos]);
    // The lead byte gives the UTF-8 sequence length; any byte below 0xC0 counts as one, so a stray
    // continuation byte becomes its own '?', and a four-byte emoji GBK cannot hold gives one '?'.
    if (first >= 0xF0) {
      length = 4;
    } else if (first >= 0xE0) {
      length = 3;
    } else if (first >= 0xC0) {
      length = 2;
    }
    // A sequence cut short by the end of input is taken as it is and, being broken UTF-8, becomes
    // '?'.
    length = std::min(length, utf8.size() - pos);
    Result<std::string> one = FromUtf8(utf8.substr(pos, length));
    out += one.ok() ? *one : std::string("?");
    pos += length;
  }
  return out;
}

size_t BoundaryAtOrBefore(std::string_view text, size_t max_bytes) {
  const size_t limit = std::min(max_bytes, text.size());
  size_t position = 0;
  while (position < limit) {
    const auto byte = static_cast<uint8_t>(text[position]);
    // The pair test looks past limit, so a character straddling it is seen whole and left out: for
    // "A", then a two-byte character, and max_bytes 2, the walk stops at 1.
    const bool pair = IsLeadByte(byte) && position + 1 < text.size() &&
                      IsTrailByte(static_cast<uint8_t>(text[position + 1]));
    const size_t width = pair ? 2 : 1;
    if (position + width > limit) {
      break;
    }
    position += width;
  }
  return position;
}

std::string_view CutAtBoundary(std::string_view text, size_t max_bytes) {
  return text.substr(0, BoundaryAtOrBefore(text, max_bytes));
}

std::string_view DropDanglingLeadByte(std::string_view text) {
  size_t position = 0;
  while (position < text.size()) {
    const auto byte = static_cast<uint8_t>(text[position]);
    if (!IsLeadByte(byte)) {
      ++position;
    } else if (position + 1 == text.size()) {
      return text.substr(0, position);  // a lead byte with nothing after it
    } else {
      // A lead byte not followed by a trail byte is stepped over alone, as the boundary walk does.
      position += IsTrailByte(static_cast<uint8_t>(text[position + 1])) ? 2 : 1;
    }
  }
  return text;
}

std::string ToLower(std::string_view gbk) { return MapCase(gbk, CaseMapping::kLower); }

std::string ToUpper(std::string_view gbk) { return MapCase(gbk, CaseMapping::kUpper); }

bool ContainsIgnoreCase(std::string_view haystack, std::string_view needle) {
  if (needle.empty()) {
    return true;
  }
  // Both sides are lowered first so that the byte comparison below ignores case.
  const std::string lower_haystack = ToLower(haystack);
  const std::string lower_needle = ToLower(needle);
  // Search character by character so that a match never starts on a trail byte.
  for (size_t position = 0; position + lower_needle.size() <= lower_haystack.size();) {
    if (lower_haystack.compare(position, lower_needle.size(), lower_needle) == 0) {
      return true;
    }
    const auto byte = static_cast<uint8_t>(lower_haystack[position]);
    // The step reads the lowered haystack, whose bytes are what the comparison sees.
    position += (IsLeadByte(byte) && position + 1 < lower_haystack.size() &&
                 IsTrailByte(static_cast<uint8_t>(lower_haystack[position + 1])))
                    ? 2
                    : 1;
  }
  return false;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  return ToLower(a) == ToLower(b);
}

}  // namespace gbk

namespace local_text {

// GB18030 text goes through the same Split and EncodeUnicode paths as GBK, only with the other
// converter.
Result<std::string> ToUtf8(std::string_view bytes) { return Decode(Charset::kGb18030, bytes); }

Result<std::string> FromUtf8(std::string_view utf8) { return Encode(Charset::kGb18030, utf8); }

}  // namespace local_text
}  // namespace mz
