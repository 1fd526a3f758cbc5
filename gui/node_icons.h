// The images of catalogue nodes, drawn by the program itself: one image for every
// index an entry's icon bytes can name (0..36).
#pragma once

#include <QIcon>

namespace mz::gui {

inline constexpr int kNodeImageCount = 37;

// The image of index `index`; an index outside 0..36 gives an empty icon.
QIcon NodeImage(int index);

}  // namespace mz::gui
