/*
 * Builds and clears the plain-text copies that full-text search reads, for the web page, Word and
 * WPS entries of the open book's catalogue. Each command first refuses a read-only workbench. It
 * then picks entries from the visible preorder that have stored content but no copy, and attaches
 * a copy to each through AttachPlainTextCopy into the content store. Web pages are unpacked into a
 * scratch folder and their page text is taken directly. Office documents are written to a scratch
 * folder and converted on a separate thread, kWordIndexBatch at a time, while progress is polled.
 * Finish removes the scratch folder and marks the book changed when any copy was made.
 */
#include "app/search_index_commands.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <system_error>
#include <vector>

#include "base/atomic_file.h"
#include "base/gbk.h"
#include "base/random.h"
#include "search/keyword_search.h"
#include "documents/page_text.h"
#include "search/plain_text_copy.h"

namespace mz {
namespace {

namespace fs = std::filesystem;

// True only for stored-form content at a non-zero position that is longer than `more_than` bytes.
// Web pages pass 10; Office documents pass 0, so any non-empty content counts.
bool HasStoredContent(const EntryRecord& record, uint32_t more_than) {
  return record.content_form() == ContentForm::kStored && record.content_pos() != 0 &&
         record.content_length() > more_than;
}

// Both Word kinds only; MakeOfficeTextCopies checks WPS separately.
bool IsWord(const EntryRecord& record) {
  return record.document_kind() == DocumentKind::kWordDocument ||
         record.document_kind() == DocumentKind::kWordDocument2007;
}

Status Editable(const Workbench& workbench) {
  if (workbench.read_only()) {
    return Status::Refused(std::string(kIndexReadOnlyMessage));
  }
  return Status::Ok();
}

fs::path ContentStore(const Workbench& workbench) {
  return workbench.working_folder().StorePath(Store::kContent);
}

// A scratch folder of the working folder, emptied first.
fs::path Scratch(const Workbench& workbench, std::string_view name) {
  const fs::path folder = workbench.working_folder().path() / std::string(name);
  // Failures to remove or create are ignored here. A folder that could not be made only shows up
  // when later writes into it fail, which skips those entries.
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  fs::create_directories(folder, ignored);
  return folder;
}

// Removes the scratch folder and marks the book changed when copies were made.
size_t Finish(Workbench& workbench, const fs::path& scratch, size_t made) {
  std::error_code ignored;
  fs::remove_all(scratch, ignored);
  if (made > 0) {
    workbench.MarkChanged();
  }
  return made;
}

// Converts `batch` on a thread of its own and tells `progress` (with `done` of
// `total`) while it runs; a stop asked meanwhile is seen by the caller's next call.
Result<std::vector<std::optional<std::string>>> ConvertWhileTelling(
    const OfficeConverter& converter, const std::vector<fs::path>& batch,
    const fs::path& out_folder, const IndexProgress& progress, size_t done, size_t total) {
  // The lambda captures by reference. This is sound because the function does not return before
  // get().
  auto running = std::async(std::launch::async,
                            [&] { return OfficeDocumentTexts(converter, batch, out_folder); });
  // Every 50 ms the same `done` is reported. The answer is ignored, so a stop is acted on by the
  // caller's next progress call, after this batch.
  while (running.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
    if (progress) {
      progress(done, total);
    }
  }
  return running.get();
}

}  // namespace

Result<size_t> MakeWebPageIndex(Workbench& workbench, const IndexProgress& progress) {
  if (Status editable = Editable(workbench); !editable.ok()) {
    return editable;
  }
  Catalogue& catalogue = workbench.catalogue();
  const fs::path scratch = Scratch(workbench, "webindex");
  size_t made = 0;
  // A snapshot of the visible preorder. A position in it both picks the record and names the
  // page's scratch subfolder.
  const std::vector<NodeHandle> order(catalogue.Preorder(CatalogueTree::kVisible).begin(),
                                      catalogue.Preorder(CatalogueTree::kVisible).end());
  std::vector<size_t> pages;
  // The selection pass runs first so that progress can be given the total.
  for (size_t i = 0; i < order.size(); ++i) {
    const EntryRecord& record = catalogue.record(order[i]);
    if (record.document_kind() == DocumentKind::kWebPageFolder && record.plain_text_length() == 0 &&
        HasStoredContent(record, 10)) {
      pages.push_back(i);
    }
  }
  for (size_t done = 0; done < pages.size(); ++done) {
    // Asked before each page. A stop still runs Finish, so the copies already made are kept and
    // the book is marked changed.
    if (progress && !progress(done, pages.size())) {
      Finish(workbench, scratch, made);
      return Status::Cancelled();
    }
    const size_t i = pages[done];
    EntryRecord& record = catalogue.mutable_record(order[i]);
    const fs::path folder = scratch / std::to_string(i);
    Result<fs::path> page =
        UnpackEntryPiece(record, EntryPiece::kContent, workbench.data_sources(), folder);
    // A failed unpack carries its status into `bytes`, so one check covers both the unpack and the
    // read.
    Result<std::string> bytes = page.ok() ? ReadFile(*page) : Result<std::string>(page.status());
    if (!bytes.ok()) {
      continue;  // tried again next time
    }
    // The page's visible text, converted from UTF-8 to GBK with unconvertible characters lost.
    const std::string text = gbk::FromUtf8Lossy(PageText(*bytes));
    if (Status attached = AttachPlainTextCopy(&record, workbench.data_sources(),
                                              ContentStore(workbench), text, SystemRandom());
        !attached.ok()) {
      // Too-large and I/O failures end the whole command with that status; any other failure skips
      // only this page.
      if (attached.IsTooLarge() || attached.IsIoError()) {
        return attached;
      }
      continue;
    }
    ++made;
  }
  return Finish(workbench, scratch, made);
}

Result<size_t> MakeWordIndex(Workbench& workbench, NodeHandle under,
                             const OfficeConverter& converter, const IndexProgress& progress) {
  if (Status editable = Editable(workbench); !editable.ok()) {
    return editable;
  }
  const Catalogue& catalogue = workbench.catalogue();
  // With no range (for example, no branch found for `under`) nothing is indexed and 0 is returned.
  const std::optional<SearchRange> range =
      under.valid() ? BranchRange(catalogue, under) : WholeCatalogue(catalogue);
  if (!range) {
    return size_t{0};
  }
  std::vector<NodeHandle> nodes;
  const std::span<const NodeHandle> order = catalogue.Preorder(CatalogueTree::kVisible);
  // The range is inclusive: `first` and `last` are both positions in the visible preorder.
  for (size_t i = range->first; i <= range->last; ++i) {
    if (IsWord(catalogue.record(order[i]))) {
      nodes.push_back(order[i]);
    }
  }
  return MakeOfficeTextCopies(workbench, nodes, converter, progress);
}

Result<size_t> MakeOfficeTextCopies(Workbench& workbench, std::span<const NodeHandle> given,
                                    const OfficeConverter& converter,
                                    const IndexProgress& progress) {
  if (Status editable = Editable(workbench); !editable.ok()) {
    return editable;
  }
  Catalogue& catalogue = workbench.catalogue();
  const fs::path scratch = Scratch(workbench, "wordindex");
  std::vector<NodeHandle> nodes;
  std::vector<fs::path> documents;
  // Entries no longer in the catalogue, of another kind, already holding a copy, or without stored
  // content are passed over.
  for (NodeHandle node : given) {
    if (!catalogue.Contains(node)) {
      continue;
    }
    const EntryRecord& record = catalogue.record(node);
    const bool wps = record.document_kind() == DocumentKind::kWpsDocument;
    if (!(IsWord(record) || wps) || record.plain_text_length() != 0 ||
        !HasStoredContent(record, 0)) {
      continue;
    }
    Result<std::string> bytes =
        ReadEntryPiece(record, EntryPiece::kContent, workbench.data_sources());
    // The extension tells the converter the format: WPS gives ".wps", the older Word kind ".doc",
    // and the 2007 kind ".docx".
    const std::string_view extension =
        wps ? ".wps" : record.document_kind() == DocumentKind::kWordDocument ? ".doc" : ".docx";
    // Files are numbered by their position in `documents`, so nodes[k] and documents[k] stay
    // paired. An entry whose read or write fails joins neither list.
    const fs::path file =
        scratch / ("entry-" + std::to_string(documents.size()) + std::string(extension));
    if (!bytes.ok() || !WriteFileAtomically(file, *bytes).ok()) {
      continue;
    }
    nodes.push_back(node);
    documents.push_back(file);
  }
  if (documents.empty()) {
    return size_t{0};
  }
  // A copy, so the caller's converter is left unchanged. An empty profile is given the working
  // folder's "office-profile".
  OfficeConverter run = converter;
  if (run.profile.empty()) {
    run.profile = workbench.working_folder().path() / "office-profile";
  }
  size_t made = 0;
  // With 10 documents, batches start at 0, 4 and 8 and end at 4, 8 and 10. Progress is asked at
  // each start.
  for (size_t begin = 0; begin < documents.size(); begin += kWordIndexBatch) {
    if (progress && !progress(begin, documents.size())) {
      Finish(workbench, scratch, made);
      return Status::Cancelled();
    }
    const size_t end = std::min(documents.size(), begin + kWordIndexBatch);
    const std::vector<fs::path> batch(documents.begin() + begin, documents.begin() + end);
    Result<std::vector<std::optional<std::string>>> texts =
        ConvertWhileTelling(run, batch, scratch / "text", progress, begin, documents.size());
    // A converter that cannot run ends the whole command, after keeping the copies of earlier
    // batches.
    if (!texts.ok()) {
      Finish(workbench, scratch, made);
      return texts.status();
    }
    for (size_t i = 0; i < batch.size(); ++i) {
      // texts[i] belongs to batch[i] and nodes[begin + i]. A document with no text, or whose copy
      // fails to attach, is skipped silently.
      if (!(*texts)[i]) {
        continue;
      }
      EntryRecord& record = catalogue.mutable_record(nodes[begin + i]);
      if (AttachPlainTextCopy(&record, workbench.data_sources(), ContentStore(workbench),
                              gbk::FromUtf8Lossy(*(*texts)[i]), SystemRandom())
              .ok()) {
        ++made;
      }
    }
  }
  // A last report of all done; its answer is ignored.
  if (progress) {
    progress(documents.size(), documents.size());
  }
  return Finish(workbench, scratch, made);
}

Result<size_t> ClearSearchIndex(Workbench& workbench, bool ask) {
  if (Status editable = Editable(workbench); !editable.ok()) {
    return editable;
  }
  Catalogue& catalogue = workbench.catalogue();
  // An empty catalogue returns 0 without asking.
  if (catalogue.visible_count() == 0) {
    return size_t{0};
  }
  if (ask && workbench.prompts().Ask(Message{std::string(kClearIndexQuestion),
                                             {},
                                             MessageButtons::kOkCancel,
                                             MessageIcon::kQuestion}) != MessageAnswer::kOk) {
    return Status::Cancelled();
  }
  size_t cleared = 0;
  for (NodeHandle node : catalogue.Preorder(CatalogueTree::kVisible)) {
    EntryRecord& record = catalogue.mutable_record(node);
    // HasClearableCopy decides which copies go; the count is of entries, not bytes.
    if (HasClearableCopy(record)) {
      DropPlainTextCopy(&record);
      ++cleared;
    }
  }
  if (cleared > 0) {
    workbench.MarkChanged();
  }
  return cleared;
}

}  // namespace mz
