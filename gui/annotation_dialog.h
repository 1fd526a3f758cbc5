// The annotation panel: a name and a content for the book's annotation list.
#pragma once

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;

namespace mz::gui {

class AnnotationDialog : public QDialog {
  Q_OBJECT

 public:
  // The name is preset with `selection` when it is at most 50 characters long.
  AnnotationDialog(QWidget* parent, const QString& selection);

  QString name() const;
  QString content() const;

 private:
  QLineEdit* name_;
  QPlainTextEdit* content_;
};

}  // namespace mz::gui
