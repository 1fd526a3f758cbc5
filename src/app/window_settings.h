// What the main window takes from the program-wide settings record: the values it
// applies to itself, decoded once so that the window holds no offsets.
//
// A colour of 0 in the record means "not chosen": the record's own defaults are 0, and
// black backgrounds for the document and the catalogue would be no one's choice, so the
// window keeps the desktop's colours then.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "app/settings_record.h"

namespace mz {

// A colour as red, green and blue, taken from a 0x00BBGGRR record value.
struct RgbColour {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  friend bool operator==(const RgbColour&, const RgbColour&) = default;
};
RgbColour ColourFromRecordValue(int32_t value);
int32_t RecordValueOfColour(RgbColour colour);

struct FontChoice {
  std::string family;  // UTF-8; empty: the desktop's font
  int point_size = 0;  // 0: the desktop's size
  std::optional<RgbColour> colour;
};

// The menus' colours. Taken only when the record chooses a menu background: the text
// colours are meaningful against it (0 is black there), while the record's default
// white text would vanish on the desktop's own light menus.
struct MenuColours {
  RgbColour background;
  RgbColour text;
  std::optional<RgbColour> selected_background;
  RgbColour selected_text;
};

// The toolbar's colour gradient ("87.图标栏背景色彩过度"): the first kind runs left to
// right, the second top to bottom.
struct ToolbarGradient {
  RgbColour start;
  RgbColour end;
  bool top_to_bottom = false;
};

struct WindowSettings {
  // The window title's first part; the software's name when the record names none.
  std::string title_prefix;
  // Where the Open and Save dialogs start; empty: their own choice.
  std::string default_folder;
  bool toolbar_captions = false;
  // Catalogue, search, bookmark and index tabs.
  std::array<bool, 4> hidden_tabs{};
  bool hide_position_bar = false;
  std::optional<RgbColour> document_background;
  std::optional<RgbColour> catalogue_background;
  FontChoice catalogue_font;
  std::optional<RgbColour> window_colour;  // the main window's background
  std::optional<RgbColour> button_colour;  // the toolbar's buttons
  std::optional<MenuColours> menu_colours;  // none also when menu colouring is off
  std::optional<ToolbarGradient> toolbar_gradient;
  int auto_save_minutes = 0;  // 0: off
  bool store_document_without_asking = false;
  bool allow_overwrite = false;
};

// `software_name` (UTF-8) stands in for an empty title text.
WindowSettings WindowSettingsFromRecord(const SettingsRecord& record,
                                        std::string_view software_name);

}  // namespace mz
