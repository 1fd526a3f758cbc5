/*
 * Implements `mzs passwd` for the open, edit, reading and upgrade passwords. RunPasswd opens the
 * book and unlocks editing, which may ask for the open and edit passwords, and reuses those
 * answers as the old password instead of asking again. It then asks for the new password twice,
 * converts each answer to the book's GBK encoding and lets the access rules change a copy of the
 * header. That copy is written back, the workbench is marked changed and the book is saved. The
 * upgrade password takes a separate path through the book settings.
 */
#include "passwd_command.h"

#include <iostream>
#include <memory>
#include <optional>

#include "app/book_access.h"
#include "base/gbk.h"
#include "session.h"
#include "storage/password_block.h"

namespace mz::cli {
namespace {

namespace fs = std::filesystem;

// Exactly one flag may be set: the registration makes them exclude each other, and RunPasswd turns
// the case of none into a usage error.
struct PasswdOptions {
  fs::path book;
  bool open = false;
  bool edit = false;
  bool reading = false;
  bool upgrade = false;
};

// Shown as the footer of `mzs passwd --help`. The numbered list is the order in which prompts read
// lines from a piped standard input.
constexpr const char* kPasswdHelp =
    "Passwords control access in the desktop program and in mzs; they do not encipher\n"
    "the book's contents, so they keep out readers, not someone who reads the file's\n"
    "bytes with other tools.\n"
    "  --open     needed to open the book at all.\n"
    "  --edit     needed to change a book that is read-only or in browse mode (mzs asks\n"
    "             for it before any command that changes such a book, as the desktop\n"
    "             program does before switching it to editing). A book in normal mode\n"
    "             can be changed without it: the edit password protects nothing there.\n"
    "  --reading  needed, in a read-only or browse-mode book, to read the entries marked\n"
    "             for it and those beyond the free-reading count.\n"
    "  --upgrade  the upgrade password of a book to be published: upgrade files written\n"
    "             for it (mzs upgrade-file) carry it, and only those are added when the\n"
    "             published book opens. No old password is asked for it.\n"
    "Lines read from standard input when it is not a terminal, in this order:\n"
    "  1. the open password, when the book has one (for --open it is also the old one)\n"
    "  2. the edit password, when the book is read-only or in browse mode and has one\n"
    "  3. the old edit password, for --edit on a normal-mode book that has one (a\n"
    "     password given in 1 or 2 is not asked again as the old one)\n"
    "  4. the new password (an empty line removes the password)\n"
    "  5. the new password again\n"
    "Example: printf 'old\\nnew\\nnew\\n' | mzs passwd book.mzs --open\n";

// One answer in the book's encoding; nullopt (after telling why) when cancelled or
// not representable.
std::optional<std::string> AskGbk(TerminalPrompts& prompts, const std::string& title) {
  // A missing answer (no password entered) cancels the whole command.
  std::optional<PasswordAnswer> answer = prompts.AskPassword(PasswordRequest{title, {}, false});
  if (!answer) {
    std::cerr << "mzs: 已取消（没有输入密码）\n";
    return std::nullopt;
  }
  // Answers arrive as UTF-8 and are stored as GBK, so a character with no GBK form fails here
  // rather than being saved altered.
  Result<std::string> gbk = gbk::FromUtf8(answer->password);
  if (!gbk.ok()) {
    std::cerr << "mzs: 密码含有不能保存的字符\n";
    return std::nullopt;
  }
  return std::move(*gbk);
}

// Any state but kEmpty counts as having a password.
bool HasPassword(const Workbench& workbench, BookPassword which) {
  return InspectPasswordBlock(BookPasswordBlock(workbench.blocks().header, which)) !=
         PasswordBlockState::kEmpty;
}

// The upgrade password lives in the book settings, not in the header, and has no old
// password to check.
int SetUpgradePassword(Session& session) {
  // The new password is asked twice with no old one, matching the footer's note.
  Workbench& workbench = session.workbench();
  std::optional<std::string> fresh = AskGbk(session.prompts(), "升级密码 - 新密码");
  if (!fresh) {
    return kExitFailed;
  }
  std::optional<std::string> confirm = AskGbk(session.prompts(), "升级密码 - 确认新密码");
  if (!confirm) {
    return kExitFailed;
  }
  // The two answers are compared here, since SetUpgradePassword receives only one of them.
  if (*fresh != *confirm) {
    std::cerr << "mzs: 两次输入的新密码不一致\n";
    return kExitFailed;
  }
  // The rules work on a copy of the settings, so a refused change leaves the workbench's settings
  // as they were.
  BookSettingsRecord settings = workbench.blocks().settings;
  if (Status set = workbench.access().SetUpgradePassword(settings, *fresh); !set.ok()) {
    Fail(set);
    return kExitFailed;
  }
  workbench.blocks().settings = settings;
  workbench.MarkChanged();
  return session.Save() ? kExitOk : kExitFailed;
}

int RunPasswd(const PasswdOptions& options) {
  // With no flag the command stops before opening the book, so no password is asked.
  if (!options.open && !options.edit && !options.reading && !options.upgrade) {
    std::cerr << "mzs: 请指明哪个密码: --open、--edit、--reading 或 --upgrade"
                 "（用法见 mzs passwd --help）\n";
    return kExitUsage;
  }
  // With --upgrade this falls through to kReading, but the upgrade branch returns before `which`
  // is used.
  const BookPassword which = options.open   ? BookPassword::kOpen
                             : options.edit ? BookPassword::kEdit
                                            : BookPassword::kReading;
  // Open rather than OpenForChange: the edit password is dealt with by the explicit unlock below,
  // whose answer is kept.
  Session session;
  if (!session.Open(options.book)) {
    return kExitFailed;
  }
  Workbench& workbench = session.workbench();
  // Opening has just checked the open password: it is the old one of --open.
  const std::optional<std::string> open_answer = HasPassword(workbench, BookPassword::kOpen)
                                                     ? session.prompts().last_password()
                                                     : std::nullopt;
  // Unlocking a read-only or browse-mode book checks the edit password: the old one of
  // --edit.
  const bool asks_edit = workbench.read_only() && HasPassword(workbench, BookPassword::kEdit);
  // asks_edit was taken before this call, from the mode the book opened in, so the prompt the
  // unlock answers can be told apart.
  if (Status unlocked = workbench.UnlockEditing(); !unlocked.ok()) {
    Fail(options.book.string(), unlocked);
    return kExitFailed;
  }
  const std::optional<std::string> edit_answer =
      asks_edit ? session.prompts().last_password() : std::nullopt;
  if (options.upgrade) {
    return SetUpgradePassword(session);
  }
  const std::string caption = which == BookPassword::kOpen   ? "修改打开文件密码"
                              : which == BookPassword::kEdit ? "更改编辑文档密码"
                                                             : "设置阅读密码";
  // Stays empty when there is no old password to give, for example --open on a book without an
  // open password, or --reading.
  std::string old_password;
  const std::optional<std::string>& given =
      which == BookPassword::kOpen ? open_answer : edit_answer;
  // Reused answers are still UTF-8 and are converted like fresh ones. A failed conversion leaves
  // the old password empty.
  if (given) {
    Result<std::string> gbk = gbk::FromUtf8(*given);
    old_password = gbk.ok() ? *gbk : std::string();
  } else if (which == BookPassword::kEdit && HasPassword(workbench, which)) {
    std::optional<std::string> old = AskGbk(session.prompts(), caption + " - 旧密码");
    if (!old) {
      return kExitFailed;
    }
    old_password = std::move(*old);
  }
  std::optional<std::string> fresh = AskGbk(session.prompts(), caption + " - 新密码");
  if (!fresh) {
    return kExitFailed;
  }
  std::optional<std::string> confirm = AskGbk(session.prompts(), caption + " - 确认新密码");
  if (!confirm) {
    return kExitFailed;
  }
  // The access rules check and change the header; the save puts it into the file. The
  // workbench's own password command would add the dialog's "changed" notice, and mzs
  // says nothing when a change succeeds.
  BookHeader header = workbench.blocks().header;
  // The reading password has no old one to check: the rules ignore `old_password` there.
  const Status changed =
      workbench.access().ChangeBookPassword(header, which, old_password, *fresh, *confirm);
  // A refused change returns before the copied header is written back, so the book in memory is
  // untouched and nothing is saved.
  if (!changed.ok()) {
    Fail(changed);
    return kExitFailed;
  }
  workbench.blocks().header = header;
  workbench.MarkChanged();
  return session.Save() ? kExitOk : kExitFailed;
}

}  // namespace

void RegisterPasswdCommand(Subcommands& subcommands) {
  auto options = std::make_shared<PasswdOptions>();
  CLI::App* passwd = subcommands.Add(
      "passwd",
      "Set, change or clear a book password (asked on the terminal or read from standard "
      "input; an empty new password clears it)",
      [options] { return RunPasswd(*options); });
  AddBookArgument(passwd, options->book);
  CLI::Option* open = passwd->add_flag("--open", options->open, "The open password");
  CLI::Option* edit = passwd->add_flag("--edit", options->edit, "The edit password");
  CLI::Option* reading = passwd->add_flag("--reading", options->reading, "The reading password");
  CLI::Option* upgrade = passwd->add_flag("--upgrade", options->upgrade, "The upgrade password");
  // These three lines cover all six pairs of the four flags, so any two together are a parse
  // error.
  open->excludes(edit)->excludes(reading)->excludes(upgrade);
  edit->excludes(reading)->excludes(upgrade);
  reading->excludes(upgrade);
  passwd->footer(kPasswdHelp);
}

}  // namespace mz::cli
