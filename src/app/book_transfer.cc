/*
 * Moves entries between books through the book file format. Copy saves a branch through SaveBranch
 * into the entry clipboard file, and Paste runs Merge on that file and then moves the result after
 * a chosen node. Merge opens the other book in a scratch folder, moves its data into the open
 * book's stores, gives clashing entries new ids, rewrites their links and appends the lines to the
 * catalogue. WholeBook gathers the workbench's state into the single WriteRequest that both the
 * branch writer and the upgrade writer take. Refuse tells the user about a failure once and marks
 * it shown.
 */
#include "app/book_transfer.h"

#include <algorithm>
#include <map>
#include <set>
#include <system_error>

#include "app/renamed_entry_links.h"
#include "base/ascii.h"
#include "catalogue/catalogue_lines.h"
#include "storage/block_codec.h"
#include "storage/book_merger.h"
#include "storage/branch_writer.h"
#include "storage/data_store.h"
#include "storage/password_block.h"
#include "storage/save_reports.h"
#include "storage/upgrade_file.h"

namespace mz {
namespace {

namespace fs = std::filesystem;

// A random id that is taken again and again means the random source is broken.
constexpr int kIdTries = 100;

// The ids of every entry of the catalogue, visible and hidden, lower-cased.
std::set<std::string> EntryIdsOf(const Catalogue& catalogue) {
  std::set<std::string> ids;
  for (size_t index = 0; index < catalogue.entry_count(); ++index) {
    // Lower-casing makes ids that differ only in letter case collide, which matches the
    // lower-cased lookups Merge does against this set.
    ids.insert(AsciiLower(catalogue.RecordAtIndex(index)->entry_id()));
  }
  return ids;
}

// The writer's and the merger's progress on the window's progress panel, which keeps
// the window painting while a large branch or book is moved.
SaveReports ReportsTo(Progress& progress) {
  // Each lambda captures `progress` by reference, so the returned reports must not be called after
  // that Progress object is gone.
  SaveReports reports;
  reports.step = [&progress](std::string_view text) { progress.Report(text); };
  reports.advance = [&progress](uint64_t done, uint64_t total) { progress.Advance(done, total); };
  reports.finished = [&progress] { progress.Finish(); };
  return reports;
}

}  // namespace

// A stack of parents, one per depth, is kept. Example with depths 0,1,1,0 under P: A goes under P
// and the stack is [P,A]; B goes under A, giving [P,A,B]; C cuts the stack back to [P,A] and goes
// under A, giving [P,A,C]; D cuts it to [P] and goes under P.
Result<NodeHandle> AppendCatalogueLines(Catalogue& catalogue, NodeHandle parent,
                                        std::vector<CatalogueLine>& lines) {
  // Each line goes under the last line one level up.
  std::vector<NodeHandle> parents = {parent};
  NodeHandle first;
  for (CatalogueLine& line : lines) {
    // Clamping means a depth that jumps by more than one level lands under the last line. For
    // example, a first line of depth 5 goes straight under `parent`.
    const size_t depth = std::min<size_t>(line.depth, parents.size() - 1);
    parents.resize(depth + 1);
    const Place place = parents[depth].valid() ? Place::Under(parents[depth])
                                               : Place::AtRoot(CatalogueTree::kVisible);
    // The line's name is moved out, so `lines` holds empty names afterwards.
    Result<NodeHandle> added = catalogue.Insert(place, std::move(line.name), line.record);
    if (!added.ok()) {
      return added.status();
    }
    first = first.valid() ? first : *added;
    parents.push_back(*added);
  }
  return first;
}

fs::path EntryClipboardFile(const Workbench& workbench) {
  // The file lies in the working root rather than in a per-book folder, so a copy made in one
  // window can be pasted in another.
  return workbench.working_folder().root() / "copymzfile.da";
}

Status BookTransfer::Refuse(const Status& status) {
  // A status that was already shown, or a cancel, is not told again. The returned copy is marked
  // shown, so callers further up stay silent.
  if (!status.shown() && !status.IsCancelled()) {
    workbench_.prompts().Tell(status.message());
  }
  return status.Shown();
}

WriteRequest BookTransfer::WholeBook(const fs::path& target, WriterMode mode) {
  // The request describes the whole open book. SaveBranch narrows it to one branch through
  // WriteBranch, and SaveUpgradeFile passes it on whole. The time is read at the moment of the
  // call.
  WriteRequest request;
  request.target = target;
  request.mode = mode;
  request.opening_mode = workbench_.opening_mode();
  request.blocks = workbench_.blocks();
  request.external_links = workbench_.external_links();
  request.entries = WriterEntriesOf(workbench_.catalogue());
  request.sources = workbench_.data_sources();
  request.working = &workbench_.working_folder();
  request.configuration_file = workbench_.ConfigurationFile();
  request.random = &workbench_.random();
  request.now = LocalTime::Now();
  request.reports = ReportsTo(workbench_.progress());
  return request;
}

Status BookTransfer::SaveBranch(NodeHandle node, const fs::path& target, WriterMode mode) {
  // These two refusals are returned without Refuse, so nothing is told to the user here. Only a
  // failure from the writer goes through Refuse.
  if (workbench_.read_only()) {
    return Status::Refused("只读或浏览模式下不能保存目录");
  }
  const std::optional<size_t> index = workbench_.catalogue().IndexOf(node);
  // Only an index below visible_count is accepted. A stale handle, or one whose index lies past
  // the visible entries, gets the no-selection status.
  if (!index || *index >= workbench_.catalogue().visible_count()) {
    return Status::InvalidArgument("没有选中目录");
  }
  WriteRequest request = WholeBook(target, mode);
  Result<WrittenBook> written = WriteBranch(request, *index);
  return written.ok() ? Status::Ok() : Refuse(written.status());
}

Result<NodeHandle> BookTransfer::Merge(const fs::path& other, NodeHandle parent, bool paste) {
  if (workbench_.read_only()) {
    return Refuse(Status::Refused(std::string(kMergeNeedsEditableMessage)));
  }
  // The scratch folder holds the other book while it is opened. The RemoveScratch guard deletes it
  // on every return, failures included, and ignores any error from the removal.
  const fs::path scratch = workbench_.working_folder().FilePath("mergebook");
  struct RemoveScratch {
    fs::path path;
    ~RemoveScratch() {
      std::error_code ignored;
      fs::remove_all(path, ignored);
    }
  } remove_scratch{scratch};
  std::error_code error;
  // A failure to create the folder is not checked here; it comes out as an error from
  // OpenBookToMerge.
  fs::create_directories(scratch, error);
  Result<BookToMerge> book = OpenBookToMerge(other, scratch);
  if (!book.ok()) {
    return Refuse(book.status());
  }
  // A paste skips this check, because the clipboard book was written by this program. A merged
  // book must have both its open and edit password blocks empty.
  if (!paste &&
      (InspectPasswordBlock(BookPasswordBlock(book->blocks.header, BookPassword::kOpen)) !=
           PasswordBlockState::kEmpty ||
       InspectPasswordBlock(BookPasswordBlock(book->blocks.header, BookPassword::kEdit)) !=
           PasswordBlockState::kEmpty)) {
    return Refuse(Status::Refused(std::string(kMergePasswordsMessage)));
  }
  Catalogue& catalogue = workbench_.catalogue();
  const size_t limit = workbench_.entry_limit().limit();
  // The sum must stay strictly below the limit. For example, with a limit of 1000, 990 entries
  // plus 10 merged lines gives 1000, which is refused.
  if (catalogue.entry_count() + book->lines.size() >= limit) {
    return Refuse(
        Status::Refused("目录数相加超过最大目录数" + std::to_string(limit) + ",添加失败！"));
  }
  if (book->lines.empty()) {
    // An empty book gives an invalid handle. In that case the book is not marked changed, and
    // Paste leaves the clipboard file in place.
    return NodeHandle{};
  }
  workbench_.progress().Report("正在处理数据文件...");
  const EntryDataSources& stores = workbench_.data_sources();
  SaveReports reports = ReportsTo(workbench_.progress());
  reports.finished = nullptr;  // the panel stays up until the catalogue has them too
  if (Status moved = MoveIntoStores(*book, stores, reports); !moved.ok()) {
    workbench_.progress().Finish();
    return Refuse(moved.WithMessage("添加文件主数据错误!\n" + moved.message()));
  }
  // Ids stay unique; links inside the merged documents follow their entries' new ids.
  std::set<std::string> ids = EntryIdsOf(catalogue);
  RenamedIds renamed;
  // The set already holds every id of the open book, and each merged id is added as it is seen, so
  // two merged lines can also clash with each other. On a clash, new GUIDs are drawn until one is
  // free. After the kIdTries-th retry fails, the merge gives up. `renamed` maps the old
  // lower-cased id to the new one.
  for (CatalogueLine& line : book->lines) {
    const std::string id = AsciiLower(line.record.entry_id());
    if (ids.insert(id).second) {
      continue;
    }
    std::string fresh = NewGuidText(workbench_.random());
    for (int tries = 0; !ids.insert(AsciiLower(fresh)).second; ++tries) {
      if (tries == kIdTries) {
        return Refuse(Status::Error("不能生成新的目录编号"));
      }
      fresh = NewGuidText(workbench_.random());
    }
    renamed[id] = fresh;
    line.record.set_entry_id(fresh);
  }
  for (CatalogueLine& line : book->lines) {
    // The pages folder is removed before each entry, so RenameEntryLinks starts every entry with
    // an empty working folder.
    const fs::path pages = scratch / "pages";
    fs::remove_all(pages, error);
    if (Status status = RenameEntryLinks(line.record, renamed, stores, pages, workbench_.random());
        !status.ok()) {
      workbench_.progress().Finish();
      return Refuse(status);
    }
  }
  Result<NodeHandle> first = AppendCatalogueLines(catalogue, parent, book->lines);
  if (!first.ok()) {
    workbench_.progress().Finish();
    return Refuse(first.status());
  }
  if (!book->external_links.empty()) {
    std::string& links = workbench_.external_links();
    // A separator is added only when existing text lacks a final newline. For example, "a"
    // followed by "b" becomes "a\r\nb", while empty links take "b" as it is.
    if (!links.empty() && links.back() != '\n') {
      links += "\r\n";
    }
    links += book->external_links;
  }
  workbench_.progress().Finish();
  workbench_.MarkChanged();
  return *first;
}

Status BookTransfer::SaveUpgradeFile(const fs::path& target, const BookSettingsRecord& main,
                                     uint8_t level) {
  if (workbench_.catalogue().visible_count() == 0) {
    return Refuse(Status::Refused("没有数据可保存!"));
  }
  Result<WrittenBook> written =
      WriteUpgradeFile(WholeBook(target, WriterMode::kUpgrade), main, level);
  return written.ok() ? Status::Ok() : Refuse(written.status());
}

Status BookTransfer::Copy(NodeHandle node) {
  return SaveBranch(node, EntryClipboardFile(workbench_), WriterMode::kSave);
}

Result<NodeHandle> BookTransfer::Paste(NodeHandle after) {
  // Merge with `paste` set skips the password check and appends the branch at the end of the top
  // level. The branch is moved only when `after` is still in the catalogue.
  const fs::path clipboard = EntryClipboardFile(workbench_);
  std::error_code error;
  if (!fs::exists(clipboard, error)) {
    return Refuse(Status::NotFound(std::string(kNothingToPasteMessage)));
  }
  Result<NodeHandle> pasted = Merge(clipboard, NodeHandle{}, true);
  if (!pasted.ok() || !pasted->valid()) {
    return pasted;
  }
  Catalogue& catalogue = workbench_.catalogue();
  if (after.valid() && catalogue.Contains(after)) {
    Place place = catalogue.PlaceOf(after);
    // The new place is the position just after `after` under the same parent.
    place.position += 1;
    if (Status moved = catalogue.MoveBranch(*pasted, place); !moved.ok()) {
      // When the move fails, the pasted branch stays at the end of the top level and the clipboard
      // file is kept.
      return Refuse(moved);
    }
  }
  // The clipboard file is removed only after a successful paste, so it can be pasted just once.
  fs::remove(clipboard, error);
  return pasted;
}

}  // namespace mz
