// Frame skins of the page-flip window: the window's frame and title bar drawn from
// pictures instead of the system's frame.
//
// A skin is a folder of bitmaps and a few layout numbers. Its eight frame pieces are the
// top-left corner, the top edge, the left edge, the right edge, the bottom edge, the
// top-right corner, the bottom-left and the bottom-right corner; three more pictures
// are the minimise, maximise and close buttons, which lie over the top-right corner.
//
// Skin 20 is the user's own: the ini file named by key "pffile" of section "pf" in the
// settings folder's "mzsinipz.ini", with "1.bmp" to "6.bmp", "a.bmp" and "b.bmp" (and
// optionally "7.bmp" to "9.bmp") beside it. Skins 1 to 19 would come from a package
// inside the program file (below); a program without a package has none, and a skin that
// cannot be read leaves the system's frame.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "app/settings_folder.h"
#include "base/status.h"

namespace mz {

enum class FramePiece {
  kTopLeft,
  kTop,
  kLeft,
  kRight,
  kBottom,
  kTopRight,
  kBottomLeft,
  kBottomRight,
  kMinimise,
  kMaximise,
  kClose,
};
inline constexpr size_t kFramePieces = 11;

struct FrameSkin {
  std::filesystem::path folder;
  std::string prefix;  // before each picture's name: "" for the user's skin, "N" for skin N
  int caption_top = 6;
  uint32_t caption_colour = 0;  // 0x00BBGGRR
  int button_top = 4;
  int button_bottom = 14;
  // Left and right of the minimise, maximise and close buttons, from the top-right
  // corner's left edge.
  std::array<int, 3> button_left = {4, 18, 32};
  std::array<int, 3> button_right = {14, 28, 42};
  int top_height = 0;     // 0: the top pieces' own height
  int bottom_height = 0;  // 0: the bottom pieces' own height

  // The picture file of `piece`.
  std::filesystem::path PieceFile(FramePiece piece) const;
};

// The user's skin, or nullopt when "mzsinipz.ini" names no ini file or one of the eight
// frame pieces is missing. Layout keys (defaults as in FrameSkin): section "bt" keys
// "top", "color"; section "button" keys "top", "buttom"; sections "img7", "img8",
// "img9" keys "left", "right"; section "5" key "height" (top edge), section "8" key
// "height" (bottom edge).
std::optional<FrameSkin> ReadCustomFrameSkin(const SettingsFolder& settings);

// The skin package inside a program file: a 32-bit little-endian position P at offset
// 1001; at P a 32-bit count n and n records of 32 bytes, record N (from 1) holding the
// offset of skin N's folder pack from the end of the table (P + 4 + 32 n) and its
// length. Every position and length is checked against the file: the extent of skin
// `number`'s pack, or NotFound when the file has no valid table or no such skin.
struct SkinPackExtent {
  uint64_t offset = 0;
  uint64_t length = 0;
};
Result<SkinPackExtent> FindSkinPack(const std::filesystem::path& program, int number);

// Unpacks skin `number` (1 to 19) from `program` into `working_folder`, where its pack's
// folder "N" lands, and reads its
// layout file "N.txt", whose numbers in order are the buttons' top, the three buttons'
// lefts, the caption's top and its colour's red, green and blue. A missing package, a
// damaged pack or a missing piece is a failure; the window then keeps its frame.
Result<FrameSkin> UnpackBuiltInFrameSkin(const std::filesystem::path& program, int number,
                                         const std::filesystem::path& working_folder);

}  // namespace mz
