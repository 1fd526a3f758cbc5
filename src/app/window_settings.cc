/*
 * Decodes the program-wide settings record into a WindowSettings value by reading integers,
 * switches, bytes and GBK texts at fixed offsets and turning them into UTF-8 strings, optional
 * colours and bounded numbers. A record colour of 0 reads as "not chosen" for the optional
 * colours. The two public conversions map 0x00BBGGRR integers to RGB bytes and back.
 */
#include "app/window_settings.h"

#include "base/gbk.h"

namespace mz {
namespace {

namespace s = settings;

// Because 0 means "not chosen", pure black cannot be picked through these fields.
std::optional<RgbColour> ChosenColour(const SettingsRecord& record, size_t offset) {
  const int32_t value = record.Integer(offset);
  if (value == 0) {
    return std::nullopt;
  }
  return ColourFromRecordValue(value);
}

// Unlike ChosenColour, 0 here is black; it is used only after a menu background has been chosen.
RgbColour ColourAt(const SettingsRecord& record, size_t offset) {
  return ColourFromRecordValue(record.Integer(offset));
}

// Three bytes R, G, B.
RgbColour ColourBytesAt(const SettingsRecord& record, size_t offset) {
  return RgbColour{record.Byte(offset), record.Byte(offset + 1), record.Byte(offset + 2)};
}

std::optional<MenuColours> MenuColoursOf(const SettingsRecord& record) {
  // Menu colours need colouring switched on and a non-zero background; of the four, only the
  // selected background may still be unset.
  if (record.Switch(s::kNoMenuColouring) || record.Integer(s::kMenuBackground) == 0) {
    return std::nullopt;
  }
  return MenuColours{ColourAt(record, s::kMenuBackground), ColourAt(record, s::kMenuText),
                     ChosenColour(record, s::kSelectedMenuBackground),
                     ColourAt(record, s::kSelectedMenuText)};
}

}  // namespace

RgbColour ColourFromRecordValue(int32_t value) {
  // Going through uint32_t keeps the shifts defined for negative values, and the top byte is
  // dropped: 0x00FF8000 gives red 0, green 128, blue 255.
  const auto bits = static_cast<uint32_t>(value);
  return RgbColour{static_cast<uint8_t>(bits & 0xFF), static_cast<uint8_t>((bits >> 8) & 0xFF),
                   static_cast<uint8_t>((bits >> 16) & 0xFF)};
}

int32_t RecordValueOfColour(RgbColour colour) {
  return static_cast<int32_t>(uint32_t{colour.red} | (uint32_t{colour.green} << 8) |
                              (uint32_t{colour.blue} << 16));
}

WindowSettings WindowSettingsFromRecord(const SettingsRecord& record,
                                        std::string_view software_name) {
  WindowSettings out;
  out.title_prefix = gbk::ToUtf8Lossy(record.Text(s::kFloatingText));
  // A title text that is empty or holds only spaces falls back to the software name.
  if (out.title_prefix.find_first_not_of(' ') == std::string::npos) {
    out.title_prefix = std::string(software_name);
  }
  out.default_folder = gbk::ToUtf8Lossy(record.Text(s::kDefaultFolder));
  out.toolbar_captions = record.Switch(s::kToolbarCaptions);
  for (size_t tab = 0; tab < out.hidden_tabs.size(); ++tab) {
    // The four tab switches lie at consecutive offsets starting at kHideCatalogueTab.
    out.hidden_tabs[tab] = record.Switch(s::kHideCatalogueTab + tab);
  }
  out.hide_position_bar = record.Switch(s::kHidePositionBar);
  out.document_background = ChosenColour(record, s::kDocumentBackground);
  out.catalogue_background = ChosenColour(record, s::kCatalogueBackground);
  out.catalogue_font.family = gbk::ToUtf8Lossy(record.Text(s::kCatalogueFontName));
  const int32_t size = record.Integer(s::kCatalogueFontSize);
  // Sizes outside 1..72 read as 0, which means the desktop's size.
  out.catalogue_font.point_size = size > 0 && size <= 72 ? size : 0;
  out.catalogue_font.colour = ChosenColour(record, s::kCatalogueFontColour);
  out.window_colour = ChosenColour(record, s::kMainWindowColour);
  out.button_colour = ChosenColour(record, s::kMainButtonColour);
  out.menu_colours = MenuColoursOf(record);
  if (record.Switch(s::kToolbarGradient)) {
    // Kind byte 2 means top to bottom; any other value runs left to right.
    out.toolbar_gradient =
        ToolbarGradient{ColourBytesAt(record, s::kGradientStart),
                        ColourBytesAt(record, s::kGradientEnd), record.Byte(s::kGradientKind) == 2};
  }
  const int minutes = record.auto_save_minutes();
  // Intervals above 60 minutes read as 0, which turns auto-save off.
  out.auto_save_minutes = minutes <= 60 ? minutes : 0;
  out.store_document_without_asking = record.Switch(s::kSaveDocumentWithoutAsking);
  out.allow_overwrite = record.Switch(s::kAllowOverwriteBook);
  return out;
}

}  // namespace mz
