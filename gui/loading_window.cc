/*
 * Builds a fixed-size, frameless, always-on-top tool window with a green background and a lowered
 * panel holding white, bold, centred text, placed in the middle of the primary screen. Paints are
 * forced with repaint because the caller keeps the event loop busy while the window is shown.
 */
#include "loading_window.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace mz::gui {

LoadingWindow::LoadingWindow(const QString& text, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool) {
  setObjectName(QStringLiteral("loading-window"));
  setFixedSize(434, 88);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, QColor(0, 128, 0));
  setPalette(colours);
  // Without filling its background, the window would not paint the palette's green.
  setAutoFillBackground(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  auto* panel = new QFrame(this);
  panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panel->setLineWidth(2);
  auto* inside = new QVBoxLayout(panel);
  label_ = new QLabel(text, panel);
  label_->setAlignment(Qt::AlignCenter);
  label_->setWordWrap(true);
  QFont bold = label_->font();
  bold.setBold(true);
  label_->setFont(bold);
  QPalette text_colours = label_->palette();
  text_colours.setColor(QPalette::WindowText, Qt::white);
  label_->setPalette(text_colours);
  inside->addWidget(label_);
  layout->addWidget(panel);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // The fixed size is set earlier so that rect() is final: on a 1920 x 1080 screen the centres
    // are (959, 539) and (216, 43), which puts the top-left corner at (743, 496).
    move(screen->geometry().center() - rect().center());
  }
}

void LoadingWindow::SetText(const QString& text) {
  label_->setText(text);
  // A hidden window is not painted here; ShowNow paints the new text when it shows the window.
  if (isVisible()) {
    repaint();
  }
}

QString LoadingWindow::text() const {
  return label_->text();
}

void LoadingWindow::ShowNow() {
  show();
  raise();
  repaint();
}

}  // namespace mz::gui
