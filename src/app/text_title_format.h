// The title format of text documents: the font, size, colour and style, and whether
// centred, that a read-only text view gives the first line of a document. It lives in
// the file "txtbt" of the picture folder ("mzsinid.files"), so a browse-mode book
// carries its author's format in its resource pack like the pictures.
//
// File layout (144 bytes, little-endian, unnamed bytes zero):
//   0   51  font name, a short string (length byte + at most 50 GBK bytes)
//   52   4  font size in points
//   56   4  colour 0x00BBGGRR
//   60   1  style bits: 1 bold, 2 italic, 4 underline, 8 strike-through
//   61   1  centred flag (1 centred)
//   88   4  longest title in bytes when above 1; else 80
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "app/settings_folder.h"
#include "base/status.h"
#include "documents/rich_text.h"

namespace mz {

inline constexpr size_t kTextTitleFileSize = 144;
inline constexpr size_t kDefaultTitleLimit = 80;

struct TextTitleFormat {
  std::string font;  // UTF-8
  int point_size = 0;
  int32_t colour = 0;  // 0x00BBGGRR
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike = false;
  bool centred = false;
  size_t title_limit = kDefaultTitleLimit;  // a title must be shorter (GBK bytes)

  friend bool operator==(const TextTitleFormat&, const TextTitleFormat&) = default;
};

std::filesystem::path TextTitleFile(const SettingsFolder& folder);

// The format of the folder's file; none when there is no file, it is shorter than the
// layout, or it names no font or no size above 0 (such a file formats nothing).
std::optional<TextTitleFormat> ReadTextTitleFormat(const SettingsFolder& folder);
// Writes the 144-byte file; a failure leaves the old file.
Status WriteTextTitleFormat(const SettingsFolder& folder, const TextTitleFormat& format);
// Deletes the file: titles are left as they are.
void RemoveTextTitleFormat(const SettingsFolder& folder);

// Gives the title of `text` the format: the first paragraph with any non-blank text,
// when a paragraph follows it (the title line ends with a line end), it ends within
// the first 500 characters and its trimmed text is shorter than the format's limit.
// Any other first line is left alone. True when a title was formatted.
bool FormatTextTitle(rich::RichText& text, const TextTitleFormat& format);

}  // namespace mz
