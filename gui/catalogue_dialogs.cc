/*
 * Builds the batch-rename and jump windows from line edits and buttons, and passes the typed text
 * to a CatalogueEditor bound to the workbench. Failures go to TellFailure, which speaks only for a
 * status that was not already shown. The rename panel reports through changed(), and the jump
 * panel through its Jumped and Closed signals.
 */
#include "catalogue_dialogs.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "base/gbk.h"
#include "catalogue/catalogue_commands.h"
#include "dialog_frame.h"
#include "qt_text.h"

namespace mz::gui {

void TellFailure(Prompts& prompts, const Status& status) {
  if (!status.ok() && !status.shown()) {
    prompts.Tell(status.message());
  }
}

// --- 批量修改目录名 ---

BatchRenameDialog::BatchRenameDialog(QWidget* parent, Workbench& workbench, Prompts& prompts)
    : QDialog(parent), workbench_(workbench), prompts_(prompts), editor_(workbench) {
  setWindowTitle(QStringLiteral("批量修改目录名"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  prefix_ = new QLineEdit(this);
  start_ = new QLineEdit(QStringLiteral("1"), this);
  digits_ = new QLineEdit(QStringLiteral("1"), this);
  form->addRow(QStringLiteral("目录名"), prefix_);
  form->addRow(QStringLiteral("起始序号"), start_);
  form->addRow(QStringLiteral("编号位数"), digits_);
  layout->addLayout(form);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  ok_ = new QPushButton(QStringLiteral("确定"), this);
  close_ = new QPushButton(QStringLiteral("关闭"), this);
  row->addWidget(ok_);
  row->addWidget(close_);
  layout->addLayout(row);
  ok_->setDefault(true);
  // "确定" closes the dialog only when Apply renamed entries, so a refused rename leaves it open for
  // another try.
  connect(ok_, &QPushButton::clicked, this, [this] {
    if (Apply()) {
      accept();
    }
  });
  connect(close_, &QPushButton::clicked, this, &QDialog::reject);
  UsePlainFrame(*this, DialogSize::kFitsContents);
}

// exec blocks until "确定" succeeds or "关闭" is pressed; the answer comes from changed_, not from
// exec's result code.
bool BatchRenameDialog::Run(QWidget* parent, Workbench& workbench, Prompts& prompts) {
  BatchRenameDialog dialog(parent, workbench, prompts);
  dialog.exec();
  return dialog.changed();
}

bool BatchRenameDialog::Apply() {
  // Read before BatchRename runs. On success it alone decides the result: without an active
  // multi-selection, a successful status still counts as no rename.
  const bool renames = workbench_.marks().multi_selection_active();
  // The prefix is turned into GBK lossily, while the two numbers are passed on as UTF-8 text.
  const Status renamed = editor_.BatchRename(gbk::FromUtf8Lossy(ToUtf8(prefix_->text())),
                                             ToUtf8(start_->text()), ToUtf8(digits_->text()));
  // Each box whose text NumberOr1 reads as 1 (for example empty or "x") is set to "1". This runs
  // before the failure check, so a refused rename still tidies the boxes.
  for (QLineEdit* box : {start_, digits_}) {
    if (NumberOr1(ToUtf8(box->text())) == 1) {
      box->setText(QStringLiteral("1"));
    }
  }
  if (!renamed.ok()) {
    TellFailure(prompts_, renamed);
    return false;
  }
  changed_ = changed_ || renames;
  return renames;
}

// --- 目录跳转 ---

JumpPanel::JumpPanel(QWidget* parent, Workbench& workbench, Prompts& prompts)
    : QWidget(parent), workbench_(workbench), prompts_(prompts), editor_(workbench) {
  setWindowTitle(QStringLiteral("目录跳转"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(2, 2, 2, 2);
  number_ = new QLineEdit(this);
  jump_ = new QPushButton(QStringLiteral("跳转"), this);
  close_ = new QPushButton(QStringLiteral("关闭"), this);
  row->addWidget(number_, 1);
  row->addWidget(jump_);
  row->addWidget(close_);
  connect(number_, &QLineEdit::returnPressed, this, [this] { Jump(); });
  connect(jump_, &QPushButton::clicked, this, [this] { Jump(); });
  connect(close_, &QPushButton::clicked, this, [this] {
    hide();
    emit Closed();
  });
  // The panel is shown inside a dialog of its own, which gets the small dialog's frame.
  if (auto* host = qobject_cast<QDialog*>(parent)) {
    UsePlainFrame(*host, DialogSize::kFitsContents);
  }
}

bool JumpPanel::Jump() {
  const NodeHandle before = workbench_.marks().current();
  // The leave check runs only when the typed number names an entry other than the current one, so
  // the user is never asked about a jump that would change nothing.
  if (EntryByNumber(workbench_.catalogue(), ToUtf8(number_->text())) == before ||
      (may_leave_ && !may_leave_())) {
    return false;
  }
  const Status jumped = editor_.Jump(ToUtf8(number_->text()));
  if (!jumped.ok()) {
    TellFailure(prompts_, jumped);
    return false;
  }
  // A successful status can still leave the same entry current (for example a number above the
  // entry count); then Jumped is not sent.
  if (workbench_.marks().current() == before) {
    return false;
  }
  emit Jumped();
  return true;
}

}  // namespace mz::gui
