/*
 * Decides which entries of the open book's visible catalogue become pages of the page-flip view
 * and on which side each falls. FlipPageKindOf judges a record alone. BuildFlipPages walks the
 * visible preorder, adds the password test of MayOpen and assigns sides. Each page's index is its
 * entry's position in that preorder, the same index MayOpen hands to the reading-password test.
 * HasEnoughFlipPages is a separate, looser count over the same order that stops as soon as its
 * threshold is met.
 */
#include "app/page_flip_pages.h"

#include "app/page_pictures.h"

namespace mz {
namespace {

bool HasStoredContent(const EntryRecord& record, uint32_t at_least) {
  // A zero content position means nothing is stored, whatever the length says.
  return record.content_pos() != 0 && record.content_length() >= at_least;
}

// with_tiff lets the page list show TIFF pictures, while HasEnoughFlipPages passes false and does
// not count them.
bool IsFlipPicture(DocumentKind kind, bool with_tiff) {
  return kind == DocumentKind::kJpegPicture || kind == DocumentKind::kGifPicture ||
         kind == DocumentKind::kBmpPicture || (with_tiff && kind == DocumentKind::kTiffPicture);
}

// Whether the reader may open the entry now: no entry password guards it and, in
// read-only and browse mode, the reading password does not hold it back.
bool MayOpen(const Workbench& workbench, NodeHandle node, size_t index) {
  const Catalogue& catalogue = workbench.catalogue();
  // A valid guard means an entry password covers this node, and such entries are never shown.
  if (workbench.access().GuardOf(catalogue, node).valid()) {
    return false;
  }
  return !workbench.access().NeedsReadingPassword(
      workbench.blocks().header, workbench.opening_mode(), index, catalogue.record(node));
}

}  // namespace

std::optional<FlipPageKind> FlipPageKindOf(const EntryRecord& record) {
  const DocumentKind kind = record.document_kind();
  // A web page shows only through its page picture, so one without a picture gives no page even if
  // its content is stored.
  if (kind == DocumentKind::kWebPageFolder) {
    if (HasPagePicture(record)) {
      return FlipPageKind::kPagePicture;
    }
    return std::nullopt;
  }
  // Rich text needs at least 21 stored bytes; pictures below need at least 11.
  if (kind == DocumentKind::kRichText && record.content_form() == ContentForm::kStored &&
      HasStoredContent(record, 21)) {
    return FlipPageKind::kText;
  }
  if (IsFlipPicture(kind, true) && record.content_form() == ContentForm::kStored &&
      HasStoredContent(record, 11)) {
    return FlipPageKind::kPicture;
  }
  return std::nullopt;
}

std::vector<FlipPage> BuildFlipPages(const Workbench& workbench) {
  std::vector<FlipPage> pages;
  const Catalogue& catalogue = workbench.catalogue();
  const std::span<const NodeHandle> order = catalogue.Preorder(CatalogueTree::kVisible);
  // Example: half-page A, full-page B and full-page C give A left, B right (a full-page entry on a
  // right position takes only that side), C spread, and the next entry starts left.
  FlipSide running = FlipSide::kLeft;
  for (size_t index = 0; index < order.size(); ++index) {
    const EntryRecord& record = catalogue.record(order[index]);
    const std::optional<FlipPageKind> kind = FlipPageKindOf(record);
    // Unshowable or locked entries are skipped without advancing the side, so sides alternate over
    // shown pages only.
    if (!kind || !MayOpen(workbench, order[index], index)) {
      continue;
    }
    if (record.page_flip_mode() == PageFlipMode::kFullPage && running == FlipSide::kLeft) {
      pages.push_back({index, FlipSide::kSpread, *kind});
      continue;  // the next entry starts on a left page again
    }
    pages.push_back({index, running, *kind});
    running = running == FlipSide::kLeft ? FlipSide::kRight : FlipSide::kLeft;
  }
  return pages;
}

bool HasEnoughFlipPages(const Catalogue& catalogue) {
  size_t count = 0;
  for (NodeHandle node : catalogue.Preorder(CatalogueTree::kVisible)) {
    const EntryRecord& record = catalogue.record(node);
    const DocumentKind kind = record.document_kind();
    // This test comes first and needs neither the stored form nor any password check.
    if (kind == DocumentKind::kRichText && record.content_length() > 30) {
      return true;  // a long text fills pages by itself
    }
    if (kind == DocumentKind::kWebPageFolder && record.content_form() == ContentForm::kStored &&
        HasPagePicture(record)) {
      ++count;
    } else if (IsFlipPicture(kind, false) && HasStoredContent(record, 11)) {
      ++count;
    }
    if (count >= kFewestFlipPages) {
      return true;
    }
  }
  return false;
}

}  // namespace mz
