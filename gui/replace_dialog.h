// The replace dialog of the rich-text editor ("替换"): finds a text from the caret on and
// replaces the found text, one at a time or all at once. While it is open a search that
// finds nothing says nothing (the replace mode of the editor); the count of replacements
// is shown in the dialog.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>

namespace mz::gui {

class ReplaceDialog : public QDialog {
  Q_OBJECT

 public:
  ReplaceDialog(QWidget* parent, QTextEdit* editor);

  QLineEdit* find_text() { return find_; }
  QLineEdit* replace_text() { return replace_; }
  QLabel* status() { return status_; }

  // Selects the next match after the caret; false when there is none.
  bool FindNext();
  // Replaces the selected match (when the selection is one) and selects the next.
  bool ReplaceOne();
  // Replaces every match in the document as one undo step; returns how many.
  int ReplaceAll();

 private:
  bool SelectionMatches() const;

  QTextEdit* editor_;
  QLineEdit* find_;
  QLineEdit* replace_;
  QLabel* status_;
};

}  // namespace mz::gui
