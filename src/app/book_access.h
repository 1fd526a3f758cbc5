// Who may open, edit and read what: the rules of the book passwords, the reading
// password with its free-reading count, the entry passwords and the upgrade password.
//
// BookAccess asks through the Prompts interface and keeps what has been unlocked while
// the book is open. What it unlocks is held here, never in the header: giving the
// reading password makes every entry readable, but the header's free-reading count is
// left as it is, so a later save writes the stored count unchanged. Passwords control
// access in the program only; the book's contents are not enciphered with them.
//
// Passwords in the core are GBK byte strings; the prompt's UTF-8 answer is converted
// here. Every message shown is UTF-8.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/messages.h"
#include "base/random.h"
#include "base/status.h"
#include "catalogue/catalogue.h"
#include "platform/prompts.h"
#include "storage/book_format.h"
#include "storage/book_header.h"
#include "storage/book_settings_record.h"
#include "storage/password_block.h"

namespace mz {

enum class BookPassword { kOpen, kEdit, kReading };

// The header block of `which`.
std::span<const uint8_t> BookPasswordBlock(const BookHeader& header, BookPassword which);
std::span<uint8_t> MutableBookPasswordBlock(BookHeader& header, BookPassword which);

// The free-reading count while the reading password has been given.
inline constexpr uint32_t kAllEntriesReadable = 99999;

// How often the desktop program asks for the open password before it gives up.
inline constexpr int kOpenPasswordTries = 3;

// The note in a prompt asked again after a wrong answer, with the tries left.
std::string RetryNote(int tries_left);

// The open-password check before a book is loaded: with an open password the prompt
// (captioned title + "-" + the open-password word, showing the opening notice as plain
// text) must be answered with it. A wrong answer is asked again, with RetryNote in the
// request, until `tries` answers were wrong; only then kWrongPasswordMessage is shown and
// the check refuses (IsRefused()). Cancelling any prompt cancels the check (IsCancelled(),
// told to nobody). A book with a damaged password block is refused (IsDamaged()). Every
// refusal is shown and returned marked shown(); a book without passwords passes silently.
// REQUIRES: tries >= 1.
Status CheckOpenPassword(Prompts& prompts, const BookHeader& header, std::string_view notice_rtf,
                         std::string_view title, const PasswordHashing& hashing = {},
                         int tries = 1);

class BookAccess {
 public:
  explicit BookAccess(Prompts& prompts) : prompts_(prompts) {}

  // Tests use a low PBKDF2 count.
  void set_hashing(const PasswordHashing& hashing) { hashing_ = hashing; }
  const PasswordHashing& hashing() const { return hashing_; }
  // The file of remembered reading passwords (mode 0600, in the settings folder);
  // empty: nothing is remembered.
  void set_remembered_file(std::filesystem::path file) { remembered_file_ = std::move(file); }
  // The words after "-" in the prompt captions: reading, entry and open password (the
  // language file may replace them).
  void set_prompt_words(const std::array<std::string, 3>& words) { words_ = words; }

  // Forgets everything unlocked: a new or another book.
  void Reset() { reading_unlocked_ = false; }

  // See the free function, with kOpenPasswordTries tries; `title` is the caption prefix.
  Status CheckOpenPassword(const BookHeader& header, std::string_view notice_rtf,
                           std::string_view title) const;

  // The edit password, asked when it is set; Ok when there is none or it was given.
  Status CheckEditPassword(const BookHeader& header, std::string_view title) const;

  // --- The reading password (read-only and browse mode only) ---

  bool reading_unlocked() const { return reading_unlocked_; }
  // The count that applies now: kAllEntriesReadable once the password was given.
  uint32_t FreeReadingCount(const BookHeader& header) const;
  // Whether entry `index` with `record` needs the reading password now.
  bool NeedsReadingPassword(const BookHeader& header, OpeningMode mode, size_t index,
                            const EntryRecord& record) const;
  // Unlocks reading: by a remembered verifier of this book's reading password, else by
  // the prompt ("保存密码" offered unless the book forbids remembering). A wrong
  // password shows kWrongPasswordMessage.
  Status UnlockReading(const BookHeader& header, std::string_view title);

  // --- Entry passwords ---

  // The entry whose password guards `node`: the node itself when it has one, else, when
  // its byte 245 is set, its nearest ancestor with one; an invalid handle when none.
  NodeHandle GuardOf(const Catalogue& catalogue, NodeHandle node) const;

  // Everything an entry needs before it is shown: the reading password (read-only and
  // browse mode) and its guard's entry password, each asked when needed. Ok means the
  // entry may be shown; a refusal has been shown already.
  Status MayShow(const Catalogue& catalogue, const BookHeader& header, OpeningMode mode,
                 NodeHandle node, std::string_view title);

  // The entry password panel: new and confirm must agree; when the entry has a password
  // the old one must match it. Then the entry gets the new password (empty removes it)
  // and, with `sub_entries`, every entry below it is put under it (or freed when the
  // new password is empty). A refusal changes no byte of any record. Passwords GBK.
  Status SetEntryPassword(Catalogue& catalogue, NodeHandle node, std::string_view old_password,
                          std::string_view new_password, std::string_view confirm, bool sub_entries,
                          RandomSource& random) const;

  // --- Book passwords ---

  // The change-password dialog for the open and edit password: new and confirm must
  // agree, old must be the current password, the new one at most 10 bytes. Only then is
  // the block in `header` rewritten. Passwords GBK.
  Status ChangeBookPassword(BookHeader& header, BookPassword which, std::string_view old_password,
                            std::string_view new_password, std::string_view confirm) const;
  // The reading password of the book settings: no old password is asked (the settings
  // of a protected book are reached through the edit password).
  Status SetReadingPassword(BookHeader& header, std::string_view new_password,
                            std::string_view confirm) const;

  // The upgrade password (settings record +305).
  Status SetUpgradePassword(BookSettingsRecord& settings, std::string_view password) const;
  PasswordCheck CheckUpgradePassword(const BookSettingsRecord& settings,
                                     std::string_view password) const;

 private:
  std::optional<std::string> AskPassword(const PasswordRequest& request, bool* remember) const;
  bool Remembered(std::span<const uint8_t> block) const;
  void Remember(std::span<const uint8_t> block) const;

  Prompts& prompts_;
  PasswordHashing hashing_;
  std::filesystem::path remembered_file_;
  std::array<std::string, 3> words_{"阅读密码", "目录密码", "打开图书密码"};
  bool reading_unlocked_ = false;
};

}  // namespace mz
