/*
 * Wraps a QProgressDialog that counts in percent from 0 to 100 with a "取消" button: each Step sets
 * the label and the percentage, runs pending non-input events and reports whether the user
 * cancelled, and cancelled() asks the same again later.
 */
#include "cancellable_progress.h"

#include <QCoreApplication>
#include <QProgressDialog>

namespace mz::gui {

CancellableProgress::CancellableProgress(QWidget* window, const QString& title,
                                         const QString& object_name)
    : dialog_(new QProgressDialog(QString(), QStringLiteral("取消"), 0, 100, window)) {
  dialog_->setObjectName(object_name);
  dialog_->setWindowTitle(title);
  dialog_->setWindowModality(Qt::WindowModal);
  dialog_->setMinimumDuration(500);
  // Reaching 100 neither closes nor resets the dialog, so it stays up for the next Step.
  dialog_->setAutoClose(false);
  dialog_->setAutoReset(false);
}

CancellableProgress::~CancellableProgress() {
  delete dialog_;
}

bool CancellableProgress::Step(const QString& text, size_t done, size_t total) {
  dialog_->setLabelText(text);
  // Once shown, the modal window lets pending events run in setValue; before that,
  // only what draws the window.
  dialog_->setValue(total == 0 ? 100 : static_cast<int>(100 * done / total));
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  return !dialog_->wasCanceled();
}

bool CancellableProgress::cancelled() const {
  return dialog_->wasCanceled();
}

}  // namespace mz::gui
