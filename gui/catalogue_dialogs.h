// Small windows of the catalogue commands: the batch-rename panel ("批量修改目录名")
// and the jump box ("目录跳转"). They pass what was typed to CatalogueEditor and tell
// the user when the command was refused.
#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <functional>

#include "app/catalogue_editor.h"
#include "app/workbench.h"
#include "platform/prompts.h"

namespace mz::gui {

// Tells the user why a command failed, unless it was told already (shown()); nothing
// for a success.
void TellFailure(Prompts& prompts, const Status& status);

// "批量修改目录名": the marked entries, in catalogue order, become the prefix followed
// by a number from the start number on, written with at least the given digits.
class BatchRenameDialog : public QDialog {
  Q_OBJECT

 public:
  BatchRenameDialog(QWidget* parent, Workbench& workbench, Prompts& prompts);

  // Shows the panel until it is closed; true when it renamed entries.
  static bool Run(QWidget* parent, Workbench& workbench, Prompts& prompts);

  // "确定": renames the marked entries. A number box that holds no number counts as
  // 1 and shows "1" afterwards. True when entries were renamed.
  bool Apply();
  // Whether any Apply renamed entries since the panel was made.
  bool changed() const { return changed_; }

  QLineEdit* prefix_box() { return prefix_; }
  QLineEdit* start_box() { return start_; }
  QLineEdit* digits_box() { return digits_; }
  QPushButton* ok_button() { return ok_; }
  QPushButton* close_button() { return close_; }

 private:
  Workbench& workbench_;
  Prompts& prompts_;
  CatalogueEditor editor_;
  QLineEdit* prefix_;
  QLineEdit* start_;
  QLineEdit* digits_;
  QPushButton* ok_;
  QPushButton* close_;
  bool changed_ = false;
};

// "目录跳转": a box at the top of the tab area; Enter or "跳转" makes the entry of the
// typed 1-based number current, "关闭" hides the box.
class JumpPanel : public QWidget {
  Q_OBJECT

 public:
  JumpPanel(QWidget* parent, Workbench& workbench, Prompts& prompts);

  // Jumps to the typed number; true when another entry became current. A text that
  // is not a number, or a number above the entry count, changes nothing.
  bool Jump();
  // Asked before a jump leaves the shown entry (the window stores or drops an edited
  // document there); false keeps the current entry. None: jumps without asking.
  void SetLeaveCheck(std::function<bool()> may_leave) { may_leave_ = std::move(may_leave); }

  QLineEdit* number_box() { return number_; }
  QPushButton* jump_button() { return jump_; }
  QPushButton* close_button() { return close_; }

 signals:
  // Another entry is current: the window selects and shows it.
  void Jumped();
  void Closed();

 private:
  Workbench& workbench_;
  Prompts& prompts_;
  CatalogueEditor editor_;
  std::function<bool()> may_leave_;
  QLineEdit* number_;
  QPushButton* jump_;
  QPushButton* close_;
};

}  // namespace mz::gui
