/*
 * A search bar tied to one web view. Enter, "下一个" and "上一个" all go through Find, which asks the
 * view's page to search. The status label changes only when the page answers through
 * findTextFinished. The bar starts hidden; Open shows it.
 */
#include "find_bar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QWebEngineFindTextResult>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace mz::gui {

FindBar::FindBar(QWidget* parent, QWebEngineView* view)
    : QWidget(parent), view_(view), field_(new QLineEdit(this)), status_(new QLabel(this)) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(4, 2, 4, 2);
  layout->addWidget(new QLabel(QStringLiteral("查找："), this));
  layout->addWidget(field_, 1);
  auto* next = new QToolButton(this);
  next->setText(QStringLiteral("下一个"));
  auto* previous = new QToolButton(this);
  previous->setText(QStringLiteral("上一个"));
  auto* close = new QToolButton(this);
  close->setText(QStringLiteral("关闭"));
  layout->addWidget(next);
  layout->addWidget(previous);
  layout->addWidget(status_);
  layout->addWidget(close);
  connect(field_, &QLineEdit::returnPressed, this, [this] { Find(field_->text()); });
  connect(next, &QToolButton::clicked, this, [this] { Find(field_->text()); });
  connect(previous, &QToolButton::clicked, this, [this] { Find(field_->text(), true); });
  connect(close, &QToolButton::clicked, this, &QWidget::hide);
  // The page answers every search, the bar's and the keyword highlight after a jump.
  connect(view_->page(), &QWebEnginePage::findTextFinished, this,
          [this](const QWebEngineFindTextResult& result) {
            // The page also answers searches the bar did not start, so "找不到" appears only while
            // the bar is visible and its field is non-empty.
            const bool none = result.numberOfMatches() == 0;
            status_->setText(isVisible() && none && !field_->text().isEmpty()
                                 ? QStringLiteral("找不到")
                                 : QString());
          });
  hide();
}

void FindBar::Open() {
  show();
  field_->setFocus();
  field_->selectAll();
}

void FindBar::Find(const QString& text, bool backward) {
  // Cleared first so an old "找不到" does not stay up during the new search. An empty text stops here
  // without asking the page, which leaves any earlier highlight in place.
  status_->clear();
  if (text.isEmpty()) {
    return;
  }
  const QWebEnginePage::FindFlags flags =
      backward ? QWebEnginePage::FindBackward : QWebEnginePage::FindFlags();
  view_->page()->findText(text, flags);
}

QString FindBar::status_text() const {
  return status_->text();
}

void FindBar::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    // Searching for an empty string clears the page's match highlight before the bar hides.
    view_->page()->findText(QString());
    hide();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace mz::gui
