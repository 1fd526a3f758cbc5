// The password windows: the prompt (with the opening notice) and the change-password
// dialog of the open and edit passwords, and the entry password panel.
#pragma once

#include <QString>
#include <QWidget>
#include <optional>
#include <string>

#include "platform/prompts.h"

namespace mz::gui {

// The password prompt: the book's caption, the notice above the field, "保存密码" when
// offered. nullopt on Cancel.
std::optional<PasswordAnswer> AskPasswordDialog(QWidget* parent, const PasswordRequest& request);

// What the change-password dialog and the entry password panel hand back (UTF-8).
struct PasswordChange {
  std::string old_password;
  std::string new_password;
  std::string confirm;
  bool sub_entries = false;  // entry panel only: "子目录设置使用相同的密码"
};

// The dialog captioned `caption` with old, new and confirm fields (10 characters,
// hidden) and its notes; with `entry_panel` also the sub-entries box. nullopt on Cancel.
std::optional<PasswordChange> AskPasswordChange(QWidget* parent, const QString& caption,
                                                bool entry_panel);

}  // namespace mz::gui
