/*
 * Qt versions of the platform interfaces for messages, progress and file dialogs. QtPrompts builds
 * a QMessageBox with Chinese button texts and maps the button clicked to a MessageAnswer, and
 * password prompts go to AskPasswordDialog. QtProgress shows a text and a bar, disables
 * `blocked_area_` until Finish, and processes pending events without user input so the panel
 * repaints during long work. QtFileDialogs fill in a default folder and turn
 * "description|patterns" filters into Qt's filter syntax.
 */
#include "qt_platform.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QStringList>

#include "password_dialogs.h"
#include "qt_text.h"

namespace mz::gui {

// A fixed allowance is added to the caption's text width, e.g. a caption 200 px wide needs 320 px.
int CaptionWidth(const QString& caption, const QFontMetrics& metrics) {
  // The title bar's icon and close button, and the frame's margins.
  constexpr int kFrameRoom = 120;
  return metrics.horizontalAdvance(caption) + kFrameRoom;
}

namespace {

// A message box sizes itself to its text; a short text under a long caption would cut
// the caption. A spacer across the box's grid keeps it wide enough.
void KeepCaptionWhole(QMessageBox& box) {
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (grid == nullptr) {
    return;
  }
  const int width = CaptionWidth(box.windowTitle(), box.fontMetrics());
  // The spacer sits in a new row spanning all columns. With a Minimum horizontal policy it cannot
  // shrink, so the box is never narrower than the caption.
  grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                grid->rowCount(), 0, 1, grid->columnCount());
}

}  // namespace

MessageAnswer QtPrompts::Ask(const Message& message) {
  QMessageBox box(parent_);
  box.setObjectName(QStringLiteral("messageBox"));
  // An empty caption falls back to the caption supplied by `caption_`.
  box.setWindowTitle(ToQString(message.caption.empty() ? caption_() : message.caption));
  box.setText(ToQString(message.text));
  switch (message.icon) {
    case MessageIcon::kQuestion:
      box.setIcon(QMessageBox::Question);
      break;
    case MessageIcon::kWarning:
      box.setIcon(QMessageBox::Warning);
      break;
    case MessageIcon::kError:
      box.setIcon(QMessageBox::Critical);
      break;
    case MessageIcon::kInformation:
      box.setIcon(QMessageBox::Information);
      break;
    case MessageIcon::kNone:
      break;
  }
  QPushButton* ok = nullptr;
  QPushButton* yes = nullptr;
  QPushButton* no = nullptr;
  QPushButton* cancel = nullptr;
  switch (message.buttons) {
    case MessageButtons::kOk:
      ok = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
      break;
    case MessageButtons::kOkCancel:
      ok = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
      cancel = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
      break;
    case MessageButtons::kYesNo:
      yes = box.addButton(QStringLiteral("是"), QMessageBox::YesRole);
      no = box.addButton(QStringLiteral("否"), QMessageBox::NoRole);
      break;
    case MessageButtons::kYesNoCancel:
      yes = box.addButton(QStringLiteral("是"), QMessageBox::YesRole);
      no = box.addButton(QStringLiteral("否"), QMessageBox::NoRole);
      cancel = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
      break;
  }
  // Escape picks Cancel when there is one, then No, then OK. With Yes/No, Escape answers No.
  box.setEscapeButton(cancel != nullptr ? cancel : (no != nullptr ? no : ok));
  KeepCaptionWhole(box);
  box.exec();
  // clickedButton can be null when the box closes without a button. The null checks below stop a
  // null click from matching a button the box does not have.
  QAbstractButton* clicked = box.clickedButton();
  if (clicked == ok && ok != nullptr) {
    return MessageAnswer::kOk;
  }
  if (clicked == yes && yes != nullptr) {
    return MessageAnswer::kYes;
  }
  if (clicked == cancel && cancel != nullptr) {
    return MessageAnswer::kCancel;
  }
  // A box with only OK answers kOk however it is closed.
  if (message.buttons == MessageButtons::kOk) {
    return MessageAnswer::kOk;
  }
  // Example: Yes/No/Cancel closed without a button gives kCancel, Yes/No gives kNo, and a click on
  // 否 gives kNo.
  return cancel != nullptr && clicked != no ? MessageAnswer::kCancel : MessageAnswer::kNo;
}

std::optional<PasswordAnswer> QtPrompts::AskPassword(const PasswordRequest& request) {
  return AskPasswordDialog(parent_, request);
}

void QtProgress::ShowPanel() {
  // The text's visibility is the flag that shows and blocks only once for a run of reports until
  // Finish.
  if (!text_->isVisible()) {
    text_->show();
    bar_->show();
    blocked_area_->setEnabled(false);
  }
}

void QtProgress::Report(std::string_view text) {
  ShowPanel();
  text_->setText(ToQString(text));
  // Excluding user input lets the panel repaint while keeping clicks and keys away from the work
  // in progress.
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void QtProgress::Advance(uint64_t done, uint64_t total) {
  ShowPanel();
  if (total == 0) {
    // A total of 0 makes the range 0..0, which the bar shows as busy with no fraction.
    bar_->setRange(0, 0);
  } else {
    // The bar counts in thousandths, so that byte counts above int range fit.
    bar_->setRange(0, 1000);
    // Example: done 3 of total 6 gives 500 thousandths.
    bar_->setValue(static_cast<int>(done * 1000 / total));
  }
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void QtProgress::Finish() {
  text_->hide();
  bar_->hide();
  blocked_area_->setEnabled(true);
}

// Pairs of parts become "description (patterns)" joined by ";;". For example, "A|*.a;*.b|B|*.c"
// gives "A (*.a *.b);;B (*.c)". A trailing part without a pair is dropped.
QString QtNameFilter(std::string_view filter) {
  const QStringList parts = ToQString(filter).split(QLatin1Char('|'));
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    filters << parts[i] + QStringLiteral(" (") + patterns + QLatin1Char(')');
  }
  return filters.join(QStringLiteral(";;"));
}

namespace {

// Folder alone when there is no preset name, the preset alone when there is no folder, and
// otherwise the preset inside the folder.
QString StartPath(const FileDialogRequest& request) {
  if (request.preset.empty()) {
    return ToQString(request.folder);
  }
  return ToQString(request.folder.empty() ? request.preset : request.folder / request.preset);
}

}  // namespace

FileDialogRequest QtFileDialogs::WithDefaultFolder(FileDialogRequest request) const {
  std::error_code error;
  // The default folder is used only when the caller named none and it still exists as a directory.
  // The error_code form makes a failed check count as false without throwing.
  if (request.folder.empty() && !default_folder_.empty() &&
      std::filesystem::is_directory(default_folder_, error)) {
    request.folder = default_folder_;
  }
  return request;
}

std::optional<std::filesystem::path> QtFileDialogs::AskOpenPath(const FileDialogRequest& asked) {
  const FileDialogRequest request = WithDefaultFolder(asked);
  const QString path = QFileDialog::getOpenFileName(
      parent_, ToQString(request.title), StartPath(request), QtNameFilter(request.filter));
  // Cancel gives an empty string, reported as nullopt.
  if (path.isEmpty()) {
    return std::nullopt;
  }
  return ToPath(path);
}

std::optional<std::filesystem::path> QtFileDialogs::AskSavePath(const FileDialogRequest& asked) {
  const FileDialogRequest request = WithDefaultFolder(asked);
  // Replacing an existing file is the caller's question, not the dialog's.
  const QString path = QFileDialog::getSaveFileName(
      parent_, ToQString(request.title), StartPath(request), QtNameFilter(request.filter), nullptr,
      QFileDialog::DontConfirmOverwrite);
  if (path.isEmpty()) {
    return std::nullopt;
  }
  return ToPath(path);
}

}  // namespace mz::gui
