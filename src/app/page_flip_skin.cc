/*
 * Builds FrameSkin values for the page-flip window, either from the user's ini file and bitmaps or
 * by unpacking a numbered skin from a package table inside the program file. Both paths fill the
 * same struct and accept a skin only when the eight required frame bitmaps exist, while the button
 * bitmaps stay optional. FindSkinPack checks every table field against the file size before
 * UnpackBuiltInFrameSkin opens that region, decodes it into the working folder and reads the
 * layout numbers from its text file.
 */
#include "app/page_flip_skin.h"

#include <cctype>
#include <fstream>
#include <span>
#include <system_error>
#include <vector>

#include "base/coding.h"
#include "base/ini_file.h"
#include "storage/byte_io.h"
#include "storage/folder_pack.h"

namespace mz {
namespace {

namespace fs = std::filesystem;

// Indexed by FramePiece, so the order must match that enum: the eight required pieces map to files
// 1 to 6, a and b, and the three buttons to 7, 8 and 9.
constexpr std::array<std::string_view, kFramePieces> kPieceNames = {"1", "2", "3", "4", "5", "6",
                                                                    "a", "b", "7", "8", "9"};
// The frame pieces a skin must have; the buttons may be missing.
constexpr size_t kRequiredPieces = 8;

// Where the package table's position lies in the program file.
constexpr uint64_t kTablePositionOffset = 1001;
constexpr uint64_t kTableRecordSize = 32;
// More skins than this is no table of ours.
constexpr uint32_t kMostSkins = 19;
// A skin's pack is a handful of small bitmaps.
constexpr uint64_t kLargestPack = 16u << 20;

bool HasFramePieces(const FrameSkin& skin) {
  std::error_code error;
  // The required pieces are the first kRequiredPieces enum values; any missing file, or an error
  // while checking it, rejects the skin.
  for (size_t piece = 0; piece < kRequiredPieces; ++piece) {
    if (!fs::is_regular_file(skin.PieceFile(static_cast<FramePiece>(piece)), error)) {
      return false;
    }
  }
  return true;
}

Result<uint32_t> ReadU32At(const ByteSource& file, uint64_t offset) {
  std::string bytes;
  if (Status read = file.ReadAt(offset, 4, &bytes); !read.ok()) {
    return read;
  }
  // Callers treat any failure from here as having no package.
  return GetU32(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
}

// The decimal numbers of a layout text, in order.
std::vector<int> NumbersOf(const std::string& text) {
  std::vector<int> numbers;
  // -1 marks that no number is in progress; any non-digit ends one, so signs are dropped and
  // "-5,x12" gives 5 and 12. Values are capped at 1000000 so long digit runs cannot overflow.
  long value = -1;
  for (char c : text) {
    if (std::isdigit(static_cast<unsigned char>(c)) != 0) {
      value = std::min<long>((value < 0 ? 0 : value * 10) + (c - '0'), 1000000);
    } else if (value >= 0) {
      numbers.push_back(static_cast<int>(value));
      value = -1;
    }
  }
  if (value >= 0) {
    numbers.push_back(static_cast<int>(value));
  }
  return numbers;
}

}  // namespace

fs::path FrameSkin::PieceFile(FramePiece piece) const {
  return folder / (prefix + std::string(kPieceNames[static_cast<size_t>(piece)]) + ".bmp");
}

std::optional<FrameSkin> ReadCustomFrameSkin(const SettingsFolder& settings) {
  const std::string named = IniReadString(settings.PathsIni(), "pf", "pffile", "");
  if (named.empty()) {
    return std::nullopt;
  }
  const fs::path ini = fs::path(named);
  FrameSkin skin;
  // The bitmaps sit beside the ini file and the prefix stays empty, so the pieces are named 1.bmp,
  // 2.bmp and so on.
  skin.folder = ini.parent_path();
  if (!HasFramePieces(skin)) {
    return std::nullopt;
  }
  const auto number = [&ini](std::string_view section, std::string_view key, int fallback) {
    return IniReadInteger(ini, section, key, fallback);
  };
  skin.caption_top = number("bt", "top", skin.caption_top);
  // Only the low 24 bits are kept, matching the 0x00BBGGRR colour layout.
  skin.caption_colour = static_cast<uint32_t>(number("bt", "color", 0)) & 0xFFFFFFu;
  skin.button_top = number("button", "top", skin.button_top);
  skin.button_bottom = number("button", "buttom", skin.button_bottom);
  const std::array<std::string_view, 3> buttons = {"img7", "img8", "img9"};
  for (size_t i = 0; i < buttons.size(); ++i) {
    skin.button_left[i] = number(buttons[i], "left", skin.button_left[i]);
    skin.button_right[i] = number(buttons[i], "right", skin.button_right[i]);
  }
  // Negative heights are clamped to 0, which means the pieces' own height.
  skin.top_height = std::max(0, number("5", "height", 0));
  skin.bottom_height = std::max(0, number("8", "height", 0));
  return skin;
}

Result<SkinPackExtent> FindSkinPack(const fs::path& program, int number) {
  Result<FileRegion> file = FileRegion::Open(program);
  if (!file.ok()) {
    return file.status();
  }
  const Status no_package = Status::NotFound("程序文件中没有皮肤");
  // Only skins 1 to 19 are looked up in the package.
  if (number < 1 || static_cast<uint32_t>(number) > kMostSkins) {
    return no_package;
  }
  Result<uint32_t> table = ReadU32At(*file, kTablePositionOffset);
  // The table must lie after the four bytes of its own position field, that is at 1005 or later.
  if (!table.ok() || *table < kTablePositionOffset + 4) {
    return no_package;
  }
  Result<uint32_t> count = ReadU32At(*file, *table);
  if (!count.ok() || *count == 0 || *count > kMostSkins || static_cast<uint32_t>(number) > *count) {
    return no_package;
  }
  // Example: a table at 2000 with 3 skins puts the packs at 2000 + 4 + 96 = 2100 and skin 2's
  // record at 2036; an offset of 500 and a length of 1000 then give the extent 2600, 1000.
  const uint64_t packs = uint64_t{*table} + 4 + kTableRecordSize * *count;
  const uint64_t record = uint64_t{*table} + 4 + kTableRecordSize * (number - 1);
  Result<uint32_t> offset = ReadU32At(*file, record);
  Result<uint32_t> length = ReadU32At(*file, record + 4);
  // The bounds are written as subtractions only after packs is checked against the size, so no sum
  // can wrap; a pack longer than kLargestPack is refused as well.
  if (!offset.ok() || !length.ok() || *length == 0 || *length > kLargestPack ||
      packs > file->size() || *offset > file->size() - packs ||
      *length > file->size() - packs - *offset) {
    return no_package;
  }
  return SkinPackExtent{packs + *offset, *length};
}

Result<FrameSkin> UnpackBuiltInFrameSkin(const fs::path& program, int number,
                                         const fs::path& working_folder) {
  Result<SkinPackExtent> extent = FindSkinPack(program, number);
  if (!extent.ok()) {
    return extent.status();
  }
  Result<FileRegion> pack = FileRegion::Open(program, extent->offset, extent->length);
  if (!pack.ok()) {
    return pack.status();
  }
  FrameSkin skin;
  skin.prefix = std::to_string(number);
  // The pack holds the folder "N" with the skin's files.
  skin.folder = working_folder / skin.prefix;
  // The pack unpacks its folder N into working_folder, which is where skin.folder already points.
  if (Result<fs::path> unpacked = DecodePack(*pack, working_folder); !unpacked.ok()) {
    return unpacked.status();
  }
  std::ifstream layout(skin.folder / (skin.prefix + ".txt"), std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(layout)), std::istreambuf_iterator<char>());
  // Only the first 4096 bytes are scanned; a missing or unreadable layout file yields no numbers
  // and so the Damaged failure below.
  const std::vector<int> numbers = NumbersOf(text.substr(0, 4096));
  if (numbers.size() < 8 || !HasFramePieces(skin)) {
    return Status::Damaged("皮肤文件不完整");
  }
  // Buttons are as wide and as high as the user's skin's defaults.
  skin.button_top = numbers[0];
  // Each button is 10 pixels high and 10 wide, measured from its given top and left.
  skin.button_bottom = numbers[0] + 10;
  for (size_t i = 0; i < 3; ++i) {
    skin.button_left[i] = numbers[1 + i];
    skin.button_right[i] = numbers[1 + i] + 10;
  }
  skin.caption_top = numbers[4];
  // Example: colour numbers 255, 128 and 0 give 0x0080FF; each component is capped at 255.
  skin.caption_colour = static_cast<uint32_t>(std::min(numbers[5], 255)) |
                        static_cast<uint32_t>(std::min(numbers[6], 255)) << 8 |
                        static_cast<uint32_t>(std::min(numbers[7], 255)) << 16;
  return skin;
}

}  // namespace mz
