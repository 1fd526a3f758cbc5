// The browse content window's rules, apart from any window: which entries are read
// there instead of in the document pane, the picture size steps of its picture strip,
// and clearing an entry's new-window mark (the only thing the window ever stores).
#pragma once

#include "app/workbench.h"
#include "base/status.h"

namespace mz {

// The find of the window's rich text found nothing more.
inline constexpr std::string_view kFindFinishedMessage = "查找结束!";

// Whether the entry opens in the browse content window: a picture marked to open in a
// new window (the picture kinds that offer the option, link pos -1), or, in a
// browse-mode book whose settings ask for it, an entry hidden from the catalogue.
bool OpensInBrowseWindow(const EntryRecord& record, OpeningMode mode,
                         const BookSettingsRecord& settings);

struct PictureSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const PictureSize&, const PictureSize&) = default;
};

enum class PictureSizing { kShrink = -1, kEnlarge = 1, kFitView = 3, kNone = 4 };

// The picture's new size. kEnlarge and kShrink scale by (mode x 20 + 100) %, rounded:
// 120 % and 80 %. kFitView shrinks a picture larger than the view (width - 40, height -
// 30) to fit it, keeping its proportions (the percentage truncated, the sizes rounded);
// a picture that fits keeps its size. kNone gives 0 x 0.
PictureSize ResizePicture(PictureSize size, PictureSizing mode, PictureSize view);

// Takes the new-window mark off the entry `node` (link pos 0) and marks the book
// changed. Refused in a read-only or browse-mode book; nothing to do for an entry
// without the mark.
Status ClearNewWindowMark(Workbench& workbench, NodeHandle node);

}  // namespace mz
