// The workbench's password commands: unlocking editing, the gates before an entry is
// shown, and changing the book and entry passwords.
#include "app/messages.h"
#include "app/workbench.h"
#include "base/gbk.h"

namespace mz {

std::string Workbench::PromptTitle() const {
  const std::string title = blocks_.settings.window_title();
  if (title.empty()) {
    return book_path_.stem().string();
  }
  return gbk::ToUtf8Lossy(title);
}

Status Workbench::UnlockEditing() {
  if (!read_only()) {
    return Status::Ok();
  }
  if (Status allowed = access_.CheckEditPassword(
          blocks_.header, PromptTitle() + std::string(kEditPasswordTitleSuffix));
      !allowed.ok()) {
    return allowed;
  }
  mode_ = OpeningMode::kNormal;
  prompts_.Tell(kNowEditableMessage);
  return Status::Ok();
}

Status Workbench::MayShowEntry(NodeHandle node) {
  return access_.MayShow(catalogue_, blocks_.header, mode_, node, PromptTitle());
}

Status Workbench::ChangeBookPassword(BookPassword which, std::string_view old_password,
                                     std::string_view new_password, std::string_view confirm) {
  if (read_only()) {
    return Status::Refused(std::string(kReadOnlyCommandMessage));  // UnlockEditing comes first
  }
  BookHeader header = blocks_.header;
  if (Status changed =
          access_.ChangeBookPassword(header, which, old_password, new_password, confirm);
      !changed.ok()) {
    return changed;
  }
  blocks_.header = header;
  MarkChanged();
  // The new block reaches the book file through a whole save: the book on disk is
  // replaced atomically and never holds a half-written header.
  if (!book_path_.empty()) {
    if (Status saved = SaveTo(book_path_, WriterMode::kSave); !saved.ok()) {
      return saved;
    }
  }
  prompts_.Tell(kPasswordChangedMessage);
  return Status::Ok();
}

Status Workbench::SetEntryPassword(NodeHandle node, std::string_view old_password,
                                   std::string_view new_password, std::string_view confirm,
                                   bool sub_entries) {
  if (read_only()) {
    return Status::Refused(std::string(kReadOnlyCommandMessage));
  }
  if (Status set = access_.SetEntryPassword(catalogue_, node, old_password, new_password, confirm,
                                            sub_entries, random_);
      !set.ok()) {
    return set;
  }
  MarkChanged();
  return Status::Ok();
}

}  // namespace mz
