// What the window takes from the settings record.
#include "app/window_settings.h"

#include <gtest/gtest.h>

namespace mz {
namespace {

namespace s = settings;

// Defaults with the program name as fallback title: the title prefix is that name, every switch is
// off, sizes and minutes are 0, and each optional colour is absent, so the desktop's own look
// stays.
TEST(WindowSettingsTest, DefaultsKeepTheDesktopLook) {
  const WindowSettings look = WindowSettingsFromRecord(SettingsRecord::Defaults(), "mzbook");
  EXPECT_EQ(look.title_prefix, "mzbook");
  EXPECT_FALSE(look.toolbar_captions);
  EXPECT_EQ(look.hidden_tabs, (std::array<bool, 4>{}));
  EXPECT_FALSE(look.document_background.has_value());
  EXPECT_FALSE(look.catalogue_background.has_value());
  EXPECT_TRUE(look.catalogue_font.family.empty());
  EXPECT_EQ(look.catalogue_font.point_size, 0);
  EXPECT_EQ(look.auto_save_minutes, 0);
  EXPECT_FALSE(look.store_document_without_asking);
  EXPECT_FALSE(look.allow_overwrite);
  // The default menu text is white against a background nobody chose: not applied.
  EXPECT_FALSE(look.menu_colours.has_value());
  EXPECT_FALSE(look.window_colour.has_value());
  EXPECT_FALSE(look.toolbar_gradient.has_value());
}

// Record colours are 0x00BBGGRR integers, so 0x00102030 reads as red 0x30, green 0x20, blue 0x10;
// the six bytes from kGradientStart give the start colour, then the end colour, each as red,
// green, blue.
TEST(WindowSettingsTest, MenuColoursAndGradientComeFromTheirOffsets) {
  SettingsRecord record = SettingsRecord::Defaults();
  record.SetInteger(s::kMainWindowColour, 0x00102030);
  record.SetInteger(s::kMainButtonColour, 0x00405060);
  record.SetInteger(s::kMenuBackground, 0x00C0C0C0);
  record.SetInteger(s::kMenuText, 0);  // black on the chosen background
  record.SetInteger(s::kSelectedMenuText, 0x00FFFFFF);
  record.SetSwitch(s::kToolbarGradient, true);
  const uint8_t gradient[] = {255, 0, 0, 0, 0, 255};
  for (size_t i = 0; i < 6; ++i) {
    record.SetByte(s::kGradientStart + i, gradient[i]);
  }
  // Kind 2 is the value the test expects to give top_to_bottom.
  record.SetByte(s::kGradientKind, 2);

  WindowSettings look = WindowSettingsFromRecord(record, "mzbook");
  EXPECT_EQ(look.window_colour, (RgbColour{0x30, 0x20, 0x10}));
  EXPECT_EQ(look.button_colour, (RgbColour{0x60, 0x50, 0x40}));
  ASSERT_TRUE(look.menu_colours.has_value());
  EXPECT_EQ(look.menu_colours->background, (RgbColour{0xC0, 0xC0, 0xC0}));
  EXPECT_EQ(look.menu_colours->text, (RgbColour{0, 0, 0}));
  // No selected-menu background was set, so that member stays empty while the other three are
  // filled.
  EXPECT_FALSE(look.menu_colours->selected_background.has_value());
  EXPECT_EQ(look.menu_colours->selected_text, (RgbColour{255, 255, 255}));
  ASSERT_TRUE(look.toolbar_gradient.has_value());
  EXPECT_EQ(look.toolbar_gradient->start, (RgbColour{255, 0, 0}));
  EXPECT_EQ(look.toolbar_gradient->end, (RgbColour{0, 0, 255}));
  EXPECT_TRUE(look.toolbar_gradient->top_to_bottom);

  // "不进行菜单色处理" leaves the menus to the desktop.
  record.SetSwitch(s::kNoMenuColouring, true);
  // The switch drops every menu colour set above, although the record still holds them.
  EXPECT_FALSE(WindowSettingsFromRecord(record, "mzbook").menu_colours.has_value());
}

// One offset is set per field and its field is checked, so a swapped offset shows up as a wrong
// value.
TEST(WindowSettingsTest, EachFieldComesFromItsOffset) {
  SettingsRecord record = SettingsRecord::Defaults();
  record.SetText(s::kFloatingText, "\xCE\xD2\xB5\xC4\xCA\xE9");  // 我的书 in GBK
  record.SetText(s::kDefaultFolder, "/home/reader/books");
  record.SetSwitch(s::kToolbarCaptions, true);
  record.SetSwitch(s::kHideBookmarkTab, true);
  record.SetSwitch(s::kHidePositionBar, true);
  // Traced: the low byte 0x99 becomes red, then 0x66 green and 0x33 blue.
  record.SetInteger(s::kDocumentBackground, 0x00336699);  // 0x00BBGGRR
  record.SetText(s::kCatalogueFontName, "Serif");
  record.SetInteger(s::kCatalogueFontSize, 14);
  record.SetByte(s::kAutoSaveMinutes, 5);
  record.SetSwitch(s::kSaveDocumentWithoutAsking, true);
  record.SetSwitch(s::kAllowOverwriteBook, true);

  const WindowSettings look = WindowSettingsFromRecord(record, "mzbook");
  EXPECT_EQ(look.title_prefix, "我的书");
  EXPECT_EQ(look.default_folder, "/home/reader/books");
  EXPECT_TRUE(look.toolbar_captions);
  // The bookmark tab is the third of the four flags, index 2.
  EXPECT_EQ(look.hidden_tabs, (std::array<bool, 4>{false, false, true, false}));
  EXPECT_TRUE(look.hide_position_bar);
  ASSERT_TRUE(look.document_background.has_value());
  EXPECT_EQ(*look.document_background, (RgbColour{0x99, 0x66, 0x33}));
  EXPECT_EQ(look.catalogue_font.family, "Serif");
  EXPECT_EQ(look.catalogue_font.point_size, 14);
  EXPECT_EQ(look.auto_save_minutes, 5);
  EXPECT_TRUE(look.store_document_without_asking);
  EXPECT_TRUE(look.allow_overwrite);
}

// Blank or empty titles fall back to the given name, and out-of-range sizes and minutes fall back
// to 0; the last row shows 72 points and 60 minutes are kept, so 61 is the first refused minute
// value.
TEST(WindowSettingsTest, OutOfRangeValuesFallBack) {
  struct Case {
    const char* title;
    int font_size;
    int minutes;
    const char* expected_title;
    int expected_size;
    int expected_minutes;
  };
  for (const Case& c : {Case{" ", -3, 61, "mzbook", 0, 0}, Case{"", 500, 255, "mzbook", 0, 0},
                        Case{"A", 72, 60, "A", 72, 60}}) {
    SettingsRecord record = SettingsRecord::Defaults();
    record.SetText(s::kFloatingText, c.title);
    record.SetInteger(s::kCatalogueFontSize, c.font_size);
    // The minutes are a single byte, so 255 is the largest value the record can hold.
    record.SetByte(s::kAutoSaveMinutes, static_cast<uint8_t>(c.minutes));
    const WindowSettings look = WindowSettingsFromRecord(record, "mzbook");
    EXPECT_EQ(look.title_prefix, c.expected_title) << c.title;
    EXPECT_EQ(look.catalogue_font.point_size, c.expected_size) << c.font_size;
    EXPECT_EQ(look.auto_save_minutes, c.expected_minutes) << c.minutes;
  }
}

// Each value, from 1 up to 0x00FFFFFF, survives the trip to RgbColour and back unchanged.
TEST(WindowSettingsTest, ColoursRoundTripThroughTheRecordForm) {
  for (int32_t value : {0x000001, 0x00FFFFFF, 0x0080FF00, 0x00123456}) {
    EXPECT_EQ(RecordValueOfColour(ColourFromRecordValue(value)), value);
  }
}

}  // namespace
}  // namespace mz
