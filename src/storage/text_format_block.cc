/*
 * Reads and writes the named fields of the fixed 396-byte text format block at fixed offsets, and
 * leaves every other byte as it came.
 */
#include "storage/text_format_block.h"

#include <algorithm>
#include <cassert>

#include "base/short_string.h"

namespace mz {

TextFormatBlock TextFormatBlock::FromBytes(std::span<const uint8_t> bytes) {
  TextFormatBlock block;
  // A shorter input leaves the rest of the zeroed block untouched; bytes past 396 are ignored.
  std::copy_n(bytes.begin(), std::min(bytes.size(), kTextFormatBlockSize), block.bytes_.begin());
  return block;
}

std::string TextFormatBlock::font_name() const {
  return ReadShortString(bytes_, kFontName, kFontNameWidth);
}

void TextFormatBlock::set_font_name(std::string_view gbk_name) {
  WriteShortString(bytes_, kFontName, kFontNameWidth, gbk_name);
}

int32_t TextFormatBlock::paragraph_value(size_t index) const {
  assert(index < kParagraphValueCount);
  // Each value takes four bytes from offset 64, so index 4 reads bytes 80..83.
  return GetI32(bytes_, kParagraphValues + 4 * index);
}

void TextFormatBlock::set_paragraph_value(size_t index, int32_t value) {
  assert(index < kParagraphValueCount);
  PutI32(bytes_, kParagraphValues + 4 * index, value);
}

}  // namespace mz
