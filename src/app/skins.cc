/*
 * Maps skin numbers to colour sets. Built-in skins come from a fixed table. The custom skin starts
 * as a copy of the first built-in skin, and each ini key that parses as "#RRGGBB" replaces one of
 * its colours. SkinOf chooses between these by number, and StartSkin picks the number a window
 * opens with.
 */
#include "app/skins.h"

#include <array>
#include <string>

#include "base/ini_file.h"

namespace mz {
namespace {

// Indexed by skin number minus one. Its size is kBuiltInSkins, so the range check in SkinOf always
// lands inside the table.
constexpr std::array<SkinColours, kBuiltInSkins> kSkins = {{
    // 木质: warm browns.
    {{0xC8, 0xA2, 0x78},
     {0xB0, 0x85, 0x5A},
     {0x2E, 0x1A, 0x0A},
     {0xF6, 0xEB, 0xDB},
     {0x8B, 0x5A, 0x2B}},
    // 苹果: silver with a clear blue selection.
    {{0xE4, 0xE6, 0xEA},
     {0xF4, 0xF5, 0xF7},
     {0x1C, 0x1C, 0x1E},
     {0xFF, 0xFF, 0xFF},
     {0x3A, 0x82, 0xF7}},
    // 金属: steel greys.
    {{0x8E, 0x96, 0x9E},
     {0xA9, 0xB1, 0xB8},
     {0x10, 0x14, 0x18},
     {0xE3, 0xE6, 0xE9},
     {0x4A, 0x55, 0x60}},
    // 淡蓝: light blues.
    {{0xCF, 0xE3, 0xF6},
     {0xE2, 0xEE, 0xFA},
     {0x10, 0x2A, 0x43},
     {0xF5, 0xF9, 0xFE},
     {0x4A, 0x90, 0xD9}},
    // MM: soft pinks.
    {{0xF7, 0xC6, 0xD9},
     {0xFB, 0xDD, 0xE8},
     {0x4A, 0x12, 0x2C},
     {0xFF, 0xF4, 0xF8},
     {0xD9, 0x4C, 0x8A}},
}};

// Needs exactly '#' and six hex digits, in either case. The digits build a 24-bit value that is
// then split into bytes. For example, "#1A2B3C" gives 0x1A2B3C, so red is 0x1A, green 0x2B and
// blue 0x3C.
std::optional<RgbColour> ParseColour(const std::string& text) {
  if (text.size() != 7 || text[0] != '#') {
    return std::nullopt;
  }
  uint32_t value = 0;
  for (size_t i = 1; i < text.size(); ++i) {
    const char c = text[i];
    const int digit = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
    if (digit < 0) {
      return std::nullopt;
    }
    value = value * 16 + static_cast<uint32_t>(digit);
  }
  return RgbColour{static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8),
                   static_cast<uint8_t>(value)};
}

// A key that is missing or malformed keeps the first built-in skin's colour. `any` turns the
// result into no skin when not one key parsed.
std::optional<SkinColours> ReadCustomSkin(const SettingsFolder& folder) {
  const std::filesystem::path file = CustomSkinFile(folder);
  SkinColours skin = kSkins[0];
  bool any = false;
  const auto take = [&](const char* key, RgbColour& colour) {
    if (std::optional<RgbColour> read = ParseColour(IniReadString(file, "skin", key, ""))) {
      colour = *read;
      any = true;
    }
  };
  take("window", skin.window);
  take("button", skin.button);
  take("text", skin.text);
  take("base", skin.base);
  take("highlight", skin.highlight);
  return any ? std::optional<SkinColours>(skin) : std::nullopt;
}

}  // namespace

std::filesystem::path CustomSkinFile(const SettingsFolder& folder) {
  return folder.PictureFolder() / "pffile" / "poini.pf";
}

// Numbers 1 to kBuiltInSkins pick from the table and kCustomSkinNumber reads the file. Anything
// else, 0 included, gives nullopt.
std::optional<SkinColours> SkinOf(int number, const SettingsFolder& folder) {
  if (number >= 1 && number <= kBuiltInSkins) {
    return kSkins[static_cast<size_t>(number - 1)];
  }
  if (number == kCustomSkinNumber) {
    return ReadCustomSkin(folder);
  }
  return std::nullopt;
}

// The book's header skin wins only in read-only mode, and only when it is not kNoSkin. Otherwise
// the program's start-up skin is used.
int StartSkin(int program_skin, const BookHeader& header, bool read_only) {
  return read_only && header.skin() != kNoSkin ? header.skin() : program_skin;
}

}  // namespace mz
