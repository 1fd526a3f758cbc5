// The "搜索" tab: the keyword box, the choice of what to search (entry names, contents,
// summaries), the tick boxes, and the three result views (a list with path, a single
// list, a tree of the matches with their ancestors). The search itself runs in the
// core (app/book_search.h); the pane shows what it found and says which entry the
// user chose.
#pragma once

#include <QWidget>
#include <functional>
#include <vector>

#include "app/book_search.h"
#include "platform/prompts.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QStackedWidget;
class QTreeWidget;

namespace mz::gui {

// The result views, in the order of the view box.
enum class ResultView { kListWithPath = 0, kSingleList = 1, kTree = 2 };

class SearchPane : public QWidget {
  Q_OBJECT

 public:
  // `selected` answers the entry selected in the catalogue (for "the current entry and
  // its descendants").
  SearchPane(QWidget* parent, Workbench& workbench, Prompts& prompts,
             std::function<NodeHandle()> selected);

  // Runs the search with what the controls hold, as the "搜索" button does.
  void Search();
  void SetKeyword(const QString& keyword);
  void SetField(SearchField field);
  void SetView(ResultView view);
  void SetPinyin(bool on);
  // The entry indices of the last search's results, in catalogue order.
  const std::vector<size_t>& results() const { return results_; }
  QListWidget* single_list() { return single_list_; }
  QTreeWidget* path_list() { return path_list_; }
  QTreeWidget* result_tree() { return result_tree_; }
  // Chooses the n-th result of the view in front, as a click does.
  void ChooseResult(size_t n);

 signals:
  // The user chose the result for entry `index`; `term` is the first term of the
  // keyword, to be marked in the entry's document.
  void EntryChosen(size_t index, const QString& term);

 private:
  void BuildControls();
  void Fill(const SearchOutcome& outcome);
  void FillTree(const SearchOutcome& outcome);
  void Choose(size_t index);

  Workbench& workbench_;
  Prompts& prompts_;
  std::function<NodeHandle()> selected_;
  std::vector<size_t> results_;
  QString first_term_;

  QLineEdit* keyword_ = nullptr;
  QButtonGroup* fields_ = nullptr;
  QCheckBox* pinyin_ = nullptr;
  QCheckBox* first_only_ = nullptr;
  QCheckBox* branch_only_ = nullptr;
  QComboBox* view_ = nullptr;
  QLabel* status_ = nullptr;
  QStackedWidget* views_ = nullptr;
  QTreeWidget* path_list_ = nullptr;
  QListWidget* single_list_ = nullptr;
  QTreeWidget* result_tree_ = nullptr;
};

}  // namespace mz::gui
