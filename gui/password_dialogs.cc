/*
 * Builds two modal password dialogs, each with the same plain frame and a "确定"/"取消" pair, and
 * returns what was typed only when the dialog was accepted, as UTF-8. AskPasswordDialog asks for
 * one password, optionally under a notice text and a note from an earlier try, with an optional
 * remember box. AskPasswordChange asks for the old, new and confirmation passwords, plus, for an
 * entry panel, whether sub-entries take the same password. No comparison of the new and
 * confirmation fields is made here; all three are returned as typed.
 */
#include "password_dialogs.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "dialog_frame.h"
#include "qt_text.h"

namespace mz::gui {
namespace {

// Matches the "密码长度最多10位" note shown in the change dialog.
constexpr int kPasswordLength = 10;

QLineEdit* PasswordField(QWidget* parent) {
  auto* field = new QLineEdit(parent);
  field->setEchoMode(QLineEdit::Password);
  field->setMaxLength(kPasswordLength);
  return field;
}

QDialogButtonBox* OkCancel(QDialog* dialog) {
  auto* buttons = new QDialogButtonBox(dialog);
  // The custom-labelled buttons carry the accept and reject roles, so pressing them emits accepted
  // or rejected and closes the dialog.
  buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}

}  // namespace

std::optional<PasswordAnswer> AskPasswordDialog(QWidget* parent, const PasswordRequest& request) {
  QDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("passwordPrompt"));
  dialog.setWindowTitle(ToQString(request.title));
  auto* layout = new QVBoxLayout(&dialog);
  // The notice appears only when there is text for it, and its stretch of 1 gives it any extra
  // height.
  if (!request.notice.empty()) {
    auto* notice = new QTextBrowser(&dialog);
    notice->setPlainText(ToQString(request.notice));
    notice->setMinimumSize(420, 160);
    layout->addWidget(notice, 1);
  }
  if (!request.retry_note.empty()) {
    auto* note = new QLabel(ToQString(request.retry_note), &dialog);
    note->setObjectName(QStringLiteral("retryNote"));
    layout->addWidget(note);
  }
  auto* form = new QFormLayout;
  QLineEdit* password = PasswordField(&dialog);
  // Replaces the limit of 10 set by PasswordField.
  password->setMaxLength(64);  // a book's own password may be longer than a new one
  form->addRow(QStringLiteral("密码："), password);
  layout->addLayout(form);
  // Stays null when remembering is not offered, which makes the answer's remember flag false.
  QCheckBox* remember = nullptr;
  if (request.offer_remember) {
    remember = new QCheckBox(QStringLiteral("保存密码"), &dialog);
    layout->addWidget(remember);
  }
  layout->addWidget(OkCancel(&dialog));
  UsePlainFrame(dialog, DialogSize::kFitsContents);
  password->setFocus();
  // Cancelling or closing the dialog returns nothing, not even what was typed.
  if (dialog.exec() != QDialog::Accepted) {
    return std::nullopt;
  }
  return PasswordAnswer{ToUtf8(password->text()), remember != nullptr && remember->isChecked()};
}

std::optional<PasswordChange> AskPasswordChange(QWidget* parent, const QString& caption,
                                                bool entry_panel) {
  QDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("passwordChange"));
  dialog.setWindowTitle(caption);
  auto* layout = new QVBoxLayout(&dialog);
  auto* form = new QFormLayout;
  QLineEdit* old_field = PasswordField(&dialog);
  QLineEdit* new_field = PasswordField(&dialog);
  QLineEdit* confirm_field = PasswordField(&dialog);
  form->addRow(QStringLiteral("旧密码："), old_field);
  form->addRow(QStringLiteral("新密码："), new_field);
  form->addRow(QStringLiteral("确认新密码："), confirm_field);
  layout->addLayout(form);
  // Null unless the dialog is for an entry panel; the returned flag is then false.
  QCheckBox* sub_entries = nullptr;
  if (entry_panel) {
    sub_entries = new QCheckBox(QStringLiteral("子目录设置使用相同的密码"), &dialog);
    layout->addWidget(sub_entries);
  }
  for (const char* note :
       {"说明：初始密码默认为空", "请牢记设置的密码，否则不可恢复", "密码长度最多10位"}) {
    layout->addWidget(new QLabel(QString::fromUtf8(note), &dialog));
  }
  layout->addWidget(OkCancel(&dialog));
  UsePlainFrame(dialog, DialogSize::kFitsContents);
  // Enter in the confirm field presses OK.
  QObject::connect(confirm_field, &QLineEdit::returnPressed, &dialog, &QDialog::accept);
  if (dialog.exec() != QDialog::Accepted) {
    return std::nullopt;
  }
  // Empty fields are returned as empty strings; the notes say the initial password is empty.
  return PasswordChange{ToUtf8(old_field->text()), ToUtf8(new_field->text()),
                        ToUtf8(confirm_field->text()),
                        sub_entries != nullptr && sub_entries->isChecked()};
}

}  // namespace mz::gui
