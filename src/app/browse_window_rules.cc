/*
 * Implements the browse content window's rules without any window. OpensInBrowseWindow decides
 * from an entry record, the opening mode and the book settings. ResizePicture computes the picture
 * strip's sizes. ClearNewWindowMark edits the catalogue through the workbench after CheckEditable
 * passes.
 */
#include "app/browse_window_rules.h"

#include <cmath>

#include "app/catalogue_editor.h"
#include "catalogue/entry_properties.h"

namespace mz {

bool OpensInBrowseWindow(const EntryRecord& record, OpeningMode mode,
                         const BookSettingsRecord& settings) {
  if (OffersNewWindowOption(record.document_kind()) && record.link_pos_is_mark()) {
    return true;
  }
  return mode == OpeningMode::kBrowse && settings.hidden_entries_in_new_window() &&
         record.hidden_mark() != HiddenMark::kShown;
}

PictureSize ResizePicture(PictureSize size, PictureSizing mode, PictureSize view) {
  switch (mode) {
    case PictureSizing::kEnlarge:
    case PictureSizing::kShrink: {
      // The enumerator's value is the step. kEnlarge (1) gives 120 and kShrink (-1) gives 80, so
      // 500 x 300 enlarges to 600 x 360.
      const double percent = static_cast<int>(mode) * 20 + 100;
      return PictureSize{static_cast<int>(std::lround(size.width * percent / 100.0)),
                         static_cast<int>(std::lround(size.height * percent / 100.0))};
    }
    case PictureSizing::kFitView: {
      if (size.width <= 0 || size.height <= 0) {
        return size;
      }
      const double across = view.width - 40;
      const double down = view.height - 30;
      const double by_width = across / size.width;
      const double by_height = down / size.height;
      // The smaller ratio wins. With a view of 840 x 630 and a 1600 x 900 picture, the ratios are
      // 0.5 and 0.667, so 50 % gives 800 x 450.
      const int percent = static_cast<int>((by_height >= by_width ? by_width : by_height) * 100);
      if (percent >= 100) {
        return size;
      }
      return PictureSize{static_cast<int>(std::lround(size.width * percent / 100.0)),
                         static_cast<int>(std::lround(size.height * percent / 100.0))};
    }
    case PictureSizing::kNone:
      return PictureSize{};
  }
  // This is reached only by a value that is none of the enumerators.
  return size;
}

Status ClearNewWindowMark(Workbench& workbench, NodeHandle node) {
  if (Status editable = CheckEditable(workbench); !editable.ok()) {
    return editable;
  }
  Catalogue& catalogue = workbench.catalogue();
  if (!catalogue.Contains(node) || !catalogue.record(node).link_pos_is_mark() ||
      !OffersNewWindowOption(catalogue.record(node).document_kind())) {
    return Status::Ok();
  }
  catalogue.mutable_record(node).set_link_pos(0);
  workbench.MarkChanged();
  return Status::Ok();
}

}  // namespace mz
