// The progress window of a long command the user may stop: a text, a bar and "取消",
// modal to the window it belongs to, so that no other command starts meanwhile. It
// appears only when the work lasts more than half a second.
#pragma once

#include <QString>
#include <cstddef>

class QProgressDialog;
class QWidget;

namespace mz::gui {

class CancellableProgress {
 public:
  CancellableProgress(QWidget* window, const QString& title, const QString& object_name);
  ~CancellableProgress();
  CancellableProgress(const CancellableProgress&) = delete;
  CancellableProgress& operator=(const CancellableProgress&) = delete;

  // Shows `text` and the share done (total 0: all), lets pending window events run
  // (the "取消" of the shown window among them) and answers whether to go on.
  bool Step(const QString& text, size_t done, size_t total);
  bool cancelled() const;
  QProgressDialog* dialog() { return dialog_; }

 private:
  QProgressDialog* dialog_;
};

}  // namespace mz::gui
