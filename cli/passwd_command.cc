#include "passwd_command.h"

#include <iostream>
#include <optional>

#include "app/book_access.h"
#include "base/gbk.h"
#include "session.h"

namespace mz::cli {
namespace {

// One answer in the book's encoding; nullopt (after telling why) when cancelled or
// not representable.
std::optional<std::string> AskGbk(TerminalPrompts& prompts, const std::string& title) {
  std::optional<PasswordAnswer> answer = prompts.AskPassword(PasswordRequest{title, {}, false});
  if (!answer) {
    std::cerr << "mzs: 已取消 (no password given)\n";
    return std::nullopt;
  }
  Result<std::string> gbk = gbk::FromUtf8(answer->password);
  if (!gbk.ok()) {
    std::cerr << "mzs: 密码含有不能保存的字符 (the password has characters a book cannot hold)\n";
    return std::nullopt;
  }
  return std::move(*gbk);
}

}  // namespace

CLI::App* AddPasswdCommand(CLI::App& app, PasswdOptions& options) {
  CLI::App* passwd = app.add_subcommand(
      "passwd",
      "Set, change or clear a book password (asked on the terminal or read from standard "
      "input; an empty new password clears it). Passwords control access in the program; "
      "they do not encrypt the book's contents");
  passwd->add_option("BOOK", options.book, "The book file")->required()->check(CLI::ExistingFile);
  auto* open = passwd->add_flag("--open", options.open, "The open password");
  auto* edit = passwd->add_flag("--edit", options.edit, "The edit password");
  auto* reading = passwd->add_flag("--reading", options.reading, "The reading password");
  open->excludes(edit)->excludes(reading);
  edit->excludes(reading);
  return passwd;
}

int RunPasswd(const PasswdOptions& options) {
  if (!options.open && !options.edit && !options.reading) {
    std::cerr << "mzs passwd: name the password: --open, --edit or --reading\n";
    return kExitUsage;
  }
  const BookPassword which = options.open   ? BookPassword::kOpen
                             : options.edit ? BookPassword::kEdit
                                            : BookPassword::kReading;
  Session session;
  if (!session.Start()) {
    return kExitFailed;
  }
  Workbench& workbench = session.workbench();
  if (Status opened = workbench.OpenBook(options.book); !opened.ok()) {
    session.Fail(opened);
    return kExitFailed;
  }
  if (Status unlocked = workbench.UnlockEditing(); !unlocked.ok()) {
    session.Fail(unlocked);
    return kExitFailed;
  }
  const std::string caption = which == BookPassword::kOpen   ? "修改打开文件密码"
                              : which == BookPassword::kEdit ? "更改编辑文档密码"
                                                             : "设置阅读密码";
  std::string old_password;
  if (which != BookPassword::kReading &&
      InspectPasswordBlock(BookPasswordBlock(workbench.blocks().header, which)) !=
          PasswordBlockState::kEmpty) {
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
  if (Status changed = workbench.ChangeBookPassword(which, old_password, *fresh, *confirm);
      !changed.ok()) {
    session.Fail(changed);
    return kExitFailed;
  }
  return kExitOk;
}

}  // namespace mz::cli
