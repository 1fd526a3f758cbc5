/*
 * Collects the stored rich-text entries of the visible catalogue, optionally limited to one
 * subtree. It then tidies them in the order given: each document is loaded, passed through
 * TidyDocument and stored back through the workbench, while the progress object shows how far the
 * batch has got.
 */
#include "app/tidy_entries.h"

#include <string>

#include "app/messages.h"
#include "app/workbench.h"
#include "documents/rich_text_store.h"
#include "documents/tidy_text.h"

namespace mz {

std::vector<NodeHandle> RichTextEntries(const Catalogue& catalogue, NodeHandle below) {
  std::vector<NodeHandle> entries;
  for (NodeHandle node : catalogue.Preorder(CatalogueTree::kVisible)) {
    const EntryRecord& record = catalogue.record(node);
    if (record.document_kind() != DocumentKind::kRichText ||
        record.content_form() != ContentForm::kStored) {
      continue;
    }
    if (below.valid() && !catalogue.IsAncestor(below, node)) {
      continue;
    }
    entries.push_back(node);
  }
  return entries;
}

Result<size_t> TidyEntries(Workbench& workbench, const std::vector<NodeHandle>& entries,
                           Progress& progress) {
  if (workbench.read_only()) {
    // A read-only book reports zero tidied entries and does not touch the progress object.
    return size_t{0};
  }
  size_t done = 0;
  for (NodeHandle node : entries) {
    progress.Report(TidyingProgress(done + 1, entries.size()));
    progress.Advance(done, entries.size());
    Result<rich::RichText> text =
        LoadRichText(workbench.catalogue().record(node), workbench.data_sources());
    // The tidied text is stored together with the record's link_pos_is_mark value, and a load
    // failure is carried on as the status.
    Status stored = text.ok() ? workbench.StoreRichText(node, TidyDocument(*text),
                                                        workbench.catalogue().record(node).link_pos_is_mark())
                              : text.status();
    if (!stored.ok()) {
      // Finish runs on the error path too, so progress always ends, whether the batch completes or
      // stops early.
      progress.Finish();
      return stored;
    }
    ++done;
  }
  progress.Finish();
  return done;
}

}  // namespace mz
