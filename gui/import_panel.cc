/*
 * Shows import progress in a panel laid over the bottom of its parent window, and keeps the
 * blocked widgets disabled while the panel is up. Report and ShowFiles open the panel when it is
 * hidden. Advance only lets events run. Finish hides the panel and enables the widgets again. The
 * event processing between these calls is what lets a click on the cancel button set the flag that
 * the import reads through CancelRequested.
 */
#include "import_panel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "qt_text.h"

namespace mz::gui {

ImportPanel::ImportPanel(QWidget* parent, std::vector<QWidget*> blocked)
    : QFrame(parent), blocked_(std::move(blocked)) {
  setObjectName(QStringLiteral("ImportPanel"));
  setFrameShape(QFrame::StyledPanel);
  setAutoFillBackground(true);
  auto* layout = new QHBoxLayout(this);
  text_ = new QLabel(this);
  bar_ = new QProgressBar(this);
  // A range of 0 to 0 turns the bar into a busy indicator until ShowFiles gives it a total.
  bar_->setRange(0, 0);
  cancel_ = new QPushButton(QStringLiteral("取消"), this);
  layout->addWidget(text_, 1);
  layout->addWidget(bar_, 1);
  layout->addWidget(cancel_);
  connect(cancel_, &QPushButton::clicked, this, [this] { cancelled_ = true; });
  hide();
}

void ImportPanel::Open() {
  if (isVisible()) {
    return;
  }
  // Each opening clears the cancel flag, so one cancel stops only one import.
  cancelled_ = false;
  for (QWidget* each : blocked_) {
    each->setEnabled(false);
  }
  const QWidget* window = parentWidget();
  const int height = sizeHint().height();
  // Spans the parent's width at the panel's preferred height, flush with the parent's bottom edge.
  setGeometry(0, window->height() - height, window->width(), height);
  show();
  raise();
}

void ImportPanel::LetEventsRun() {
  // User input reaches only this panel: everything else is disabled.
  QApplication::processEvents();
}

void ImportPanel::Report(std::string_view text) {
  Open();
  text_->setText(ToQString(text));
  LetEventsRun();
}

void ImportPanel::Advance(uint64_t, uint64_t) {
  LetEventsRun();
}

void ImportPanel::ShowFiles(uint64_t done, uint64_t total) {
  Open();
  if (total == 0) {
    bar_->setRange(0, 0);
  } else {
    bar_->setRange(0, 1000);
    // The bar counts per mille of the files and stops at full: 3 of 8 done gives 3000 / 8 = 375.
    bar_->setValue(static_cast<int>(std::min(done, total) * 1000 / total));
  }
  LetEventsRun();
}

void ImportPanel::Finish() {
  hide();
  for (QWidget* each : blocked_) {
    each->setEnabled(true);
  }
}

}  // namespace mz::gui
