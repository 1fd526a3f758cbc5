// The progress panel of an import: what is being imported, a bar of the files done,
// and "取消", which stops the import after the file in hand (what was stored stays).
// While it is shown the window's working area, menus and toolbar take no input; the
// panel lets window events run after each report so that "取消" can be clicked.
#pragma once

#include <QFrame>

#include "platform/progress.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace mz::gui {

class ImportPanel final : public QFrame, public Progress {
  Q_OBJECT

 public:
  // `blocked`: the widgets that take no input while the panel is shown.
  ImportPanel(QWidget* parent, std::vector<QWidget*> blocked);

  void Report(std::string_view text) override;
  void Advance(uint64_t done, uint64_t total) override;
  void Finish() override;
  bool CancelRequested() override { return cancelled_; }

  // Files done of all (the bar), besides the byte progress of one file.
  void ShowFiles(uint64_t done, uint64_t total);

  QPushButton* cancel_button() const { return cancel_; }
  QLabel* text() const { return text_; }

 private:
  void Open();
  void LetEventsRun();

  std::vector<QWidget*> blocked_;
  QLabel* text_;
  QProgressBar* bar_;
  QPushButton* cancel_;
  bool cancelled_ = false;
};

}  // namespace mz::gui
