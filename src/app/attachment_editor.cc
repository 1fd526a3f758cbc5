/*
 * Carries out attachment commands on one entry by loading its attachment table as a list of
 * records, changing a copy of that list, and writing the whole list back. Records is the shared
 * loader; List, Record and RecordsToChange build on it, and each change ends in WriteTable, which
 * writes to the store and marks the workbench changed. Tell and Refuse show a failure once through
 * the prompts and mark it shown, so it can be passed up without being told again.
 */
#include "app/attachment_editor.h"

#include <algorithm>
#include <system_error>

#include "app/catalogue_editor.h"
#include "app/messages.h"
#include "base/gbk.h"
#include "import/store_document.h"

namespace mz {
namespace {

namespace fs = std::filesystem;

// Adds up the stored lengths of the records already attached, so the import plan counts them
// against the per-entry total.
uint64_t StoredTotal(std::span<const AttachmentRecord> records) {
  uint64_t total = 0;
  for (const AttachmentRecord& record : records) {
    total += record.stored_length();
  }
  return total;
}

}  // namespace

std::string DamagedAttachmentTableMessage(size_t index, uint32_t count) {
  return "第" + std::to_string(index) + "附件索引出错,附件数：" + std::to_string(count);
}

fs::path AttachmentEditor::StorePath() const {
  return workbench_.working_folder().StorePath(Store::kAttachment);
}

// An Ok or already-shown status passes through untouched, so a failure handed up through several
// methods is told only once.
Status AttachmentEditor::Tell(const Status& status) {
  if (status.ok() || status.shown()) {
    return status;
  }
  workbench_.prompts().Tell(status.message());
  return status.Shown();
}

Status AttachmentEditor::Refuse(std::string_view message) {
  return Tell(Status::Refused(std::string(message)));
}

// The node is checked first because catalogue.record needs a node the catalogue contains.
// tell_damage only chooses whether a damaged table is reported; its count is zeroed only in a
// writable book.
Result<std::vector<AttachmentRecord>> AttachmentEditor::Records(NodeHandle node, bool tell_damage) {
  Catalogue& catalogue = workbench_.catalogue();
  if (!node.valid() || !catalogue.Contains(node)) {
    return Refuse(kNoSuchEntryMessage);
  }
  const EntryRecord& record = catalogue.record(node);
  Result<AttachmentTable> table = LoadAttachmentTable(record, workbench_.data_sources());
  if (!table.ok()) {
    return Tell(table.status());
  }
  if (table->damaged) {
    // The count is read before it may be zeroed, so an entry recording 5 attachments is reported
    // with 5.
    const uint32_t count = record.attachment_count();
    if (!workbench_.read_only()) {
      catalogue.mutable_record(node).set_attachment_count(0);
    }
    if (tell_damage) {
      // An entry the catalogue cannot index is reported as index 0.
      const size_t index = catalogue.IndexOf(node).value_or(0);
      workbench_.prompts().Tell(DamagedAttachmentTableMessage(index, count));
    }
  }
  return std::move(table->records);
}

Result<std::vector<AttachmentItem>> AttachmentEditor::List(NodeHandle node) {
  Result<std::vector<AttachmentRecord>> records = Records(node, true);
  if (!records.ok()) {
    return records.status();
  }
  std::vector<AttachmentItem> items;
  for (const AttachmentRecord& record : *records) {
    AttachmentItem item;
    item.number = items.size() + 1;
    item.display_name = gbk::ToUtf8Lossy(AttachmentDisplayName(record.name()));
    item.size_kib = record.size_kib();
    item.kind = AttachmentKind(record.name());
    item.record = record;
    items.push_back(std::move(item));
  }
  return items;
}

Result<AttachmentRecord> AttachmentEditor::Record(NodeHandle node, size_t number) {
  Result<std::vector<AttachmentRecord>> records = Records(node, true);
  if (!records.ok()) {
    return records.status();
  }
  // number is 1-based: with 3 records, 1 to 3 pass and 0 or 4 are refused before number - 1
  // indexes the list.
  if (number == 0 || number > records->size()) {
    return Refuse(kNoSuchAttachmentMessage);
  }
  return (*records)[number - 1];
}

// Writes into a copy of the entry record and copies it back only on success, so a failed write
// leaves the record and the changed mark alone.
Status AttachmentEditor::WriteTable(NodeHandle node, std::span<const AttachmentRecord> records) {
  EntryRecord& entry = workbench_.catalogue().mutable_record(node);
  EntryRecord changed = entry;
  if (Status status = WriteAttachmentTable(records, StorePath(), &changed); !status.ok()) {
    return Tell(status);
  }
  entry = changed;
  workbench_.MarkChanged();
  return Status::Ok();
}

AttachmentImport AttachmentEditor::Import(NodeHandle node, std::vector<fs::path> files) {
  AttachmentImport result;
  if (workbench_.catalogue().visible_count() == 0) {
    result.status = Refuse(kAddEntryBeforeAttachingMessage);
    return result;
  }
  if (Status editable = CheckEditable(workbench_); !editable.ok()) {
    result.status = Tell(editable);
    return result;
  }
  Result<std::vector<AttachmentRecord>> records = Records(node, true);
  if (!records.ok()) {
    result.status = records.status();
    return result;
  }
  // Sorted before sizes are read, so the sizes, the plan's steps and the stored order all follow
  // path order, and step i refers to files[i].
  std::sort(files.begin(), files.end());
  std::vector<uint64_t> sizes;
  for (const fs::path& file : files) {
    std::error_code error;
    const uint64_t size = fs::file_size(file, error);
    if (error) {
      result.status = Tell(Status::IoError(file.string() + ": " + error.message()));
      return result;
    }
    sizes.push_back(size);
  }
  const AttachmentLimits& limits = AttachmentLimitsFor(workbench_.blocks().header.big_file_mode());
  const ImportPlan plan = PlanAttachmentImport(limits, static_cast<uint32_t>(records->size()),
                                               StoredTotal(*records), sizes);
  // A storage failure stops the loop; records stored before it are kept.
  for (size_t i = 0; i < plan.steps.size() && result.status.ok(); ++i) {
    if (plan.steps[i] != ImportStep::kStore) {
      continue;
    }
    Result<StoredAttachment> stored = StoreAttachmentFile(
        files[i], GbkFromUtf8Lossy(files[i].filename().string()), StorePath(), random_);
    if (!stored.ok()) {
      result.status = Tell(stored.status());
      break;
    }
    if (stored->notice) {
      workbench_.prompts().Tell(*stored->notice);
    }
    records->push_back(stored->record);
    ++result.stored;
  }
  result.too_large = plan.too_large;
  result.stopped_at_limit = plan.stopped_at_limit;
  // The table is written whenever anything was stored, even after a storage failure, so earlier
  // files stay attached; a write failure is returned only if no storage failure was already set.
  if (result.stored > 0) {
    if (Status written = WriteTable(node, *records); !written.ok() && result.status.ok()) {
      result.status = written;
    }
  }
  if (plan.too_large > 0) {
    workbench_.prompts().Tell(TooLargeAttachmentsMessage(plan.too_large, limits));
  }
  if (plan.stopped_at_limit) {
    workbench_.prompts().Tell(limits.message);
  }
  return result;
}

Result<std::vector<AttachmentRecord>> AttachmentEditor::RecordsToChange(NodeHandle node,
                                                                        size_t number) {
  // A non-editable book is refused before the records are loaded; the number check lets Delete and
  // Replace index number - 1 directly.
  if (Status editable = CheckEditable(workbench_); !editable.ok()) {
    return Tell(editable);
  }
  Result<std::vector<AttachmentRecord>> records = Records(node, true);
  if (!records.ok()) {
    return records.status();
  }
  if (number == 0 || number > records->size()) {
    return Refuse(kNoSuchAttachmentMessage);
  }
  return records;
}

Status AttachmentEditor::Delete(NodeHandle node, size_t number) {
  Result<std::vector<AttachmentRecord>> records = RecordsToChange(node, number);
  if (!records.ok()) {
    return records.status();
  }
  // The question comes only after the number is known to be valid.
  const MessageAnswer answer = workbench_.prompts().Ask(Message{
      std::string(kDeleteAttachmentQuestion), {}, MessageButtons::kYesNo, MessageIcon::kQuestion});
  if (answer != MessageAnswer::kYes) {
    return Status::Cancelled();
  }
  records->erase(records->begin() + static_cast<std::ptrdiff_t>(number - 1));
  return WriteTable(node, *records);
}

// Does not load the table, so a damaged or unreadable one does not stop it; the node is checked
// here instead, and an empty list is written.
Status AttachmentEditor::Clear(NodeHandle node) {
  if (Status editable = CheckEditable(workbench_); !editable.ok()) {
    return Tell(editable);
  }
  Catalogue& catalogue = workbench_.catalogue();
  if (!node.valid() || !catalogue.Contains(node)) {
    return Refuse(kNoSuchEntryMessage);
  }
  const MessageAnswer answer = workbench_.prompts().Ask(Message{
      std::string(kClearAttachmentsQuestion), {}, MessageButtons::kYesNo, MessageIcon::kQuestion});
  if (answer != MessageAnswer::kYes) {
    return Status::Cancelled();
  }
  return WriteTable(node, {});
}

Status AttachmentEditor::Replace(NodeHandle node, size_t number, const fs::path& file) {
  Result<std::vector<AttachmentRecord>> records = RecordsToChange(node, number);
  if (!records.ok()) {
    return records.status();
  }
  AttachmentRecord& old = (*records)[number - 1];
  Result<StoredAttachment> stored = StoreAttachmentFile(file, old.name(), StorePath(), random_);
  if (!stored.ok()) {
    return Tell(stored.status());
  }
  // The stored name was shortened already; keep it as it is.
  stored->record.set_name(old.name());
  // Assigned in place, so the attachment keeps its position and hence its number.
  old = stored->record;
  return WriteTable(node, *records);
}

Status AttachmentEditor::SaveAs(NodeHandle node, size_t number, const fs::path& target) {
  Result<AttachmentRecord> record = Record(node, number);
  if (!record.ok()) {
    return record.status();
  }
  return Tell(ExtractAttachment(*record, workbench_.data_sources(), target));
}

Result<fs::path> AttachmentEditor::ExtractInto(NodeHandle node, size_t number,
                                               const fs::path& folder) {
  Result<AttachmentRecord> record = Record(node, number);
  if (!record.ok()) {
    return record.status();
  }
  // The target is worked out from the stored name before anything is written, so a refused name
  // writes nothing.
  Result<fs::path> target = AttachmentTarget(folder, record->name());
  if (!target.ok()) {
    return Tell(target.status());
  }
  if (Status status = ExtractAttachment(*record, workbench_.data_sources(), *target);
      !status.ok()) {
    return Tell(status);
  }
  return *target;
}

}  // namespace mz
