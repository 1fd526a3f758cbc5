// Moving entries between books through the book file format: a branch saved as a book,
// another book merged into the open one, and copy and paste of branches.
//
// Copy writes the branch into the entry clipboard file ("copymzfile.da" in the working
// root, shared by every window of this user) and paste merges that file back, so that
// branches move within a book and between books open in different windows; the
// system clipboard only ever carries a reference to the file.
//
// Merged and pasted entries keep their entry ids unless an entry of the open book (or
// one merged before them) holds the same id: then they get a new id, and the links in
// the merged rich-text documents and web pages that named the old id are pointed at
// the new one (renamed_entry_links.h), so that in-book links inside the merged pages
// still lead where they led.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

#include "app/workbench.h"
#include "base/status.h"
#include "catalogue/catalogue.h"

namespace mz {

inline constexpr std::string_view kMergeNeedsEditableMessage =
    "当前文件要处于可修改模式下才可添加另一文件!";
inline constexpr std::string_view kMergePasswordsMessage =
    "被添加的文件打开密码和修改密码必须为空!";
inline constexpr std::string_view kNothingToPasteMessage = "没有复制的目录可粘贴!";

// Appends `lines` (pre-order, depth 0 for the top) as the last children of `parent`,
// or at the end of the top level when it is not valid. Returns the first new node
// (invalid when there are no lines).
Result<NodeHandle> AppendCatalogueLines(Catalogue& catalogue, NodeHandle parent,
                                        std::vector<CatalogueLine>& lines);

// The entry clipboard of the working root.
std::filesystem::path EntryClipboardFile(const Workbench& workbench);

class BookTransfer {
 public:
  explicit BookTransfer(Workbench& workbench) : workbench_(workbench) {}

  // Writes the branch of `node` as a book at `target` with `mode`. Refused in read-only
  // and browse mode and over the book's own file (kBranchOverOwnBookMessage).
  Status SaveBranch(NodeHandle node, const std::filesystem::path& target,
                    WriterMode mode = WriterMode::kSaveAs);

  // Appends the entries of the book at `other` as the last children of `parent` (at the
  // end of the top level when it is not valid) and marks the book changed. Returns the
  // first appended node. A paste comes from the entry clipboard, which this program
  // wrote: the other book's passwords are not asked then. Every refusal leaves the book
  // as it was and has been shown to the user.
  Result<NodeHandle> Merge(const std::filesystem::path& other, NodeHandle parent,
                           bool paste = false);

  // Writes the whole book as an upgrade file at `target` for the published book whose
  // settings are `main` (upgrade_file.h), its entries attached at `level`.
  Status SaveUpgradeFile(const std::filesystem::path& target, const BookSettingsRecord& main,
                         uint8_t level);

  // Copy: the branch of `node` into the entry clipboard.
  Status Copy(NodeHandle node);
  // Paste: the entry clipboard's branch after `after` (at the end of the top level when
  // it is not valid); the clipboard is removed. Returns the pasted branch's root.
  Result<NodeHandle> Paste(NodeHandle after);

 private:
  Status Refuse(const Status& status);
  WriteRequest WholeBook(const std::filesystem::path& target, WriterMode mode);

  Workbench& workbench_;
};

}  // namespace mz
