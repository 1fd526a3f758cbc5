// The "搜索" tab: the keyword box, the choice of what to search (entry names, contents,
// summaries), the tick boxes, the ">>" options ("+" as AND, search within the last
// results), the sort box, and the three result views (a list with path, a single
// list, a tree of the matches with their ancestors). The search itself runs in the
// core (app/book_search.h); the pane shows what it found, lets a long search be
// cancelled, and says which entry the user chose.
#pragma once

#include <QWidget>
#include <functional>
#include <vector>

#include "app/book_search.h"
#include "app/search_settings.h"
#include "platform/prompts.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressDialog;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class QUrl;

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

  // Takes the search settings of the settings record: the choices offered and their
  // first state, the result view, the sort box, how "+" cuts and the web search.
  void ApplySettings(const SearchSettings& settings);
  const SearchSettings& settings() const { return settings_; }

  // Runs the search with what the controls hold, as the "搜索" button does.
  void Search();
  void SetKeyword(const QString& keyword);
  void SetField(SearchField field);
  void SetView(ResultView view);
  void SetPinyin(bool on);
  // The ">>" options: "+" as AND (else any term will do), and search within the
  // results of the last search.
  void SetAllTerms(bool on);
  void SetWithinResults(bool on);
  // The entry indices of the results listed, in catalogue order ("搜索到一项止" adds
  // its match after the results listed before).
  const std::vector<size_t>& results() const { return results_; }
  QListWidget* single_list() { return single_list_; }
  QTreeWidget* path_list() { return path_list_; }
  QTreeWidget* result_tree() { return result_tree_; }
  // Chooses the n-th result of the view in front, as a click does.
  void ChooseResult(size_t n);
  // The progress window of the search that is running (its "取消" stops the search);
  // null when none runs.
  QProgressDialog* running_search() { return progress_; }
  // The hint of the keyword box (the number of results or of marked keywords).
  QString hint() const;

 public slots:
  // The number of keywords marked in the page shown, as the keyword box's hint.
  void ShowMarkedCount(int count);

 signals:
  // The user chose the result for entry `index`; `keyword` is the keyword searched
  // (as typed), to be marked in the entry's document.
  void EntryChosen(size_t index, const QString& keyword);
  // A search found nothing and the web search is on: the web view should go here.
  void WebSearchRequested(const QUrl& address);
  // A content or summary search reports progress (percent), before it goes on.
  void SearchAdvanced(int percent);

 private:
  void BuildControls();
  QWidget* BuildOptions();
  SearchOutcome RunSearch(BookSearchRequest request);
  void Fill(const std::vector<size_t>& indices);
  void FillTree(const std::vector<size_t>& indices);
  void SortSingleList();
  void NothingFound(const std::string& keyword);
  void Choose(size_t index);

  Workbench& workbench_;
  Prompts& prompts_;
  std::function<NodeHandle()> selected_;
  SearchSettings settings_;
  std::vector<size_t> results_;
  QString keyword_searched_;

  QLineEdit* keyword_ = nullptr;
  QButtonGroup* fields_ = nullptr;
  QCheckBox* pinyin_ = nullptr;
  QCheckBox* first_only_ = nullptr;
  QCheckBox* branch_only_ = nullptr;
  QPushButton* more_ = nullptr;
  QWidget* options_ = nullptr;
  QCheckBox* all_terms_ = nullptr;
  QCheckBox* within_ = nullptr;
  QComboBox* sort_ = nullptr;
  QComboBox* view_ = nullptr;
  QLabel* status_ = nullptr;
  QStackedWidget* views_ = nullptr;
  QTreeWidget* path_list_ = nullptr;
  QListWidget* single_list_ = nullptr;
  QTreeWidget* result_tree_ = nullptr;
  QProgressDialog* progress_ = nullptr;
};

}  // namespace mz::gui
