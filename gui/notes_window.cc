/*
 * A non-modal notes pad: a plain-text editor above save and close buttons. Open fills the editor
 * (or keeps its text) and brings the pad forward. Save passes the UTF-8 text to the injected save
 * function and hides the pad only when that call succeeds.
 */
#include "notes_window.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "qt_text.h"

namespace mz::gui {

NotesWindow::NotesWindow(QWidget* parent, std::function<Status(const std::string&)> save)
    : QDialog(parent), save_(std::move(save)), editor_(new QPlainTextEdit(this)) {
  setObjectName(QStringLiteral("notes-window"));
  setWindowTitle(QStringLiteral("读书笔记"));
  setModal(false);
  resize(420, 360);
  auto* save_button = new QPushButton(QStringLiteral("保存"), this);
  auto* close_button = new QPushButton(QStringLiteral("关闭"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(save_button);
  buttons->addWidget(close_button);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(editor_, 1);
  layout->addLayout(buttons);
  connect(save_button, &QPushButton::clicked, this, [this] { Save(); });
  connect(close_button, &QPushButton::clicked, this, &QDialog::hide);
}

void NotesWindow::Open(const std::optional<std::string>& text) {
  if (text) {
    editor_->setPlainText(ToQString(*text));
  }
  show();
  raise();
  activateWindow();
}

bool NotesWindow::Save() {
  // The save function reports its own failure to the user, so a failed save only leaves the pad
  // open with its text intact.
  if (!save_(ToUtf8(editor_->toPlainText())).ok()) {
    return false;  // told by the one who saves
  }
  hide();
  return true;
}

}  // namespace mz::gui
