// The attachment commands on an entry of the open book: list, import, delete, clear,
// save out, store again. The window's attachment panel and the command-line tool both
// go through here, so the limits, the questions and the messages are the same.
//
// Every change is written to the attachment store at once (a new table at its end) and
// marks the book changed; saving then carries it into the book file. Commands that
// change anything are refused in a read-only or browse-mode book (kReadOnlyCommandMessage)
// with nothing changed. Messages go to the user through the workbench's prompts; a
// failure that has been told comes back shown().
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "app/workbench.h"
#include "base/status.h"
#include "catalogue/catalogue.h"
#include "documents/attachments.h"

namespace mz {

// One attachment as a list shows it.
struct AttachmentItem {
  size_t number = 0;         // 1-based
  std::string display_name;  // UTF-8, by the display-name rule
  uint32_t size_kib = 0;
  std::string kind;  // UTF-8 (AttachmentKind)
  AttachmentRecord record;
};

// "第" + index + "附件索引出错" + ",附件数：" + count.
std::string DamagedAttachmentTableMessage(size_t index, uint32_t count);
inline constexpr std::string_view kAddEntryBeforeAttachingMessage = "请先添加目录再导入附件!";
inline constexpr std::string_view kDeleteAttachmentQuestion = "确认删除选中的附件?";
inline constexpr std::string_view kClearAttachmentsQuestion = "确认要删除当前目录所有附件?";
inline constexpr std::string_view kNoSuchAttachmentMessage = "没有这个附件";

// What an import did.
struct AttachmentImport {
  size_t stored = 0;
  size_t too_large = 0;           // skipped: at or above the largest file size
  bool stopped_at_limit = false;  // the per-entry limit ended it
  Status status;                  // a storage failure (told), or Ok
};

class AttachmentEditor {
 public:
  explicit AttachmentEditor(Workbench& workbench, RandomSource& random = SystemRandom())
      : workbench_(workbench), random_(random) {}

  // The entry's attachments. A damaged table is told ("第n附件索引出错…") and leaves the
  // entry with none: in normal mode its count goes to 0 in the book's record (nothing
  // else changes); in read-only and browse mode the record is left alone.
  Result<std::vector<AttachmentItem>> List(NodeHandle node);

  // Stores `files` as attachments of the entry, sorted by path, under the per-entry
  // limits of the book (ordinary or big-file). Each shortened name and the files
  // skipped for size are told; the limit's message ends an import that reaches it. The
  // files stored before a limit or a failure stay.
  AttachmentImport Import(NodeHandle node, std::vector<std::filesystem::path> files);

  // Removes attachment `number` (1-based) after kDeleteAttachmentQuestion; the stored
  // file stays in the append-only store. Cancelled when the user says no.
  Status Delete(NodeHandle node, size_t number);
  // After kClearAttachmentsQuestion, the entry has no attachments.
  Status Clear(NodeHandle node);
  // Stores `file` again as attachment `number` (an outside program saved it), keeping
  // its place and name; no question.
  Status Replace(NodeHandle node, size_t number, const std::filesystem::path& file);

  // Writes attachment `number` to `target`, chosen by the user (replacing a file there:
  // the caller has asked). Damaged data and a busy target are told.
  Status SaveAs(NodeHandle node, size_t number, const std::filesystem::path& target);
  // Writes attachment `number` into `folder` under its stored name (AttachmentTarget:
  // an unsafe name is told and refused) and returns the path.
  Result<std::filesystem::path> ExtractInto(NodeHandle node, size_t number,
                                            const std::filesystem::path& folder);

 private:
  Result<std::vector<AttachmentRecord>> Records(NodeHandle node, bool tell_damage);
  Result<AttachmentRecord> Record(NodeHandle node, size_t number);
  // The records of an editable book's entry that has attachment `number`; refusals told.
  Result<std::vector<AttachmentRecord>> RecordsToChange(NodeHandle node, size_t number);
  Status Refuse(std::string_view message);
  Status Tell(const Status& status);
  Status WriteTable(NodeHandle node, std::span<const AttachmentRecord> records);
  std::filesystem::path StorePath() const;

  Workbench& workbench_;
  RandomSource& random_;
};

}  // namespace mz
