/*
 * Drives find and replace on a QTextEdit through its cursor and document. FindNext searches from
 * the caret and selects the match. ReplaceOne replaces the selection only when it equals the
 * search text, then finds on. ReplaceAll walks the whole document from its start. The constructor
 * moves the caret to the start, so the first FindNext begins at the top. Empty search text makes
 * every operation do nothing.
 */
#include "replace_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>

#include "dialog_frame.h"

namespace mz::gui {

ReplaceDialog::ReplaceDialog(QWidget* parent, QTextEdit* editor)
    : QDialog(parent), editor_(editor) {
  setWindowTitle(QStringLiteral("替换"));
  UsePlainFrame(*this, DialogSize::kFitsContents);
  auto* form = new QFormLayout(this);
  find_ = new QLineEdit(this);
  replace_ = new QLineEdit(this);
  status_ = new QLabel(this);
  form->addRow(QStringLiteral("查找内容:"), find_);
  form->addRow(QStringLiteral("替换为:"), replace_);
  form->addRow(status_);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* next =
      buttons->addButton(QStringLiteral("查找下一个"), QDialogButtonBox::ActionRole);
  QPushButton* one = buttons->addButton(QStringLiteral("替换"), QDialogButtonBox::ActionRole);
  QPushButton* all = buttons->addButton(QStringLiteral("全部替换"), QDialogButtonBox::ActionRole);
  buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
  next->setDefault(true);
  connect(next, &QPushButton::clicked, this, [this] { FindNext(); });
  connect(one, &QPushButton::clicked, this, [this] { ReplaceOne(); });
  connect(all, &QPushButton::clicked, this,
          [this] { status_->setText(QStringLiteral("已替换 %1 处").arg(ReplaceAll())); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  form->addRow(buttons);
  // Replacing starts at the beginning of the document.
  QTextCursor start = editor_->textCursor();
  start.movePosition(QTextCursor::Start);
  editor_->setTextCursor(start);
}

bool ReplaceDialog::SelectionMatches() const {
  const QString wanted = find_->text();
  // The selection is compared ignoring case, as document find does without flags, so a match
  // FindNext selected still counts when its case differs.
  return !wanted.isEmpty() &&
         editor_->textCursor().selectedText().compare(wanted, Qt::CaseInsensitive) == 0;
}

bool ReplaceDialog::FindNext() {
  if (find_->text().isEmpty()) {
    return false;
  }
  // A search from a cursor with a selection begins after that selection, so the match just
  // selected or replaced is not found again.
  const QTextCursor found = editor_->document()->find(find_->text(), editor_->textCursor());
  if (found.isNull()) {
    status_->setText(QStringLiteral("查找结束"));
    return false;
  }
  editor_->setTextCursor(found);
  status_->clear();
  return true;
}

bool ReplaceDialog::ReplaceOne() {
  if (editor_->isReadOnly()) {
    return false;
  }
  if (SelectionMatches()) {
    editor_->textCursor().insertText(replace_->text());
  }
  return FindNext();
}

int ReplaceDialog::ReplaceAll() {
  if (editor_->isReadOnly() || find_->text().isEmpty()) {
    return 0;
  }
  QTextDocument* document = editor_->document();
  QTextCursor edit(document);
  // The edit block opened on this separate cursor groups the replacements made through found until
  // endEditBlock.
  edit.beginEditBlock();
  int count = 0;
  QTextCursor found = document->find(find_->text(), 0);
  while (!found.isNull()) {
    found.insertText(replace_->text());  // the cursor now ends after the replacement
    ++count;
    // Searching on from found, which now ends after the inserted text, keeps a replacement that
    // contains the search text from being matched again; replacing "a" with "aa" in "aa" gives
    // "aaaa" with a count of 2, not a loop.
    found = document->find(find_->text(), found);
  }
  edit.endEditBlock();
  return count;
}

}  // namespace mz::gui
