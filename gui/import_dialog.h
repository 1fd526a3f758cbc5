// The import options panel: where imported files go (same level, children, before the
// selected entry), the file types of a folder import, links instead of stored
// documents, and link processing of web pages; its buttons start the batch import of
// documents or the folder import.
#pragma once

#include <QDialog>
#include <vector>

#include "app/import_files.h"

class QCheckBox;
class QRadioButton;

namespace mz::gui {

class ImportDialog : public QDialog {
  Q_OBJECT

 public:
  enum class Choice { kClose, kDocuments, kFolder };

  // `book_saved`: the book has a file, so that links may be relative to its folder.
  ImportDialog(QWidget* parent, bool book_saved);

  Choice choice() const { return choice_; }
  // The options as chosen (position, links, page links, type filter).
  FileImport Import() const;

  // --- for the tests ---
  QRadioButton* child_position() const { return child_; }
  QRadioButton* before_position() const { return before_; }
  QCheckBox* link_box() const { return link_; }
  QCheckBox* relative_box() const { return relative_; }
  QCheckBox* no_link_processing_box() const { return no_links_; }
  const std::vector<QCheckBox*>& type_boxes() const { return types_; }
  void Choose(Choice choice);

 private:
  bool book_saved_;
  Choice choice_ = Choice::kClose;
  QRadioButton* same_ = nullptr;
  QRadioButton* child_ = nullptr;
  QRadioButton* before_ = nullptr;
  QCheckBox* link_ = nullptr;
  QCheckBox* relative_ = nullptr;
  QCheckBox* no_links_ = nullptr;
  std::vector<QCheckBox*> types_;
};

}  // namespace mz::gui
