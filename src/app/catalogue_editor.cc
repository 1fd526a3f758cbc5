/*
 * Carries out the catalogue editing commands on the workbench's catalogue and entry marks: adding,
 * naming, moving, recycling and restoring, whole-catalogue commands and multi-selection clicks.
 * Most commands first call Editable and then check their handles with IsVisibleEntry or
 * IsInRecycleBin. They then change the catalogue, update the current mark and call MarkChanged.
 * Every delete path goes through RecycleBranches, which tidies the marks afterwards. Questions
 * reach the user through Confirm, and notices through the workbench prompts.
 */
#include "app/catalogue_editor.h"

#include <vector>

#include "app/import_files.h"
#include "base/ascii.h"
#include "catalogue/entry_template.h"
#include "catalogue/messages.h"
#include "documents/document_kind.h"
#include "storage/node_text.h"

namespace mz {
namespace {

namespace fs = std::filesystem;

// The first line of a text that holds more than blanks; empty when there is none.
std::string_view FirstNonEmptyLine(std::string_view text) {
  // Lines are split at CR or LF, so "\r\n" leaves an empty piece that counts as blank and is
  // skipped. For example, "  \r\nTitle\r\n" gives "Title", returned untrimmed.
  while (!text.empty()) {
    const size_t end = text.find_first_of("\r\n");
    const std::string_view line = text.substr(0, end);
    if (!TrimBlanks(line).empty()) {
      return line;
    }
    if (end == std::string_view::npos) {
      break;
    }
    text.remove_prefix(end + 1);
  }
  return {};
}

}  // namespace

// Only references are kept, so the workbench and the random source must outlive the editor.
CatalogueEditor::CatalogueEditor(Workbench& workbench, RandomSource& random)
    : workbench_(workbench), random_(random) {
}

// This is a free function because other command sets, such as ClearNewWindowMark, use the same
// read-only refusal.
Status CheckEditable(const Workbench& workbench) {
  if (workbench.read_only()) {
    return Status::Refused(std::string(kReadOnlyCommandMessage));
  }
  return Status::Ok();
}

bool CatalogueEditor::IsVisibleEntry(NodeHandle node) const {
  const Catalogue& catalogue = workbench_.catalogue();
  // A stale handle, a node removed from the catalogue and a node in the recycle bin all fail this
  // check.
  return node.valid() && catalogue.Contains(node) &&
         catalogue.TreeOf(node) == CatalogueTree::kVisible;
}

bool CatalogueEditor::IsInRecycleBin(NodeHandle node) const {
  const Catalogue& catalogue = workbench_.catalogue();
  return node.valid() && catalogue.Contains(node) &&
         catalogue.TreeOf(node) == CatalogueTree::kRecycleBin;
}

bool CatalogueEditor::Confirm(std::string_view question) {
  const MessageAnswer answer = workbench_.prompts().Ask(
      Message{std::string(question), {}, MessageButtons::kOkCancel, MessageIcon::kQuestion});
  // Any answer other than kOk counts as no.
  return answer == MessageAnswer::kOk;
}

// --- Adding and naming ---

Result<NodeHandle> CatalogueEditor::Add(AddPosition position, const EditorState& editor,
                                        const NewEntryOptions& options) {
  if (Status editable = Editable(); !editable.ok()) {
    return editable;
  }
  Catalogue& catalogue = workbench_.catalogue();
  // The limit message is told here and the status is marked shown, so the caller does not repeat
  // it.
  if (!workbench_.entry_limit().AllowsAdding(catalogue.entry_count())) {
    const std::string message = EntryLimitMessage(workbench_.entry_limit().limit());
    workbench_.prompts().Tell(message);
    return Status::Refused(message).Shown();
  }
  // A template entry takes its own path and skips the editor text and naming below.
  if (options.entry_template) {
    return AddFromTemplate(position, options);
  }
  // With "49" on, the editor is emptied before a new entry of a non-empty catalogue is
  // named from it.
  const bool editor_emptied = options.blank_new_entry && catalogue.visible_count() > 0;

  EntryRecord record =
      EntryRecord::CreateNew(options.pictures_as_web_page, LocalTime::Now(), random_);
  // Icons are stored with an offset of 2. A default selected icon of 0 stays 0, not 2.
  record.set_display_icon(static_cast<uint8_t>(options.default_icon + 2));
  record.set_selected_icon(options.default_selected_icon != 0
                               ? static_cast<uint8_t>(options.default_selected_icon + 2)
                               : 0);
  record.set_word_wrap_off(options.word_wrap_off);
  record.set_document_kind(editor.showing ? DocumentKind::kRichText : DocumentKind::kWebPageFolder);
  std::string title;
  // A title is read from the editor only when it is showing and will not be emptied, and is taken
  // from its first non-blank line.
  if (editor.showing && !editor_emptied) {
    title = FirstNonEmptyLine(editor.text);
  }
  std::string name = NormaliseEntryTitle(title);

  NodeHandle selected = workbench_.marks().current();
  // A current mark that is no longer a visible entry is dropped, so the new entry's place does not
  // depend on it.
  if (!IsVisibleEntry(selected)) {
    selected = NodeHandle{};
  }
  Result<NodeHandle> node =
      catalogue.Insert(PlaceForNewEntry(catalogue, selected, position), {}, record);
  if (!node.ok()) {
    return node.status();
  }
  if (name == kUntitledEntryName) {
    // The default name uses the visible count after the insert. With 4 visible entries before, the
    // new one counts as number 5.
    name = DefaultEntryName(catalogue.visible_count());
  }
  catalogue.set_name(*node, std::move(name));
  if (editor.showing && !editor_emptied && editor.store) {
    // When storing the editor's text fails, the new node is removed, so no entry without its
    // document is left behind.
    if (Status stored = editor.store(*node); !stored.ok()) {
      (void)catalogue.RemoveBranch(*node);
      return stored;
    }
  }
  // A new web page and every entry made with "49" on hold an empty document.
  if (!editor.showing || options.blank_new_entry) {
    catalogue.mutable_record(*node).set_content_length(0);
  }
  workbench_.marks().set_current(*node);
  workbench_.MarkChanged();
  return *node;
}

Result<NodeHandle> CatalogueEditor::AddFromTemplate(AddPosition position,
                                                    const NewEntryOptions& options) {
  // The template file comes in as any imported file does.
  ImportOptions import;
  import.page_title_from_file_name = options.page_title_from_file_name;
  import.pictures_as_web_page = options.pictures_as_web_page;
  import.display_icon = static_cast<uint8_t>(options.default_icon + 2);
  import.selected_icon = options.default_selected_icon != 0
                             ? static_cast<uint8_t>(options.default_selected_icon + 2)
                             : 0;
  Result<NodeHandle> node = AddFileEntry(workbench_, *options.entry_template, position,
                                         workbench_.marks().current(), import, random_);
  // Word wrap is set after the import, since ImportOptions carries no such setting.
  if (node.ok()) {
    workbench_.catalogue().mutable_record(*node).set_word_wrap_off(options.word_wrap_off);
  }
  return node;
}

Status CatalogueEditor::Rename(NodeHandle node, std::string_view gbk_name) {
  if (Status editable = Editable(); !editable.ok()) {
    return editable;
  }
  if (!IsVisibleEntry(node)) {
    return Status::NotFound(std::string(kNoSuchEntryMessage));
  }
  Catalogue& catalogue = workbench_.catalogue();
  std::string name = NormaliseNodeText(gbk_name);
  // A name that is empty after normalising gets a default name rather than being refused.
  if (name.empty()) {
    name = DefaultEntryName(catalogue.visible_count());
  }
  catalogue.set_name(node, std::move(name));
  workbench_.MarkChanged();
  return Status::Ok();
}

Status CatalogueEditor::NameFromClipboard(std::string_view gbk_text) {
  if (Status editable = Editable(); !editable.ok()) {
    return editable;
  }
  const NodeHandle node = workbench_.marks().current();
  std::string name = NameFromClipboardText(gbk_text);
  // An empty clipboard name, or no visible current entry, is silently a no-op.
  if (!IsVisibleEntry(node) || name.empty()) {
    return Status::Ok();
  }
  workbench_.catalogue().set_name(node, std::move(name));
  workbench_.MarkChanged();
  return Status::Ok();
}

// --- Moving ---

Status CatalogueEditor::FinishMove(NodeHandle node) {
  // During a multi-selection the current mark is left where it is, so the selection is not
  // disturbed.
  if (!workbench_.marks().multi_selection_active()) {
    workbench_.marks().set_current(node);
  }
  workbench_.MarkChanged();
  return Status::Ok();
}

Status CatalogueEditor::Move(MoveDirection direction) {
  if (Status editable = Editable(); !editable.ok()) {
    return editable;
  }
  const NodeHandle node = workbench_.marks().current();
  if (!IsVisibleEntry(node)) {
    return Status::Ok();
  }
  const std::optional<Place> target = MoveTarget(workbench_.catalogue(), node, direction);
  // When MoveTarget finds no place, nothing moves and the result is still Ok.
  if (!target) {
    return Status::Ok();
  }
  if (Status moved = workbench_.catalogue().MoveBranch(node, *target); !moved.ok()) {
    return moved;
  }
  return FinishMove(node);
}

Status CatalogueEditor::Drop(NodeHandle dragged, NodeHandle target, DropPoint point) {
  if (Status editable = Editable(); !editable.ok()) {
    return editable;
  }
  Catalogue& catalogue = workbench_.catalogue();
  // kBelowAll needs no valid target, while every other drop point does.
  if (!IsVisibleEntry(dragged) || (point != DropPoint::kBelowAll && !IsVisibleEntry(target))) {
    return Status::NotFound(std::string(kNoSuchEntryMessage));
  }
  if (catalogue.record(dragged).hidden_mark() == HiddenMark::kHidden) {
    return Status::Refused(std::string(kHiddenCannotMoveMessage));
  }
  const std::optional<Place> place = DropTarget(catalogue, dragged, target, point);
  if (!place) {
    return Status::InvalidArgument(std::string(kNotIntoItselfMessage));
  }
  return MoveTo(dragged, *place);
}

Status CatalogueEditor::MoveTo(NodeHandle node, const Place& place) {
  if (Status editable = Editable(); !editable.ok()) {
    return editable;
  }
  if (!IsVisibleEntry(node) || place.tree != CatalogueTree::kVisible ||
      (place.parent.valid() && !IsVisibleEntry(place.parent))) {
    return Status::NotFound(std::string(kNoSuchEntryMessage));
  }
  // Moving a branch under itself or under one of its descendants would cut it off from the tree,
  // so it is refused.
  if (place.parent.valid() &&
      (place.parent == node || workbench_.catalogue().IsAncestor(node, place.parent))) {
    return Status::InvalidArgument(std::string(kNotIntoItselfMessage));
  }
  if (Status moved = workbench_.catalogue().MoveBranch(node, place); !moved.ok()) {
    return moved;
  }
  return FinishMove(node);
}

// --- Deleting and the recycle bin ---

Status CatalogueEditor::RecycleBranch(NodeHandle node) {
  Catalogue& catalogue = workbench_.catalogue();
  EntryMarks& marks = workbench_.marks();
  const NodeHandle current = marks.current();
  // The next current entry is chosen while the branch is still in the visible tree. A current
  // entry outside the branch stays current.
  const bool current_inside = current.valid() && catalogue.Contains(current) &&
                              (current == node || catalogue.IsAncestor(node, current));
  const NodeHandle next = current_inside ? EntryAfterRemoval(catalogue, node) : current;
  if (Status moved = MoveToRecycleBin(catalogue, node); !moved.ok()) {
    return moved;
  }
  marks.set_current(next);
  return Status::Ok();
}

Status CatalogueEditor::RecycleBranches(std::span<const NodeHandle> roots) {
  Status result;
  // Recycling stops at the first failure. The marks are still tidied and the book is marked
  // changed for the branches already moved.
  for (NodeHandle root : roots) {
    if (Status recycled = RecycleBranch(root); !recycled.ok()) {
      result = recycled;
      break;
    }
  }
  workbench_.marks().ClearMultiSelection();
  workbench_.marks().DropMissing(workbench_.catalogue());
  workbench_.MarkChanged();
  return result;
}

Status CatalogueEditor::Delete() {
  if (Status editable = Editable(); !editable.ok()) {
    return editable;
  }
  EntryMarks& marks = workbench_.marks();
  if (marks.multi_selection_active()) {
    const std::vector<NodeHandle> marked = marks.MarkedInCatalogueOrder(workbench_.catalogue());
    // A multi-selection is reduced by BranchRootsInOrder before recycling, in catalogue order.
    return RecycleBranches(BranchRootsInOrder(workbench_.catalogue(), marked));
  }
  if (!IsVisibleEntry(marks.current())) {
    return Status::Ok();
  }
  const NodeHandle roots[] = {marks.current()};
  return RecycleBranches(roots);
}

Status CatalogueEditor::DeleteBranch(NodeHandle node) {
  if (Status editable = Editable(); !editable.ok()) {
    return editable;
  }
  if (!IsVisibleEntry(node)) {
    return Status::NotFound(std::string(kNoSuchEntryMessage));
  }
  const NodeHandle roots[] = {node};
  return RecycleBranches(roots);
}

Status CatalogueEditor::Restore(NodeHandle bin_node) {
  if (Status editable = Editable(); !editable.ok()) {
    return editable;
  }
  Catalogue& catalogue = workbench_.catalogue();
  if (!IsInRecycleBin(bin_node)) {
    return Status::NotFound(std::string(kNoSuchBinEntryMessage));
  }
  const NodeHandle current = workbench_.marks().current();
  // The branch goes to the current entry's place, or to the top level of the visible tree when
  // there is no visible current entry.
  const Place place =
      IsVisibleEntry(current) ? catalogue.PlaceOf(current) : Place::AtRoot(CatalogueTree::kVisible);
  if (Status moved = catalogue.MoveBranch(bin_node, place); !moved.ok()) {
    return moved;
  }
  workbench_.marks().set_current(bin_node);
  workbench_.marks().NoteRestored(catalogue, bin_node);
  workbench_.MarkChanged();
  return Status::Ok();
}

Status CatalogueEditor::RestoreAll() {
  if (Status editable = Editable(); !editable.ok()) {
    return editable;
  }
  Catalogue& catalogue = workbench_.catalogue();
  const auto bin = catalogue.RootNodes(CatalogueTree::kRecycleBin);
  // The roots are copied first because each MoveBranch changes the recycle bin's root list while
  // the loop runs.
  const std::vector<NodeHandle> branches(bin.begin(), bin.end());
  if (branches.empty()) {
    return Status::Ok();
  }
  const NodeHandle current = workbench_.marks().current();
  for (NodeHandle branch : branches) {
    const Place place = IsVisibleEntry(current) ? catalogue.PlaceOf(current)
                                                : Place::AtRoot(CatalogueTree::kVisible);
    if (Status moved = catalogue.MoveBranch(branch, place); !moved.ok()) {
      return moved;
    }
    workbench_.marks().NoteRestored(catalogue, branch);
  }
  workbench_.MarkChanged();
  return Status::Ok();
}

Status CatalogueEditor::DeleteFromBin(NodeHandle bin_node) {
  if (Status editable = Editable(); !editable.ok()) {
    return editable;
  }
  Catalogue& catalogue = workbench_.catalogue();
  if (!IsInRecycleBin(bin_node)) {
    return Status::NotFound(std::string(kNoSuchBinEntryMessage));
  }
  // The branch is removed only after the user confirms, and the removal's result is not checked.
  if (Confirm(kDeleteBinNodeQuestion)) {
    (void)catalogue.RemoveBranch(bin_node);
  }
  return Status::Ok();
}

Status CatalogueEditor::EmptyBin() {
  if (Status editable = Editable(); !editable.ok()) {
    return editable;
  }
  if (Confirm(kEmptyBinQuestion)) {
    workbench_.catalogue().Clear(CatalogueTree::kRecycleBin);
  }
  return Status::Ok();
}

// --- Whole-catalogue commands ---

Status CatalogueEditor::Sort(SortOrder order, NodeHandle root) {
  if (Status editable = Editable(); !editable.ok()) {
    return editable;
  }
  // A valid root must be a visible entry. An invalid one is passed on to SortCatalogue as it is.
  if (root.valid() && !IsVisibleEntry(root)) {
    return Status::NotFound(std::string(kNoSuchEntryMessage));
  }
  SortCatalogue(workbench_.catalogue(), order, root);
  workbench_.MarkChanged();
  return Status::Ok();
}

Status CatalogueEditor::BatchRename(std::string_view gbk_prefix, std::string_view start_text,
                                    std::string_view digits_text) {
  if (Status editable = Editable(); !editable.ok()) {
    return editable;
  }
  Catalogue& catalogue = workbench_.catalogue();
  const std::vector<NodeHandle> marked = workbench_.marks().MarkedInCatalogueOrder(catalogue);
  // Marked entries are numbered in catalogue order, counting up from start_text. The digit count
  // is passed on to NumberedName.
  int number = NumberOr1(start_text);
  const int digits = NumberOr1(digits_text);
  for (NodeHandle node : marked) {
    catalogue.set_name(node, NormaliseNodeText(NumberedName(gbk_prefix, number++, digits)));
  }
  if (!marked.empty()) {
    workbench_.MarkChanged();
  }
  return Status::Ok();
}

Status CatalogueEditor::ClearContents(ClearScope scope) {
  if (Status editable = Editable(); !editable.ok()) {
    return editable;
  }
  Catalogue& catalogue = workbench_.catalogue();
  std::vector<NodeHandle> entries;
  // kAll takes the whole visible tree in pre-order. Otherwise the current entry's branch is taken,
  // or nothing when there is no visible current entry.
  if (scope == ClearScope::kAll) {
    const auto all = catalogue.Preorder(CatalogueTree::kVisible);
    entries.assign(all.begin(), all.end());
  } else if (IsVisibleEntry(workbench_.marks().current())) {
    entries = BranchOf(catalogue, workbench_.marks().current());
  }
  if (entries.empty() ||
      !Confirm(scope == ClearScope::kAll ? kClearAllQuestion : kClearBranchQuestion)) {
    return Status::Ok();
  }
  for (NodeHandle node : entries) {
    ClearStoredData(catalogue.mutable_record(node));
  }
  // Bookmarks are tidied after the data is cleared, using the cleared records.
  workbench_.marks().DropUnmarkedBookmarks(catalogue);
  workbench_.MarkChanged();
  return Status::Ok();
}

Status CatalogueEditor::RecycleAfterAsking(std::span<const NodeHandle> entries,
                                           const std::string& question) {
  // Nothing to recycle, or a declined question, returns Ok with nothing changed.
  if (entries.empty() || !Confirm(question)) {
    return Status::Ok();
  }
  return RecycleBranches(entries);
}

Status CatalogueEditor::DeleteEntriesWithoutData() {
  if (Status editable = Editable(); !editable.ok()) {
    return editable;
  }
  const std::vector<NodeHandle> empty = EntriesWithoutData(workbench_.catalogue());
  // The question is built from the count, so the user sees how many entries would go.
  return RecycleAfterAsking(empty, EntriesWithoutDataQuestion(empty.size()));
}

Status CatalogueEditor::DeleteRepeatedNames() {
  if (Status editable = Editable(); !editable.ok()) {
    return editable;
  }
  const std::vector<NodeHandle> repeated = EntriesWithRepeatedNames(workbench_.catalogue());
  return RecycleAfterAsking(repeated, RepeatedNamesQuestion(repeated.size()));
}

std::optional<size_t> CatalogueEditor::FindRepeatedName(std::span<const IndexListItem> list,
                                                        size_t from) {
  // When the book is not editable, the result is silently nothing. A search that finds no repeated
  // name shows a notice.
  if (!Editable().ok()) {
    return std::nullopt;
  }
  std::optional<size_t> found = FindNextDuplicate(list, from);
  if (!found) {
    workbench_.prompts().Ask(
        Message{std::string(kNoRepeatedNamesMessage), std::string(kNoticeCaption)});
  }
  return found;
}

Status CatalogueEditor::ShowAllHidden() {
  if (Status editable = Editable(); !editable.ok()) {
    return editable;
  }
  Catalogue& catalogue = workbench_.catalogue();
  for (NodeHandle node : catalogue.Preorder(CatalogueTree::kVisible)) {
    // Every visible-tree entry is set to shown, and the book is marked changed even when none was
    // hidden.
    SetHiddenMark(catalogue.mutable_record(node), HiddenMark::kShown);
  }
  workbench_.MarkChanged();
  return Status::Ok();
}

// --- Jump, counts, font, template ---

Status CatalogueEditor::Jump(std::string_view number_text) {
  if (Status editable = Editable(); !editable.ok()) {
    return editable;
  }
  const NodeHandle node = EntryByNumber(workbench_.catalogue(), number_text);
  // A number that matches no entry leaves the current mark unchanged.
  if (node.valid()) {
    workbench_.marks().set_current(node);
  }
  return Status::Ok();
}

void CatalogueEditor::ShowCounts() {
  workbench_.prompts().Tell(
      EntryCountsMessage(workbench_.catalogue(), workbench_.marks().current()));
}

Status CatalogueEditor::SetFont(NodeHandle node, const EntryFont& font) {
  if (Status editable = Editable(); !editable.ok()) {
    return editable;
  }
  // An empty catalogue gets a notice that is told here and marked shown. A bad handle only returns
  // NotFound.
  if (workbench_.catalogue().visible_count() == 0) {
    workbench_.prompts().Tell(kCreateEntryFirstMessage);
    return Status::Refused(std::string(kCreateEntryFirstMessage)).Shown();
  }
  if (!IsVisibleEntry(node)) {
    return Status::NotFound(std::string(kNoSuchEntryMessage));
  }
  SetEntryFont(workbench_.catalogue().mutable_record(node), font);
  workbench_.MarkChanged();
  return Status::Ok();
}

Status CatalogueEditor::ChooseTemplate(const fs::path& file) {
  if (Status editable = Editable(); !editable.ok()) {
    return editable;
  }
  Status chosen = SetEntryTemplate(workbench_.working_folder().root(), file);
  // A template error is told here and marked shown. RemoveTemplate returns its status without
  // telling the user.
  if (!chosen.ok()) {
    workbench_.prompts().Tell(chosen.message());
    return chosen.Shown();
  }
  return chosen;
}

Status CatalogueEditor::RemoveTemplate() {
  if (Status editable = Editable(); !editable.ok()) {
    return editable;
  }
  return RemoveEntryTemplate(workbench_.working_folder().root());
}

// --- Multi-selection ---

void CatalogueEditor::Click(NodeHandle clicked, ClickModifier modifier) {
  // Clicks are ignored in a read-only book and on nodes that are not visible entries.
  if (workbench_.read_only() || !IsVisibleEntry(clicked)) {
    return;
  }
  EntryMarks& marks = workbench_.marks();
  switch (modifier) {
    case ClickModifier::kCtrl:
      // A Ctrl-click also marks the current entry, so the first Ctrl-click leaves two entries
      // marked.
      if (IsVisibleEntry(marks.current())) {
        marks.Mark(marks.current());
      }
      marks.Mark(clicked);
      marks.set_anchor(clicked);
      return;
    case ClickModifier::kShift:
      if (IsVisibleEntry(marks.current())) {
        // The Shift range runs from the current entry to the clicked one. It is added to the
        // existing marks and does not replace them.
        for (NodeHandle node : ShiftClickRange(workbench_.catalogue(), marks.current(), clicked)) {
          marks.Mark(node);
        }
      }
      marks.set_anchor(clicked);
      return;
    case ClickModifier::kNone:
      // A plain click only clears the multi-selection. The current mark is left to the caller.
      marks.ClearMultiSelection();
      return;
  }
}

}  // namespace mz
