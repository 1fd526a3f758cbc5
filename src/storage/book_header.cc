/*
 * Implements the BookHeader accessors that go through helpers: FromBytes fills the fixed buffer,
 * the text accessors read and write short strings at each field's offset and width, and the
 * reserved values are 32-bit integers at fixed offsets. All of them work on the 256-byte array
 * alone.
 */
#include "storage/book_header.h"

#include <algorithm>
#include <cassert>

#include "base/short_string.h"

namespace mz {

BookHeader BookHeader::FromBytes(std::span<const uint8_t> bytes) {
  BookHeader header;
  // Input beyond 256 bytes is ignored. Shorter input leaves the rest at the zeros the default
  // constructor wrote, so 200 bytes give a header whose bytes 200..255 are zero.
  std::copy_n(bytes.begin(), std::min(bytes.size(), kBookHeaderSize), header.bytes_.begin());
  return header;
}

std::string BookHeader::banner() const {
  return ReadShortString(bytes_, kBanner, kBannerWidth);
}
void BookHeader::set_banner(std::string_view text) {
  WriteShortString(bytes_, kBanner, kBannerWidth, text);
}

std::string BookHeader::writer_version() const {
  return ReadShortString(bytes_, kWriterVersion, kWriterVersionWidth);
}
void BookHeader::set_writer_version(std::string_view text) {
  WriteShortString(bytes_, kWriterVersion, kWriterVersionWidth, text);
}

std::string BookHeader::reserved_text() const {
  return ReadShortString(bytes_, kReservedText, kReservedTextWidth);
}
void BookHeader::set_reserved_text(std::string_view text) {
  WriteShortString(bytes_, kReservedText, kReservedTextWidth, text);
}

std::string BookHeader::author() const {
  return ReadShortString(bytes_, kAuthor, kAuthorWidth);
}
void BookHeader::set_author(std::string_view text) {
  WriteShortString(bytes_, kAuthor, kAuthorWidth, text);
}

std::string BookHeader::save_date() const {
  return ReadShortString(bytes_, kSaveDate, kSaveDateWidth);
}
void BookHeader::set_save_date(std::string_view text) {
  WriteShortString(bytes_, kSaveDate, kSaveDateWidth, text);
}

std::string BookHeader::book_marker() const {
  return ReadShortString(bytes_, kBookMarker, kBookMarkerWidth);
}
void BookHeader::set_book_marker(std::string_view text) {
  WriteShortString(bytes_, kBookMarker, kBookMarkerWidth, text);
}

int32_t BookHeader::reserved_value(size_t index) const {
  assert(index < 2);
  // Index 0 is bytes 92..95 and index 1 is bytes 96..99. The assert guards only builds without
  // NDEBUG.
  return GetI32(bytes_, kReservedValues + 4 * index);
}

void BookHeader::set_reserved_value(size_t index, int32_t value) {
  assert(index < 2);
  PutI32(bytes_, kReservedValues + 4 * index, value);
}

}  // namespace mz
