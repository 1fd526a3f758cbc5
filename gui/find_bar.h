// The find bar under a web page: a search field with next and previous; the page
// highlights the match. Escape or the close button hides it.
#pragma once

#include <QWidget>

class QLineEdit;
class QLabel;
class QWebEngineView;

namespace mz::gui {

class FindBar : public QWidget {
  Q_OBJECT

 public:
  FindBar(QWidget* parent, QWebEngineView* view);

  // Shows the bar with the focus in its field.
  void Open();
  // Finds `text` forward (or backward) from the current match.
  void Find(const QString& text, bool backward = false);
  QLineEdit* field() { return field_; }
  // "找不到" after a search that found nothing; empty otherwise.
  QString status_text() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QWebEngineView* view_;
  QLineEdit* field_;
  QLabel* status_;
};

}  // namespace mz::gui
