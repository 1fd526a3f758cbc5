// Skins: the program's own colour sets for the main window, by number. 1 to 5 are the
// built-in skins of the start-up skin list ("木质皮肤", "苹果皮肤", "金属皮肤",
// "淡蓝皮肤", "MM皮肤"); 20 is the custom skin, read from "pffile/poini.pf" in the
// picture folder (so a browse-mode book carries its author's); 0 is none.
//
// The custom skin file is an ini file, section "skin", keys "window", "button", "text",
// "base" and "highlight", each "#RRGGBB". A missing or malformed key takes the
// first built-in skin's colour; a file without any valid key is no skin.
#pragma once

#include <filesystem>
#include <optional>

#include "app/settings_folder.h"
#include "app/window_settings.h"
#include "storage/book_header.h"

namespace mz {

inline constexpr int kNoSkin = 0;
inline constexpr int kBuiltInSkins = 5;
// Also the record's value for "自定义皮肤" (kCustomSkin in software_settings.h).
inline constexpr int kCustomSkinNumber = 20;

struct SkinColours {
  RgbColour window;     // the window's background
  RgbColour button;     // the toolbar's buttons
  RgbColour text;       // texts on window and buttons
  RgbColour base;       // the catalogue and document backgrounds
  RgbColour highlight;  // the selection
  friend bool operator==(const SkinColours&, const SkinColours&) = default;
};

std::filesystem::path CustomSkinFile(const SettingsFolder& folder);

// The colours of skin `number`: a built-in skin, or the custom skin of `folder`; none
// for 0, for an unknown number and for a custom skin without a usable file.
std::optional<SkinColours> SkinOf(int number, const SettingsFolder& folder);

// The skin a window starts with: the book's (header byte) in read-only and browse mode
// when it names one, else the program's start-up skin.
int StartSkin(int program_skin, const BookHeader& header, bool read_only);

}  // namespace mz
