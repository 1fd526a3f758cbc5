// The images of catalogue nodes, drawn by the program itself: one image for every
// index an entry's icon bytes can name (0..36).
#pragma once

#include <QIcon>
#include <array>

namespace mz::gui {

inline constexpr int kNodeImageCount = 37;

// The image of index `index`; an index outside 0..36 gives an empty icon.
QIcon NodeImage(int index);

// The author's own images for the ten page images an entry's icon can choose (3..12,
// the custom catalogue icon slots 1 to 10). A null icon keeps the drawn image. The set
// replaces the previous one; nodes take it when they are drawn again.
inline constexpr int kFirstCustomNodeImage = 3;
inline constexpr int kCustomNodeImages = 10;
void SetCustomNodeImages(const std::array<QIcon, kCustomNodeImages>& images);

}  // namespace mz::gui
