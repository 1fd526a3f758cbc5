// The index tab: every entry that holds a document, sorted by name, with a field that
// jumps to the first name starting with the longest possible prefix of what is typed
// (by the name, or with the check box ticked by its pinyin initials). Enter in the
// field or a click on a name opens that entry.
#pragma once

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QWidget>
#include <vector>

#include "app/index_list.h"
#include "catalogue/catalogue.h"

namespace mz::gui {

class IndexTab : public QWidget {
  Q_OBJECT

 public:
  IndexTab(QWidget* parent, const Catalogue& catalogue);

  // Builds the list anew from the catalogue (when the tab is shown) and looks up the
  // typed text again.
  void Rebuild();
  // Empties the list, for a book whose index is not on show: Rebuild fills it when the
  // tab is shown, so opening a large book does not sort every name first.
  void Clear();
  // Looks up the field's text in the list and selects what it leads to.
  void LookUp();

  QLineEdit* field() { return field_; }
  QCheckBox* pinyin_box() { return pinyin_; }
  QListWidget* list() { return list_; }

 signals:
  // The reader chose the entry at this index.
  void EntryChosen(size_t index);

 private:
  void OpenSelected();

  const Catalogue& catalogue_;
  std::vector<IndexListItem> items_;
  QLineEdit* field_;
  QCheckBox* pinyin_;
  QListWidget* list_;
};

}  // namespace mz::gui
