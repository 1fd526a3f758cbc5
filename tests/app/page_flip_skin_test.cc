/*
 * Tests how page-flip frame skins are found and read. ReadCustomFrameSkin follows a name in the
 * settings folder's paths ini to a user's skin ini and its piece bitmaps, filling defaults for
 * missing keys. FindSkinPack reads a table of packs stored inside a program file and checks each
 * extent against the file's size, and UnpackBuiltInFrameSkin extracts one pack into a working
 * folder and reads its layout text. Write and WritePieces create files with their folders, and
 * ProgramWithTable builds a program file with the table's position stored at offset 1001 and fixed
 * 32-byte records.
 */
#include "app/page_flip_skin.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

#include "base/coding.h"
#include "base/ini_file.h"
#include "storage/byte_io.h"
#include "storage/folder_pack.h"
#include "support/scripted_random.h"
#include "support/temp_dir.h"

namespace mz {
namespace {

namespace fs = std::filesystem;

// The stream is a temporary, closed at the end of the statement, so the file is complete before
// any later step reads it.
void Write(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

void WritePieces(const fs::path& folder, const std::string& prefix) {
  // Eight pieces named prefix plus 1 to 6, a and b, each holding just the two bytes "BM".
  for (const char* name : {"1", "2", "3", "4", "5", "6", "a", "b"}) {
    Write(folder / (prefix + name + ".bmp"), "BM");
  }
}

TEST(FrameSkinTest, TheUsersSkinIsReadFromTheIniNamedInThePathsFile) {
  struct Case {
    std::string name;
    std::string ini;  // the skin's ini text
    bool named = true;
    bool pieces = true;
    std::function<void(const FrameSkin&)> check;  // null: no skin
  };
  const Case cases[] = {
      {"every key missing: the defaults", "", true, true,
       [](const FrameSkin& skin) {
         EXPECT_EQ(skin.caption_top, 6);
         EXPECT_EQ(skin.caption_colour, 0u);
         EXPECT_EQ(skin.button_top, 4);
         EXPECT_EQ(skin.button_bottom, 14);
         // Defaults traced: lefts 4, 18, 32 and rights 14, 28, 42 make three buttons ten pixels
         // wide at fourteen-pixel steps.
         EXPECT_EQ(skin.button_left, (std::array<int, 3>{4, 18, 32}));
         EXPECT_EQ(skin.button_right, (std::array<int, 3>{14, 28, 42}));
         EXPECT_EQ(skin.top_height, 0);
         EXPECT_EQ(skin.bottom_height, 0);
       }},
      {"keys given",
       "[bt]\ntop=9\ncolor=255\n[button]\ntop=5\nbuttom=21\n[img7]\nleft=2\nright=17\n"
       "[img9]\nleft=40\nright=55\n[5]\nheight=30\n[8]\nheight=12\n",
       true, true,
       [](const FrameSkin& skin) {
         EXPECT_EQ(skin.caption_top, 9);
         EXPECT_EQ(skin.caption_colour, 255u);
         EXPECT_EQ(skin.button_top, 5);
         EXPECT_EQ(skin.button_bottom, 21);
         // Only img7 and img9 are given, setting the first and third button; the middle one keeps
         // its defaults 18 and 28.
         EXPECT_EQ(skin.button_left, (std::array<int, 3>{2, 18, 40}));
         EXPECT_EQ(skin.button_right, (std::array<int, 3>{17, 28, 55}));
         EXPECT_EQ(skin.top_height, 30);
         EXPECT_EQ(skin.bottom_height, 12);
       }},
      {"no ini named", "", false, true, nullptr},
      {"a frame piece missing", "", true, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir temp;
    const SettingsFolder settings(temp.path() / "settings");
    const fs::path skin_folder = temp.path() / "my skin";
    Write(skin_folder / "skin.ini", c.ini);
    WritePieces(skin_folder, "");
    // Removing a.bmp, the bottom-left piece, is expected to make the whole skin absent.
    if (!c.pieces) {
      fs::remove(skin_folder / "a.bmp");
    }
    // Without the pffile key in the pf section of the paths ini no skin is named, and none is
    // read.
    if (c.named) {
      ASSERT_TRUE(
          IniWriteString(settings.PathsIni(), "pf", "pffile", (skin_folder / "skin.ini").string())
              .ok());
    }
    const std::optional<FrameSkin> skin = ReadCustomFrameSkin(settings);
    // A case with a null check expects no skin at all.
    ASSERT_EQ(skin.has_value(), c.check != nullptr);
    if (skin) {
      EXPECT_EQ(skin->folder, skin_folder);
      EXPECT_EQ(skin->PieceFile(FramePiece::kBottomLeft), skin_folder / "a.bmp");
      // 9.bmp is never written, so this compares only the path PieceFile builds, not a file on
      // disk.
      EXPECT_EQ(skin->PieceFile(FramePiece::kClose), skin_folder / "9.bmp");
      c.check(*skin);
    }
  }
}

// A program file of `size` bytes with a skin table at `table` of `records` (offset,
// length) pairs, followed by `packs`.
std::string ProgramWithTable(uint32_t table, uint32_t count,
                             const std::vector<std::pair<uint32_t, uint32_t>>& records,
                             const std::string& packs) {
  // The string starts with table filler bytes so the table lands at that offset; put grows it with
  // zero bytes whenever a value would reach past its end.
  std::string file(table, 'x');
  const auto put = [&file](size_t at, uint32_t value) {
    if (file.size() < at + 4) {
      file.resize(at + 4, '\0');
    }
    PutU32(std::span(reinterpret_cast<uint8_t*>(file.data()), file.size()), at, value);
  };
  // Each record is 32 bytes from table + 4, with offset at +0, length at +4 and a zero at +28;
  // records beyond the given list are written as zeros.
  put(1001, table);
  put(table, count);
  for (size_t i = 0; i < count; ++i) {
    const auto [offset, length] = i < records.size() ? records[i] : std::pair{0u, 0u};
    put(table + 4 + 32 * i, offset);
    put(table + 4 + 32 * i + 4, length);
    put(table + 4 + 32 * i + 28, 0);
  }
  // Packs follow the table directly, and record offsets count from there: with two records the
  // first pack byte is at 2000 + 4 + 64 = 2068.
  return file + packs;
}

TEST(FrameSkinTest, ThePackageTableIsCheckedAgainstTheFile) {
  struct Case {
    std::string name;
    std::string file;
    int number;
    std::optional<SkinPackExtent> expected;
  };
  const std::string packs(300, 'p');
  // Traced: skin 2 starts at 2068 + 100 = 2168 and its 200 bytes end at 2368, exactly the file's
  // end, so a length of 201 runs one byte past it.
  const uint32_t end_of_table = 2000 + 4 + 32 * 2;
  const Case cases[] = {
      {"skin 2 of two", ProgramWithTable(2000, 2, {{0, 100}, {100, 200}}, packs), 2,
       SkinPackExtent{end_of_table + 100, 200}},
      {"skin 1 of two", ProgramWithTable(2000, 2, {{0, 100}, {100, 200}}, packs), 1,
       SkinPackExtent{end_of_table, 100}},
      {"beyond the count", ProgramWithTable(2000, 2, {{0, 100}, {100, 200}}, packs), 3,
       std::nullopt},
      {"a pack running past the end", ProgramWithTable(2000, 2, {{0, 100}, {100, 201}}, packs), 2,
       std::nullopt},
      {"an offset past the end", ProgramWithTable(2000, 1, {{0xFFFFFFF0u, 5}}, packs), 1,
       std::nullopt},
      {"a count no table has", ProgramWithTable(2000, 0, {}, packs), 1, std::nullopt},
      {"a table past the end",
       std::string(1001, 'x') + std::string("\xff\xff\xff\x7f", 4) + std::string(200, 'x'), 1,
       std::nullopt},
      {"a file too short for the position", std::string(900, 'x'), 1, std::nullopt},
      {"skin 0", ProgramWithTable(2000, 2, {{0, 100}, {100, 200}}, packs), 0, std::nullopt},
  };
  // The table stops 1001 bytes in, and the 900-byte file is too short to hold the position; skin
  // numbers start at 1, so 0 is never found.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir temp;
    Write(temp.path() / "program", c.file);
    Result<SkinPackExtent> found = FindSkinPack(temp.path() / "program", c.number);
    ASSERT_EQ(found.ok(), c.expected.has_value()) << found.status().message();
    if (found.ok()) {
      EXPECT_EQ(found->offset, c.expected->offset);
      EXPECT_EQ(found->length, c.expected->length);
    } else {
      // Every refused extent is expected to report NotFound, not some other failure.
      EXPECT_TRUE(found.status().IsNotFound());
    }
  }
}

TEST(FrameSkinTest, ABuiltInSkinIsUnpackedWithItsLayoutNumbers) {
  testing::TempDir temp;
  // The source folder is named 3 and its pieces prefixed 3 because the pack keeps its folder, so
  // unpacking gives work/3/31.bmp.
  const fs::path source = temp.path() / "source" / "3";  // the pack holds its folder
  WritePieces(source, "3");
  // Layout text: the first line gives button top 5 and lefts 10, 24 and 38; the second gives
  // caption top 7 and red 200, green 100, blue 50.
  Write(source / "3.txt", "5, 10 24 38\r\n7 (200,100,50)");
  testing::ScriptedRandom random{1};
  StringSink pack;
  ASSERT_TRUE(EncodeFolderPack(source, random, pack).ok());
  // Only record 3 has content; its offset 0 is the first byte after the table, and records 1 and 2
  // have length 0.
  const std::string program = ProgramWithTable(
      2000, 3, {{0, 0}, {0, 0}, {0, static_cast<uint32_t>(pack.data().size())}}, pack.data());
  Write(temp.path() / "program", program);

  Result<FrameSkin> skin = UnpackBuiltInFrameSkin(temp.path() / "program", 3, temp.path() / "work");
  ASSERT_TRUE(skin.ok()) << skin.status().message();
  EXPECT_EQ(skin->PieceFile(FramePiece::kTopLeft), temp.path() / "work" / "3" / "31.bmp");
  EXPECT_TRUE(fs::exists(skin->PieceFile(FramePiece::kBottomRight)));
  EXPECT_EQ(skin->button_top, 5);
  EXPECT_EQ(skin->button_left, (std::array<int, 3>{10, 24, 38}));
  EXPECT_EQ(skin->caption_top, 7);
  // Traced: 0x32 is 50, 0x64 is 100 and 0xC8 is 200, so blue sits in the high byte and red in the
  // low one.
  EXPECT_EQ(skin->caption_colour, 0x3264C8u);  // blue 50, green 100, red 200

  // Skin 1 has an empty pack: no skin.
  EXPECT_FALSE(UnpackBuiltInFrameSkin(temp.path() / "program", 1, temp.path() / "work").ok());
}

}  // namespace
}  // namespace mz
