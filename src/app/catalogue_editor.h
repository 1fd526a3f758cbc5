// CatalogueEditor: the catalogue commands on the open book of a workbench.
//
// Every command that changes the book first tests the read-only flag (and then does
// nothing but return a refusal that has not been shown, kReadOnlyCommandMessage), asks
// where the command asks, keeps the entry marks right (the current entry follows the
// command; entries that go into the recycle bin drop out of the other marks) and marks
// the book changed. The commands that destroy entries or data ask first, and deletions
// go into the recycle bin, from where they can be restored until the book is closed.
// A failure the editor has already told the user (a limit, a template it cannot use)
// is marked shown(); the caller tells the others.
//
// The command works on "the selected entry", which is the current entry of the
// workbench's marks; the desktop program keeps the tree's selection and the current
// entry in step. Names are GBK.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/messages.h"
#include "app/workbench.h"
#include "base/random.h"
#include "base/status.h"
#include "catalogue/catalogue_commands.h"

namespace mz {

// Ok when the book may be changed; in a read-only or browse-mode book a refusal
// (IsRefused(), kReadOnlyCommandMessage) that has not been shown.
Status CheckEditable(const Workbench& workbench);

// Settings and window state that decide how a new entry is made.
struct NewEntryOptions {
  bool blank_new_entry = false;       // "49.新建目录为空白(默认为当前文本内容)"
  uint8_t default_icon = 0;           // software settings offset 705
  uint8_t default_selected_icon = 0;  // software settings offset 1000
  bool word_wrap_off = false;         // the menu "自动换行" is unchecked
  bool pictures_as_web_page = false;  // the software default for new records
  bool page_title_from_file_name = false;  // import setting, for a web page template
  // The entry template (FindEntryTemplate); none: no template.
  std::optional<std::filesystem::path> entry_template;
};

// The rich-text editor as adding an entry sees it.
struct EditorState {
  bool showing = false;  // the rich-text editor is the document view in front
  std::string text;      // its plain text (GBK): the new entry is named from it
  // Stores the editor's document as the rich text of the new entry (e.g. through
  // Workbench::StoreRichText); empty: nothing is stored.
  std::function<Status(NodeHandle)> store;
};

// The modifier keys of a click in the catalogue, for the multi-selection.
enum class ClickModifier { kNone, kCtrl, kShift };

enum class ClearScope {
  kAll,            // "清空所有目录内容"
  kCurrentBranch,  // "清空当前目录及子目录内容"
};

class CatalogueEditor {
 public:
  explicit CatalogueEditor(Workbench& workbench, RandomSource& random = SystemRandom());

  // --- Adding and naming ---

  // Adds an entry next to the selected one (anywhere into an empty catalogue), named
  // from the template or the editor's first non-empty line ("目录" + count when that
  // gives nothing), holding the template's document, the editor's document or an
  // empty one. The new entry becomes current. Refused with the entry-limit message
  // when the catalogue is full; a failure to store the document leaves no entry.
  Result<NodeHandle> Add(AddPosition position, const EditorState& editor,
                         const NewEntryOptions& options);
  // The end of in-place editing: the name normalised; an empty one becomes the default
  // name.
  Status Rename(NodeHandle node, std::string_view gbk_name);
  // "从剪切板粘贴到目录": the clipboard text as the selected entry's name.
  Status NameFromClipboard(std::string_view gbk_text);

  // --- Moving ---

  // A toolbar move of the selected entry; nothing at a boundary.
  Status Move(MoveDirection direction);
  // A drop of `dragged` at `point` of `target`; refused onto the dragged branch itself
  // and for an entry whose hidden mark is 1.
  Status Drop(NodeHandle dragged, NodeHandle target, DropPoint point);
  // Moves the branch of `node` to `place` (as Catalogue::MoveBranch counts it).
  Status MoveTo(NodeHandle node, const Place& place);

  // --- Deleting and the recycle bin ---

  // "删除目录": the branch of the selected entry, or of every marked entry, into the
  // recycle bin.
  Status Delete();
  // The branch of one entry into the recycle bin.
  Status DeleteBranch(NodeHandle node);
  // "还原": a bin branch back, directly before the current entry; it becomes current.
  Status Restore(NodeHandle bin_node);
  // "全部还原": every bin branch back, in bin order, before the current entry.
  Status RestoreAll();
  // "删除": after asking, a bin branch is removed for good.
  Status DeleteFromBin(NodeHandle bin_node);
  // "清空": after asking, the bin is emptied.
  Status EmptyBin();

  // --- Whole-catalogue commands ---

  // "升序" / "降序": every sibling list by name, or only those inside the branch of
  // `root` when it is valid.
  Status Sort(SortOrder order, NodeHandle root = {});
  // "批量修改目录名": the marked entries, in catalogue order, become prefix + number.
  // The number boxes count as 1 when they hold no number.
  Status BatchRename(std::string_view gbk_prefix, std::string_view start_text,
                     std::string_view digits_text);
  // After asking: forgets the stored data of every entry or of the current branch.
  Status ClearContents(ClearScope scope);
  // "删除空文档的目录": after asking, every entry without data into the recycle bin.
  Status DeleteEntriesWithoutData();
  // "删除相同目录名的目录": after asking, the entries with repeated names into the bin.
  Status DeleteRepeatedNames();
  // "搜索重复目录": the next repeated name in the index list from `from` on; shows
  // "已没有重复的目录！" when there is none.
  std::optional<size_t> FindRepeatedName(std::span<const IndexListItem> list, size_t from);
  // "恢复全部目录为不隐藏": every entry shown again.
  Status ShowAllHidden();

  // --- Jump, counts, font, template ---

  // "目录跳转": the entry of the typed 1-based number becomes current; anything else is
  // ignored.
  Status Jump(std::string_view number_text);
  // "目录数统计": shows the counts (in every mode).
  void ShowCounts();
  // "目录字体设置": the entry's own catalogue font.
  Status SetFont(NodeHandle node, const EntryFont& font);
  // The entry template: chosen from a file, or removed.
  Status ChooseTemplate(const std::filesystem::path& file);
  Status RemoveTemplate();

  // --- Multi-selection ---

  // A click on `clicked` in normal mode: Ctrl marks the current and the clicked entry,
  // Shift every entry between them except those that need the reading password; the
  // clicked entry becomes the anchor. Any other click ends a multi-selection.
  void Click(NodeHandle clicked, ClickModifier modifier);

 private:
  Status Editable() const { return CheckEditable(workbench_); }
  // Add with the entry template: the template file imported as a new entry.
  Result<NodeHandle> AddFromTemplate(AddPosition position, const NewEntryOptions& options);
  bool IsVisibleEntry(NodeHandle node) const;
  bool IsInRecycleBin(NodeHandle node) const;
  // Moves one branch into the bin; the current entry moves on when it was inside.
  Status RecycleBranch(NodeHandle node);
  // Recycles branches in catalogue order and finishes like every deletion.
  Status RecycleBranches(std::span<const NodeHandle> roots);
  // After asking `question`, recycles `entries`; nothing to do: nothing asked.
  Status RecycleAfterAsking(std::span<const NodeHandle> entries, const std::string& question);
  Status FinishMove(NodeHandle node);
  bool Confirm(std::string_view question);

  Workbench& workbench_;
  RandomSource& random_;
};

}  // namespace mz
