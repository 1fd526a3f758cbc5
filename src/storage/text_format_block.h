// TextFormatBlock: the book's 396-byte default font and paragraph settings for rich
// text documents. Bytes that no accessor names are carried through unchanged.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/coding.h"

namespace mz {

inline constexpr size_t kTextFormatBlockSize = 396;

class TextFormatBlock {
 public:
  using Bytes = std::array<uint8_t, kTextFormatBlockSize>;

  static constexpr size_t kFontNameWidth = 51;  // short string of 50
  static constexpr size_t kParagraphValueCount = 5;

  TextFormatBlock() : bytes_{} {}
  explicit TextFormatBlock(const Bytes& bytes) : bytes_(bytes) {}
  // At most kTextFormatBlockSize bytes are copied; a shorter input is zero-extended.
  static TextFormatBlock FromBytes(std::span<const uint8_t> bytes);

  std::span<const uint8_t, kTextFormatBlockSize> bytes() const { return bytes_; }
  std::span<uint8_t, kTextFormatBlockSize> mutable_bytes() { return bytes_; }

  friend bool operator==(const TextFormatBlock&, const TextFormatBlock&) = default;

  // GBK font name; the setter cuts it at a character boundary to 50 bytes.
  std::string font_name() const;
  void set_font_name(std::string_view gbk_name);

  int32_t font_size() const { return GetI32(bytes_, kFontSize); }
  void set_font_size(int32_t value) { PutI32(bytes_, kFontSize, value); }
  uint32_t font_colour() const { return GetU32(bytes_, kFontColour); }
  void set_font_colour(uint32_t value) { PutU32(bytes_, kFontColour, value); }
  uint8_t font_style() const { return bytes_[kFontStyle]; }
  void set_font_style(uint8_t value) { bytes_[kFontStyle] = value; }

  // The five paragraph values, index 0..4.
  int32_t paragraph_value(size_t index) const;
  void set_paragraph_value(size_t index, int32_t value);

 private:
  static constexpr size_t kFontName = 0;
  static constexpr size_t kFontSize = 52;
  static constexpr size_t kFontColour = 56;
  static constexpr size_t kFontStyle = 60;
  static constexpr size_t kParagraphValues = 64;

  Bytes bytes_;
};

static_assert(sizeof(TextFormatBlock) == kTextFormatBlockSize);

}  // namespace mz
