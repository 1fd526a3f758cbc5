/*
 * Shows a dialog asking for an annotation's name and content; after the dialog is accepted, the
 * caller reads them back through name() and content().
 */
#include "annotation_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "dialog_frame.h"

namespace mz::gui {

namespace {
constexpr int kLongestPresetName = 50;
}  // namespace

AnnotationDialog::AnnotationDialog(QWidget* parent, const QString& selection)
    : QDialog(parent), name_(new QLineEdit(this)), content_(new QPlainTextEdit(this)) {
  setWindowTitle(QStringLiteral("添加注释"));
  // A longer selection leaves the name field empty rather than cut short; the length is counted in
  // QString UTF-16 units.
  if (selection.size() <= kLongestPresetName) {
    name_->setText(selection);
  }
  auto* form = new QFormLayout(this);
  form->addRow(QStringLiteral("注释名"), name_);
  form->addRow(QStringLiteral("内 容"), content_);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(QStringLiteral("添加"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  form->addRow(buttons);
  UsePlainFrame(*this, DialogSize::kResizable);
}

QString AnnotationDialog::name() const {
  // The name is trimmed, so a name of spaces alone reads as empty; the content is returned as
  // typed.
  return name_->text().trimmed();
}

QString AnnotationDialog::content() const {
  return content_->toPlainText();
}

}  // namespace mz::gui
