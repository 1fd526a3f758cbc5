/*
 * Turns uncompressed device-independent bitmaps into PNG files with zlib. PngFromDib checks the
 * bitmap header and sizes. It then expands each stored row into top-down RGB rows, either through
 * the colour table or by reordering BGR bytes. EncodePng writes the PNG signature, an IHDR chunk,
 * one IDAT chunk holding the deflated rows (each prefixed by filter byte 0) and an empty IEND
 * chunk.
 */
#include "documents/rtf_picture.h"

#include <zlib.h>

#include "base/coding.h"

namespace mz::rich {
namespace {

void AppendBigEndian32(std::string& out, uint32_t value) {
  out.push_back(static_cast<char>(value >> 24));
  out.push_back(static_cast<char>(value >> 16));
  out.push_back(static_cast<char>(value >> 8));
  out.push_back(static_cast<char>(value));
}

// One PNG chunk: length, type, data, CRC of type and data.
void AppendChunk(std::string& out, std::string_view type, std::string_view data) {
  // The length counts only the data, while the CRC covers type and data, so crc_start is taken
  // before the type is appended.
  AppendBigEndian32(out, static_cast<uint32_t>(data.size()));
  const size_t crc_start = out.size();
  out.append(type);
  out.append(data);
  const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(out.data() + crc_start),
                          static_cast<uInt>(out.size() - crc_start));
  AppendBigEndian32(out, static_cast<uint32_t>(crc));
}

// Reads a header field with DecodeFixed32 at a byte offset; callers check the bounds before
// calling.
uint32_t Fixed32At(std::string_view bytes, size_t offset) {
  return DecodeFixed32(reinterpret_cast<const uint8_t*>(bytes.data()) + offset);
}

uint16_t Fixed16At(std::string_view bytes, size_t offset) {
  return DecodeFixed16(reinterpret_cast<const uint8_t*>(bytes.data()) + offset);
}

}  // namespace

std::string EncodePng(uint32_t width, uint32_t height, std::string_view rgb_rows) {
  std::string png("\x89PNG\r\n\x1a\n", 8);
  std::string header;
  AppendBigEndian32(header, width);
  AppendBigEndian32(header, height);
  header.append({8, 2, 0, 0, 0});  // 8 bits, truecolour, deflate, adaptive filter, no interlace
  AppendChunk(png, "IHDR", header);

  // Every row starts with filter type 0 (none).
  const size_t row_bytes = static_cast<size_t>(width) * 3;
  std::string filtered;
  filtered.reserve((row_bytes + 1) * height);
  for (uint32_t y = 0; y < height; ++y) {
    filtered.push_back('\0');
    // Row y starts at y * row_bytes. For example, width 10 gives 30-byte rows, so the stream holds
    // 31 bytes per row with the filter byte.
    filtered.append(rgb_rows.substr(y * row_bytes, row_bytes));
  }
  // compressBound gives the worst-case deflated size, so one compress call fits, and packed_size
  // then holds the real length that the buffer is cut to.
  uLongf packed_size = compressBound(static_cast<uLong>(filtered.size()));
  std::string packed(packed_size, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &packed_size,
           reinterpret_cast<const Bytef*>(filtered.data()), static_cast<uLong>(filtered.size()));
  packed.resize(packed_size);
  AppendChunk(png, "IDAT", packed);
  AppendChunk(png, "IEND", {});
  return png;
}

std::optional<std::string> PngFromDib(std::string_view dib) {
  constexpr size_t kInfoHeaderSize = 40;
  if (dib.size() < kInfoHeaderSize) {
    return std::nullopt;
  }
  const uint32_t header_size = Fixed32At(dib, 0);
  const int32_t width = static_cast<int32_t>(Fixed32At(dib, 4));
  const int32_t signed_height = static_cast<int32_t>(Fixed32At(dib, 8));
  const uint16_t bits = Fixed16At(dib, 14);
  const uint32_t compression = Fixed32At(dib, 16);
  uint32_t colours_used = Fixed32At(dib, 32);
  // A header larger than 40 bytes is accepted, and the colour table starts after the whole header.
  // Only compression 0 (BI_RGB) is read.
  if (header_size < kInfoHeaderSize || header_size > dib.size() || compression != 0 || width <= 0 ||
      width > kMaxBitmapSide || signed_height == 0 || signed_height < -kMaxBitmapSide ||
      signed_height > kMaxBitmapSide) {
    return std::nullopt;
  }
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) {
    return std::nullopt;
  }
  const bool bottom_up = signed_height > 0;
  const uint32_t height = static_cast<uint32_t>(bottom_up ? signed_height : -signed_height);
  // The product is taken in 64 bits: 16384 x 16384 is 2^28 pixels, above the 2^24 limit, and is
  // refused.
  if (static_cast<uint64_t>(width) * height > kMaxBitmapPixels) {
    return std::nullopt;
  }
  // A colour count of 0, or one larger than the bit depth allows, means the full table; for
  // example, 8 bits gives 256 entries of 4 bytes.
  if (bits <= 8 && (colours_used == 0 || colours_used > (1u << bits))) {
    colours_used = 1u << bits;
  }
  const size_t palette_size = bits <= 8 ? static_cast<size_t>(colours_used) * 4 : 0;
  const size_t pixels_start = header_size + palette_size;
  // Rows are padded to 4 bytes.
  const size_t stride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
  // Stride example: width 5 at 24 bits gives (120 + 31) / 32 * 4 = 16 bytes per row. The check
  // divides instead of multiplying stride by height, and rows beyond height are ignored.
  if (pixels_start > dib.size() || (dib.size() - pixels_start) / stride < height) {
    return std::nullopt;
  }
  const std::string_view palette = dib.substr(header_size, palette_size);
  std::string rgb(static_cast<size_t>(width) * height * 3, '\0');
  for (uint32_t y = 0; y < height; ++y) {
    // A positive height means rows are stored bottom-up, so output row 0 comes from the last
    // stored row.
    const uint32_t source_row = bottom_up ? height - 1 - y : y;
    const std::string_view row = dib.substr(pixels_start + source_row * stride, stride);
    char* out = rgb.data() + static_cast<size_t>(y) * width * 3;
    for (int32_t x = 0; x < width; ++x, out += 3) {
      // Stored pixels are blue, green, red, and 32-bit pixels have a fourth byte that is dropped
      // here.
      if (bits >= 24) {
        const size_t at = static_cast<size_t>(x) * (bits / 8);
        out[0] = row[at + 2];
        out[1] = row[at + 1];
        out[2] = row[at];
        continue;
      }
      const size_t bit = static_cast<size_t>(x) * bits;
      const uint8_t byte = static_cast<uint8_t>(row[bit / 8]);
      // Pixels are packed from the high bit. For 4 bits and x = 3: bit 12 lies in byte 1, and the
      // shift is 8 - 4 - 4 = 0, so the pixel is the low nibble.
      const uint32_t shift = 8 - bits - static_cast<uint32_t>(bit % 8);
      const uint32_t index = (byte >> shift) & ((1u << bits) - 1);
      // An index beyond the table leaves the pixel black, from the zero-filled buffer.
      if (index < colours_used) {
        out[0] = palette[index * 4 + 2];
        out[1] = palette[index * 4 + 1];
        out[2] = palette[index * 4];
      }
    }
  }
  return EncodePng(static_cast<uint32_t>(width), height, rgb);
}

}  // namespace mz::rich
