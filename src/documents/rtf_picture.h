// Pictures inside RTF: device-independent bitmaps turned into PNG files.
//
// The picture-insert command stores a picture as a device-independent bitmap: its
// header and palette followed by its pixel rows (\dibitmap). The model keeps pictures
// as files the text view can load, so such a bitmap is converted to PNG when read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mz::rich {

// Largest width or height accepted; larger bitmaps are refused rather than allocated.
inline constexpr int32_t kMaxBitmapSide = 16384;
// Largest pixel count accepted, so that a small 1-bit bitmap cannot ask for a huge
// 24-bit image.
inline constexpr uint64_t kMaxBitmapPixels = 1u << 24;

// A PNG file of the bitmap `dib` (a BITMAPINFOHEADER of at least 40 bytes, the colour
// table, then the pixel rows, bottom-up unless the height is negative). Uncompressed
// bitmaps of 1, 4, 8, 24 and 32 bits per pixel are converted; anything else (RLE or
// bit-field compression, truncated data, sides beyond kMaxBitmapSide, more than
// kMaxBitmapPixels) gives none.
std::optional<std::string> PngFromDib(std::string_view dib);

// A PNG file of 8-bit RGB pixels, rows top-down, 3 * width bytes per row.
std::string EncodePng(uint32_t width, uint32_t height, std::string_view rgb_rows);

}  // namespace mz::rich
