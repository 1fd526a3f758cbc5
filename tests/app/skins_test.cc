// Skins: the built-in colour sets, the custom skin file, the skin a window starts with.
#include "app/skins.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_dir.h"

namespace mz {
namespace {

using testing::TempDir;
using testing::WriteFileBytes;

// Numbers 1 through kBuiltInSkins each give a skin unlike every lower one. kNoSkin, 6, 19, 21 and
// 255 give none, and so does kCustomSkinNumber while its file is absent.
TEST(SkinsTest, BuiltInSkinsDifferAndUnknownNumbersAreNone) {
  TempDir dir;
  const SettingsFolder folder(dir.path());
  for (int skin = 1; skin <= kBuiltInSkins; ++skin) {
    ASSERT_TRUE(SkinOf(skin, folder).has_value()) << skin;
    for (int other = 1; other < skin; ++other) {
      EXPECT_NE(SkinOf(skin, folder), SkinOf(other, folder)) << skin << " " << other;
    }
  }
  for (int number : {kNoSkin, 6, 19, 21, 255}) {
    EXPECT_EQ(SkinOf(number, folder), std::nullopt) << number;
  }
  EXPECT_EQ(SkinOf(kCustomSkinNumber, folder), std::nullopt) << "no custom skin file";
}

// Custom colours start from skin 1. Each valid #rrggbb key replaces its colour, and a malformed
// key keeps skin 1's. A file with no valid colour, or binary bytes, gives no skin.
TEST(SkinsTest, CustomSkinTakesItsValidColoursOnly) {
  TempDir dir;
  const SettingsFolder folder(dir.path());
  std::filesystem::create_directories(CustomSkinFile(folder).parent_path());
  const SkinColours wood = *SkinOf(1, folder);
  struct Case {
    const char* file;
    std::optional<RgbColour> window;  // none: no skin at all
    RgbColour button;
  };
  const Case cases[] = {
      {"[skin]\nwindow=#102030\nbutton=#zz0000\n", RgbColour{0x10, 0x20, 0x30}, wood.button},
      {"[skin]\nbutton=#405060\n", wood.window, RgbColour{0x40, 0x50, 0x60}},
      {"[skin]\nwindow=102030\nbutton=#1234\n", std::nullopt, {}},
      {"\x01\x02 binary junk", std::nullopt, {}},
  };
  for (const Case& c : cases) {
    WriteFileBytes(CustomSkinFile(folder), c.file);
    const std::optional<SkinColours> skin = SkinOf(kCustomSkinNumber, folder);
    ASSERT_EQ(skin.has_value(), c.window.has_value()) << c.file;
    if (skin) {
      EXPECT_EQ(skin->window, *c.window) << c.file;
      EXPECT_EQ(skin->button, c.button) << c.file;  // a malformed key keeps the default
    }
  }
}

// The header's skin replaces the start skin only when the third argument is true and the header
// names one.
TEST(SkinsTest, ABookChoosesTheSkinOnlyWhenReadOnly) {
  BookHeader header;
  EXPECT_EQ(StartSkin(3, header, true), 3) << "the book names none";
  header.set_skin(5);
  EXPECT_EQ(StartSkin(3, header, true), 5);
  EXPECT_EQ(StartSkin(3, header, false), 3);
}

}  // namespace
}  // namespace mz
