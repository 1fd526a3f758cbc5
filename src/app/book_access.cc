/*
 * Checks and changes the passwords guarding a book: the open, edit and reading blocks in its
 * header, per-entry blocks in catalogue records, and the upgrade field in settings. Each check
 * inspects a block, asks through Prompts, converts the answer to GBK and compares it with
 * CheckPassword; a wrong answer or bad input is told and returned Refused and shown. UnlockReading
 * sets reading_unlocked_, after which later reading checks pass. A reading password given with
 * remember ticked is stored as the block's hex text in remembered_file_, which later unlocks that
 * book without asking.
 */
#include "app/book_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "base/atomic_file.h"
#include "base/gbk.h"
#include "documents/plain_text.h"
#include "documents/rtf_reader.h"
#include "storage/book_reader.h"

namespace mz {
namespace {

namespace fs = std::filesystem;

// At most this many books' reading passwords are remembered; the oldest go first.
constexpr size_t kMaxRemembered = 200;

// Every header password block, checked in this order before any password is asked for.
const BookPassword kAllBookPasswords[] = {BookPassword::kOpen, BookPassword::kEdit,
                                          BookPassword::kReading};

// Writes two lower-case hex digits per byte, so bytes {0x0a, 0xff} give "0aff"; the remembered
// file is compared on this exact text.
std::string Hex(std::span<const uint8_t> bytes) {
  std::string text;
  char pair[3];
  for (uint8_t byte : bytes) {
    std::snprintf(pair, sizeof pair, "%02x", byte);
    text += pair;
  }
  return text;
}

// Splits on newline and drops empty lines, so "a\n\nb" gives two lines, and a missing final
// newline still yields the last line.
std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    if (!line.empty()) {
      lines.emplace_back(line);
    }
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return lines;
}

// The prompt's answer in the book's encoding; a character GBK cannot hold can be part
// of no stored password, so such an answer matches nothing.
std::optional<std::string> AsGbk(std::string_view utf8) {
  Result<std::string> gbk = gbk::FromUtf8(utf8);
  if (!gbk.ok()) {
    return std::nullopt;
  }
  return std::move(*gbk);
}

// A refusal (wrong password, passwords that differ, too long), told to the user.
Status Refuse(Prompts& prompts, std::string_view message) {
  prompts.Tell(message);
  return Status::Refused(std::string(message)).Shown();
}

// A failure from below, told to the user with its own code kept.
Status Tell(Prompts& prompts, const Status& failure) {
  prompts.Tell(failure.message());
  return failure.Shown();
}

// An answer that failed GBK conversion (nullopt) matches nothing, without CheckPassword being
// called.
bool Matches(std::span<const uint8_t> block, const std::optional<std::string>& password,
             const PasswordHashing& hashing) {
  return password && CheckPassword(block, *password, hashing) == PasswordCheck::kMatch;
}

}  // namespace

// kOpen, and any value outside the switch, falls through to the open-password block.
std::span<const uint8_t> BookPasswordBlock(const BookHeader& header, BookPassword which) {
  switch (which) {
    case BookPassword::kEdit:
      return header.edit_password_block();
    case BookPassword::kReading:
      return header.reading_password_block();
    case BookPassword::kOpen:
      break;
  }
  return header.open_password_block();
}

// Finds the same block as BookPasswordBlock and returns a writable view at the same offset and
// length in the header's mutable bytes, so both stay in step.
std::span<uint8_t> MutableBookPasswordBlock(BookHeader& header, BookPassword which) {
  const auto block = BookPasswordBlock(header, which);
  return header.mutable_bytes().subspan(block.data() - header.bytes().data(), block.size());
}

// tries_left is written into the note as a number; CheckOpenPassword passes tries - tried.
std::string RetryNote(int tries_left) {
  return "密码错误，请重新输入（还可以输入" + std::to_string(tries_left) + "次）";
}

Status CheckOpenPassword(Prompts& prompts, const BookHeader& header, std::string_view notice_rtf,
                         std::string_view title, const PasswordHashing& hashing, int tries) {
  // A damaged block could hide any password: such a book is not opened at all.
  for (BookPassword which : kAllBookPasswords) {
    if (InspectPasswordBlock(BookPasswordBlock(header, which)) == PasswordBlockState::kDamaged) {
      prompts.Tell(kBookDamagedMessage);
      return Status::Damaged(std::string(kBookDamagedMessage)).Shown();
    }
  }
  const auto block = header.open_password_block();
  // An empty open-password block needs no prompt; the damage check above still runs first.
  if (InspectPasswordBlock(block) == PasswordBlockState::kEmpty) {
    return Status::Ok();
  }
  PasswordRequest request;
  request.title = std::string(title);
  if (!notice_rtf.empty()) {
    request.notice = PlainTextOfRichTextUtf8(rich::ReadRtf(notice_rtf));
  }
  // tried counts answers: with tries 3, the first two wrong answers get retry notes of 2 and then
  // 1 left, and the third is refused.
  for (int tried = 1;; ++tried) {
    std::optional<PasswordAnswer> answer = prompts.AskPassword(request);
    // Closing the prompt cancels at once, however many tries remain.
    if (!answer) {
      return Status::Cancelled();
    }
    if (Matches(block, AsGbk(answer->password), hashing)) {
      return Status::Ok();
    }
    if (tried >= tries) {
      prompts.Tell(kWrongPasswordMessage);
      return Status::Refused(std::string(kWrongPasswordMessage)).Shown();
    }
    request.retry_note = RetryNote(tries - tried);
  }
}

Status BookAccess::CheckOpenPassword(const BookHeader& header, std::string_view notice_rtf,
                                     std::string_view title) const {
  // The title gets "-" and words_[2] appended, and the user has kOpenPasswordTries tries.
  return mz::CheckOpenPassword(prompts_, header, notice_rtf, std::string(title) + "-" + words_[2],
                               hashing_, kOpenPasswordTries);
}

std::optional<std::string> BookAccess::AskPassword(const PasswordRequest& request,
                                                   bool* remember) const {
  std::optional<PasswordAnswer> answer = prompts_.AskPassword(request);
  if (!answer) {
    return std::nullopt;
  }
  if (remember != nullptr) {
    *remember = answer->remember;
  }
  // Not GBK: matches no stored password; an impossible value keeps it from matching
  // the empty one either.
  return AsGbk(answer->password).value_or(std::string(1, '\0'));
}

Status BookAccess::CheckEditPassword(const BookHeader& header, std::string_view title) const {
  const auto block = header.edit_password_block();
  if (InspectPasswordBlock(block) == PasswordBlockState::kEmpty) {
    return Status::Ok();
  }
  PasswordRequest request;
  request.title = std::string(title);
  std::optional<std::string> password = AskPassword(request, nullptr);
  if (!password) {
    return Status::Cancelled();
  }
  if (!Matches(block, password, hashing_)) {
    return Refuse(prompts_, kWrongPasswordMessage);
  }
  return Status::Ok();
}

// Once reading is unlocked, every entry counts as free through kAllEntriesReadable; otherwise the
// header's count applies.
uint32_t BookAccess::FreeReadingCount(const BookHeader& header) const {
  return reading_unlocked_ ? kAllEntriesReadable : header.free_reading_count();
}

// No password is needed in normal mode, after unlocking, or when the book has no reading password.
// Otherwise an entry is guarded if it is marked or if its index is at or past the free count; with
// a free count of 3, index 3 onward needs it.
bool BookAccess::NeedsReadingPassword(const BookHeader& header, OpeningMode mode, size_t index,
                                      const EntryRecord& record) const {
  if (mode == OpeningMode::kNormal || reading_unlocked_ ||
      InspectPasswordBlock(header.reading_password_block()) == PasswordBlockState::kEmpty) {
    return false;
  }
  return record.reading_password_mark() || index >= header.free_reading_count();
}

Status BookAccess::UnlockReading(const BookHeader& header, std::string_view title) {
  const auto block = header.reading_password_block();
  // Also marks a book with no reading password as unlocked, so later checks return at once.
  if (InspectPasswordBlock(block) == PasswordBlockState::kEmpty || reading_unlocked_) {
    reading_unlocked_ = true;
    return Status::Ok();
  }
  if (Remembered(block)) {
    reading_unlocked_ = true;
    return Status::Ok();
  }
  PasswordRequest request;
  request.title = std::string(title) + "-" + words_[0];
  // Remembering is offered only when the header allows it and there is a file to keep it in; the
  // answer's remember flag is obeyed only when it was offered.
  request.offer_remember = header.remember_password_off() == 0 && !remembered_file_.empty();
  bool remember = false;
  std::optional<std::string> password = AskPassword(request, &remember);
  if (!password) {
    return Status::Cancelled();
  }
  if (!Matches(block, password, hashing_)) {
    return Refuse(prompts_, kWrongPasswordMessage);
  }
  reading_unlocked_ = true;
  if (remember && request.offer_remember) {
    Remember(block);
  }
  prompts_.Tell(kNowReadableMessage);
  return Status::Ok();
}

// Returns the entry itself if it has its own password, else its nearest ancestor with one, but
// only when the entry is marked as under an ancestor's password; an empty handle means no entry
// password applies.
NodeHandle BookAccess::GuardOf(const Catalogue& catalogue, NodeHandle node) const {
  if (!catalogue.Contains(node)) {
    return {};
  }
  if (EntryHasOwnPassword(catalogue.record(node))) {
    return node;
  }
  if (!EntryUnderAncestorPassword(catalogue.record(node))) {
    return {};
  }
  for (NodeHandle up = catalogue.Parent(node); up.valid(); up = catalogue.Parent(up)) {
    if (EntryHasOwnPassword(catalogue.record(up))) {
      return up;
    }
  }
  return {};
}

Status BookAccess::MayShow(const Catalogue& catalogue, const BookHeader& header, OpeningMode mode,
                           NodeHandle node, std::string_view title) {
  if (!catalogue.Contains(node)) {
    return Status::NotFound(std::string(kNoSuchEntryMessage));
  }
  const std::optional<size_t> index = catalogue.IndexOf(node);
  // An entry the catalogue cannot index skips the reading check and goes straight to the
  // entry-password check.
  if (index && NeedsReadingPassword(header, mode, *index, catalogue.record(node))) {
    if (Status unlocked = UnlockReading(header, title); !unlocked.ok()) {
      return unlocked;
    }
  }
  const NodeHandle guard = GuardOf(catalogue, node);
  if (!guard.valid()) {
    return Status::Ok();
  }
  PasswordRequest request;
  request.title = std::string(title) + "-" + words_[1];
  std::optional<std::string> password = AskPassword(request, nullptr);
  if (!password) {
    return Status::Cancelled();
  }
  // The answer is checked against the guard's block, which may be an ancestor's rather than the
  // node's own.
  if (!Matches(EntryPasswordBlock(catalogue.record(guard)), password, hashing_)) {
    return Refuse(prompts_, kWrongPasswordMessage);
  }
  return Status::Ok();
}

Status BookAccess::SetEntryPassword(Catalogue& catalogue, NodeHandle node,
                                    std::string_view old_password, std::string_view new_password,
                                    std::string_view confirm, bool sub_entries,
                                    RandomSource& random) const {
  if (!catalogue.Contains(node)) {
    return Status::NotFound(std::string(kNoSuchEntryMessage));
  }
  // Checks run in order: confirmation, length, then the old password, and the old password only
  // for an entry marked with one; a failure at any step leaves the record unchanged.
  if (new_password != confirm) {
    return Refuse(prompts_, kPasswordsDifferMessage);
  }
  if (new_password.size() > kMaxPasswordLength) {
    return Refuse(prompts_, kPasswordTooLongMessage);
  }
  const EntryRecord& current = catalogue.record(node);
  if (EntryMarkedWithPassword(current) &&
      CheckPassword(EntryPasswordBlock(current), old_password, hashing_) != PasswordCheck::kMatch) {
    return Refuse(prompts_, kWrongEntryPasswordMessage);
  }
  // The password is set on a copy and copied back only on success.
  EntryRecord changed = current;
  if (Status set = mz::SetEntryPassword(changed, new_password, random, hashing_); !set.ok()) {
    return Tell(prompts_, set);
  }
  catalogue.mutable_record(node) = changed;
  // Walks all descendants with an explicit stack, setting their under-ancestor mark on for a
  // non-empty password and off for an empty one; the node's own record is not touched here.
  if (sub_entries) {
    std::vector<NodeHandle> pending(catalogue.Children(node).begin(),
                                    catalogue.Children(node).end());
    while (!pending.empty()) {
      const NodeHandle below = pending.back();
      pending.pop_back();
      SetEntryUnderAncestorPassword(catalogue.mutable_record(below), !new_password.empty());
      pending.insert(pending.end(), catalogue.Children(below).begin(),
                     catalogue.Children(below).end());
    }
  }
  prompts_.Tell(kPasswordChangedMessage);
  return Status::Ok();
}

Status BookAccess::ChangeBookPassword(BookHeader& header, BookPassword which,
                                      std::string_view old_password, std::string_view new_password,
                                      std::string_view confirm) const {
  if (new_password != confirm) {
    return Refuse(prompts_, kPasswordsDifferMessage);
  }
  // The reading password is changed without checking an old one, so SetReadingPassword can pass an
  // empty old password; here the old password is checked before the length, unlike in
  // SetEntryPassword.
  if (which != BookPassword::kReading &&
      CheckPassword(BookPasswordBlock(header, which), old_password, hashing_) !=
          PasswordCheck::kMatch) {
    return Refuse(prompts_, kWrongOldPasswordMessage);
  }
  if (new_password.size() > kMaxPasswordLength) {
    return Refuse(prompts_, kPasswordTooLongMessage);
  }
  if (Status written =
          WritePasswordBlock(MutableBookPasswordBlock(header, which), new_password, hashing_);
      !written.ok()) {
    return Tell(prompts_, written);
  }
  return Status::Ok();
}

Status BookAccess::SetReadingPassword(BookHeader& header, std::string_view new_password,
                                      std::string_view confirm) const {
  return ChangeBookPassword(header, BookPassword::kReading, {}, new_password, confirm);
}

Status BookAccess::SetUpgradePassword(BookSettingsRecord& settings,
                                      std::string_view password) const {
  if (password.size() > kMaxPasswordLength) {
    return Refuse(prompts_, kPasswordTooLongMessage);
  }
  // A write failure comes back without being told, unlike the length refusal.
  return WritePasswordBlock(settings.mutable_upgrade_password_field(), password, hashing_);
}

PasswordCheck BookAccess::CheckUpgradePassword(const BookSettingsRecord& settings,
                                               std::string_view password) const {
  return CheckPassword(settings.upgrade_password_field(), password, hashing_);
}

// The remembered reading passwords: one line per book, the hex text of the book's
// reading-password block as it was when its password was given. The block is itself a
// salted verifier, so the file holds no password, and a block that has since been
// changed no longer matches.
bool BookAccess::Remembered(std::span<const uint8_t> block) const {
  // With no remembered file set, nothing is remembered; an unreadable or absent file counts as no
  // match.
  if (remembered_file_.empty()) {
    return false;
  }
  Result<std::optional<std::string>> text = ReadFileIfExists(remembered_file_);
  if (!text.ok() || !*text) {
    return false;
  }
  const std::string wanted = Hex(block);
  for (const std::string& line : Lines(**text)) {
    if (line == wanted) {
      return true;
    }
  }
  return false;
}

void BookAccess::Remember(std::span<const uint8_t> block) const {
  Result<std::optional<std::string>> text = ReadFileIfExists(remembered_file_);
  std::vector<std::string> lines;
  if (text.ok() && *text) {
    lines = Lines(**text);
  }
  lines.push_back(Hex(block));
  // Appends and then keeps the last kMaxRemembered lines, so with 200 already stored the oldest
  // line is dropped; a block already listed is added again.
  if (lines.size() > kMaxRemembered) {
    lines.erase(lines.begin(), lines.end() - kMaxRemembered);
  }
  std::string out;
  for (const std::string& line : lines) {
    out += line;
    out += '\n';
  }
  // The file is made 0600 before anything is written into it; the atomic replacement
  // keeps the permission bits of the file it replaces.
  std::error_code error;
  fs::create_directories(remembered_file_.parent_path(), error);
  // O_NOFOLLOW makes open fail on a symbolic link at the path, and that failure skips remembering.
  const int fd =
      ::open(remembered_file_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    return;  // remembering is a convenience; reading is unlocked all the same
  }
  // The atomic write runs only if the mode could be set to 0600 on the opened file.
  const bool own = ::fchmod(fd, 0600) == 0;
  ::close(fd);
  if (own) {
    (void)WriteFileAtomically(remembered_file_, out);
  }
}

}  // namespace mz
