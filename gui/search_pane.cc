/*
 * Runs a book search from the pane's controls and lists what it finds in three views at once: a
 * numbered list with paths, a single list of names and a tree of matches with their ancestors.
 * Search turns the controls into a BookSearchRequest. RunSearch hands the request to the core,
 * under a progress window for content and summary searches. Fill rebuilds results_ and the views
 * from the entry indices found. Each result row carries its entry index under kIndexRole, so a
 * click, or ChooseResult, ends in Choose, which emits EntryChosen with the keyword as typed.
 */
#include "search_pane.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

#include "base/gbk.h"
#include "cancellable_progress.h"
#include "qt_text.h"
#include "search/search_terms.h"

namespace mz::gui {
namespace {

constexpr std::string_view kEmptyKeyword = "查找的关键词不能为空!";
constexpr std::string_view kNothingFound = "没有找到记录";
// The item data role under which every result row keeps its catalogue entry index as a qulonglong;
// a row without it (a tree ancestor with no index) ignores clicks.
constexpr int kIndexRole = Qt::UserRole + 1;
// The sort box: nothing, "降序" (reverse the list), "升序" (by name).
enum SortChoice { kNoSort = 0, kReverse = 1, kByName = 2 };

// Maps the settings' view choice onto the view box's order; any value not named, as well as
// kSingleList, falls through to the single list.
ResultView ViewOf(SearchResultView view) {
  switch (view) {
    case SearchResultView::kTree:
      return ResultView::kTree;
    case SearchResultView::kListWithPath:
      return ResultView::kListWithPath;
    case SearchResultView::kSingleList:
      break;
  }
  return ResultView::kSingleList;
}

// Rounds to the nearest percent, e.g. done 2 of total 3 gives (200 + 1) / 3 = 67%; a total of 0
// reads as finished (100%) rather than dividing by zero.
QString SearchedText(size_t done, size_t total) {
  const size_t percent = total == 0 ? 100 : (100 * done + total / 2) / total;
  return QStringLiteral("已搜索 %1%").arg(percent);
}

}  // namespace

SearchPane::SearchPane(QWidget* parent, Workbench& workbench, Prompts& prompts,
                       std::function<NodeHandle()> selected)
    : QWidget(parent), workbench_(workbench), prompts_(prompts), selected_(std::move(selected)) {
  BuildControls();
}

void SearchPane::BuildControls() {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  auto* line = new QHBoxLayout;
  keyword_ = new QLineEdit(this);
  keyword_->setObjectName(QStringLiteral("search:keyword"));
  auto* button = new QPushButton(QStringLiteral("搜索"), this);
  button->setObjectName(QStringLiteral("search:run"));
  line->addWidget(keyword_, 1);
  line->addWidget(button);
  layout->addLayout(line);
  connect(button, &QPushButton::clicked, this, [this] { Search(); });
  connect(keyword_, &QLineEdit::returnPressed, this, [this] { Search(); });

  // The group's button ids are the SearchField values, so checkedId() casts straight back to the
  // field searched.
  fields_ = new QButtonGroup(this);
  auto* choices = new QHBoxLayout;
  const std::pair<const char*, SearchField> kFields[] = {{"目录搜索", SearchField::kNames},
                                                         {"内容搜索", SearchField::kContent},
                                                         {"摘要搜索", SearchField::kSummaries}};
  for (const auto& [caption, field] : kFields) {
    auto* choice = new QRadioButton(ToQString(caption), this);
    fields_->addButton(choice, static_cast<int>(field));
    choices->addWidget(choice);
  }
  fields_->button(static_cast<int>(SearchField::kNames))->setChecked(true);
  layout->addLayout(choices);

  pinyin_ = new QCheckBox(QStringLiteral("启用汉字拼音首字母搜索"), this);
  first_only_ = new QCheckBox(QStringLiteral("搜索到一项止"), this);
  branch_only_ = new QCheckBox(QStringLiteral("搜索当前目录及子目录内容"), this);
  first_only_->setEnabled(false);  // only for content search
  // idToggled fires for the button turned off as well as the one turned on; reading checkedId()
  // each time leaves "搜索到一项止" enabled only while content search is chosen.
  connect(fields_, &QButtonGroup::idToggled, this, [this](int, bool) {
    first_only_->setEnabled(fields_->checkedId() == static_cast<int>(SearchField::kContent));
  });
  layout->addWidget(pinyin_);
  layout->addWidget(first_only_);
  layout->addWidget(branch_only_);
  auto* note = new QHBoxLayout;
  note->addWidget(new QLabel(QStringLiteral("(用+表示查找几个关键词)"), this), 1);
  more_ = new QPushButton(QStringLiteral(">>"), this);
  more_->setObjectName(QStringLiteral("search:more"));
  more_->setFixedWidth(36);
  note->addWidget(more_);
  layout->addLayout(note);
  layout->addWidget(BuildOptions());
  // Flips the options' visibility, then reads the new state to label the button: ">>" while
  // hidden, "<<" while shown.
  connect(more_, &QPushButton::clicked, this, [this] {
    options_->setVisible(options_->isHidden());
    more_->setText(options_->isHidden() ? QStringLiteral(">>") : QStringLiteral("<<"));
  });

  auto* boxes = new QHBoxLayout;
  view_ = new QComboBox(this);
  // These captions are in ResultView order (0 list with path, 1 single list, 2 tree), and the
  // stack below is filled in the same order, so the box's index selects the stacked page directly.
  view_->addItems(
      {QStringLiteral("带路径列表显示"), QStringLiteral("单列表显示"), QStringLiteral("树形显示")});
  sort_ = new QComboBox(this);
  sort_->setObjectName(QStringLiteral("search:sort"));
  sort_->addItems({QString(), QStringLiteral("降序"), QStringLiteral("升序")});
  sort_->setVisible(false);
  boxes->addWidget(view_, 1);
  boxes->addWidget(sort_);
  layout->addLayout(boxes);
  // Changing the sort box re-sorts the single list in place; only that list is sorted, the path
  // list and tree keep catalogue order.
  connect(sort_, &QComboBox::currentIndexChanged, this, [this] { SortSingleList(); });
  status_ = new QLabel(this);
  layout->addWidget(status_);

  views_ = new QStackedWidget(this);
  path_list_ = new QTreeWidget(views_);
  path_list_->setRootIsDecorated(false);
  path_list_->setHeaderLabels(
      {QStringLiteral("序号"), QStringLiteral("目录名称"), QStringLiteral("路径")});
  single_list_ = new QListWidget(views_);
  result_tree_ = new QTreeWidget(views_);
  result_tree_->setHeaderHidden(true);
  views_->addWidget(path_list_);
  views_->addWidget(single_list_);
  views_->addWidget(result_tree_);
  layout->addWidget(views_, 1);
  connect(view_, &QComboBox::currentIndexChanged, views_, &QStackedWidget::setCurrentIndex);

  // Shared by all three views: a row without an index under kIndexRole yields an invalid QVariant
  // and is ignored.
  const auto chosen = [this](QVariant index) {
    if (index.isValid()) {
      Choose(index.toULongLong());
    }
  };
  connect(path_list_, &QTreeWidget::itemClicked, this,
          [chosen](QTreeWidgetItem* item, int) { chosen(item->data(0, kIndexRole)); });
  connect(result_tree_, &QTreeWidget::itemClicked, this,
          [chosen](QTreeWidgetItem* item, int) { chosen(item->data(0, kIndexRole)); });
  connect(single_list_, &QListWidget::itemClicked, this,
          [chosen](QListWidgetItem* item) { chosen(item->data(kIndexRole)); });
}

QWidget* SearchPane::BuildOptions() {
  options_ = new QWidget(this);
  options_->setObjectName(QStringLiteral("search:options"));
  auto* layout = new QVBoxLayout(options_);
  layout->setContentsMargins(12, 0, 0, 0);
  all_terms_ = new QCheckBox(QStringLiteral("+ 表示与关系搜索"), options_);
  all_terms_->setChecked(true);
  within_ = new QCheckBox(QStringLiteral("在搜索结果中搜索"), options_);
  layout->addWidget(all_terms_);
  layout->addWidget(within_);
  options_->hide();
  return options_;
}

void SearchPane::ApplySettings(const SearchSettings& settings) {
  settings_ = settings;
  QAbstractButton* names = fields_->button(static_cast<int>(SearchField::kNames));
  QAbstractButton* content = fields_->button(static_cast<int>(SearchField::kContent));
  // With the content choice hidden, a checked content button falls back to name search, so a
  // hidden choice is never the one searched; content_by_default applies only while the choice is
  // offered.
  content->setVisible(!settings.hide_content_choice);
  first_only_->setVisible(!settings.hide_content_choice);
  if (settings.hide_content_choice) {
    if (content->isChecked()) {
      names->setChecked(true);
    }
  } else if (settings.content_by_default) {
    content->setChecked(true);
  }
  // A hidden tick box still counts: its first state is the setting's.
  pinyin_->setVisible(!settings.hide_pinyin_choice);
  pinyin_->setChecked(settings.pinyin_by_default);
  SetView(ViewOf(settings.view));
  sort_->setVisible(settings.show_sort);
  // A hidden sort box goes back to no sorting, so the single list keeps catalogue order.
  if (!settings.show_sort) {
    sort_->setCurrentIndex(kNoSort);
  }
}

void SearchPane::SetKeyword(const QString& keyword) {
  keyword_->setText(keyword);
}
void SearchPane::SetField(SearchField field) {
  fields_->button(static_cast<int>(field))->setChecked(true);
}
void SearchPane::SetView(ResultView view) {
  view_->setCurrentIndex(static_cast<int>(view));
}
void SearchPane::SetPinyin(bool on) {
  pinyin_->setChecked(on);
}
void SearchPane::SetAllTerms(bool on) {
  all_terms_->setChecked(on);
}
void SearchPane::SetWithinResults(bool on) {
  within_->setChecked(on);
}

QString SearchPane::hint() const {
  return keyword_->toolTip();
}

void SearchPane::ShowMarkedCount(int count) {
  keyword_->setToolTip(QStringLiteral("关键字：%1个").arg(count));
}

void SearchPane::Search() {
  // The search runs on GBK text; characters GBK lacks are lost in the conversion. A keyword that
  // splits into no terms (e.g. only "+" or spaces) is refused with a prompt.
  const std::string keyword = gbk::FromUtf8Lossy(ToUtf8(keyword_->text()));
  if (SplitSearchTerms(keyword, settings_.plus_splits).empty()) {
    prompts_.Tell(kEmptyKeyword);
    keyword_->setFocus();
    return;
  }
  // An empty catalogue ends the search silently, with no prompt and the earlier results left as
  // they are.
  if (workbench_.catalogue().visible_count() == 0) {
    return;
  }
  BookSearchRequest request;
  request.keyword = keyword;
  request.field = static_cast<SearchField>(fields_->checkedId());
  request.pinyin = pinyin_->isChecked();
  // Stops at the first match only for a content search with the box both enabled and ticked; a
  // ticked box left over from a content search does not affect other fields.
  request.stop_at_first = first_only_->isEnabled() && first_only_->isChecked() &&
                          request.field == SearchField::kContent;
  request.plus_splits = settings_.plus_splits;
  request.join = all_terms_->isChecked() ? TermJoin::kAll : TermJoin::kAny;
  if (branch_only_->isChecked() && selected_) {
    request.under = selected_();
  }
  if (within_->isChecked()) {
    request.within = results_;
  }
  // "搜索到一项止" keeps the earlier results only when it does not search within them; searching within
  // them replaces the list with the new matches.
  const bool keep_earlier = request.stop_at_first && !request.within;
  const SearchOutcome outcome = RunSearch(std::move(request));
  // Kept as typed (not GBK) so EntryChosen can pass it on for marking; the hint is cleared until
  // the outcome is known.
  keyword_searched_ = keyword_->text();
  keyword_->setToolTip(QString());

  // "搜索到一项止" adds its match to the results already listed.
  std::vector<size_t> found = keep_earlier ? results_ : std::vector<size_t>{};
  // Duplicate hits and hits already kept from earlier searches are listed once, in first-seen
  // order.
  for (const SearchHit& hit : outcome.hits) {
    if (std::find(found.begin(), found.end(), hit.index) == found.end()) {
      found.push_back(hit.index);
    }
  }
  Fill(found);
  // A cancelled search still lists its partial hits; the status line is set after Fill so its
  // count stays shown, and "nothing found" is not reported for it.
  if (outcome.cancelled) {
    status_->setText(QStringLiteral("搜索已取消，找到 %1 项").arg(outcome.hits.size()));
  }
  if (outcome.hits.empty()) {
    if (!outcome.cancelled) {
      NothingFound(keyword);
    }
    return;
  }
  // The hint counts results_, which after "搜索到一项止" includes the results kept from before, not just
  // this search's hits.
  keyword_->setToolTip(QStringLiteral("找到 %1 项").arg(results_.size()));
  ChooseResult(0);
}

// Names are searched at once; contents and summaries under a progress window whose
// "取消" ends the search, keeping what was found so far.
SearchOutcome SearchPane::RunSearch(BookSearchRequest request) {
  if (request.field == SearchField::kNames) {
    return SearchOpenBook(workbench_, request);
  }
  // The search reads the book while window events run: nothing may save it meanwhile.
  const BookHolds::Hold hold = workbench_.holds().Take();
  CancellableProgress progress(window(), QStringLiteral("搜索"), QStringLiteral("search:progress"));
  // Exposed through running_search() while the search runs, and reset to null once it returns.
  progress_ = progress.dialog();
  // The status line rounds the percentage to nearest, while SearchAdvanced truncates: 2 of 3 shows
  // 67% but emits 66. Step's answer is returned to the search.
  request.progress = [this, &progress](size_t done, size_t total) {
    const QString text = SearchedText(done, total);
    status_->setText(text);
    emit SearchAdvanced(total == 0 ? 100 : static_cast<int>(100 * done / total));
    return progress.Step(text, done, total);
  };
  // Disables the pane's controls while the search runs, and enables them again when it returns.
  setEnabled(false);
  SearchOutcome outcome = SearchOpenBook(workbench_, request);
  setEnabled(true);
  progress_ = nullptr;
  status_->clear();
  return outcome;
}

void SearchPane::NothingFound(const std::string& keyword) {
  if (settings_.web_search) {
    if (const std::optional<std::string> address =
            WebSearchAddress(keyword, workbench_.blocks().settings.notes_file_name())) {
      emit WebSearchRequested(QUrl(QString::fromStdString(*address)));
      return;
    }
  }
  prompts_.Tell(kNothingFound);
}

void SearchPane::Fill(const std::vector<size_t>& indices) {
  const Catalogue& catalogue = workbench_.catalogue();
  results_.clear();
  path_list_->clear();
  single_list_->clear();
  for (const size_t index : indices) {
    // Earlier results kept by "搜索到一项止" may belong to a book no longer open.
    if (index >= catalogue.visible_count()) {
      continue;
    }
    results_.push_back(index);
    const NodeHandle node = catalogue.NodeAtIndex(index);
    auto* row =
        new QTreeWidgetItem(path_list_, {QString::number(index), FromGbk(catalogue.name(node)),
                                         FromGbk(EntryPathText(catalogue, node))});
    row->setData(0, kIndexRole, QVariant::fromValue<qulonglong>(index));
    auto* item = new QListWidgetItem(FromGbk(catalogue.name(node)), single_list_);
    item->setData(kIndexRole, QVariant::fromValue<qulonglong>(index));
  }
  // Sorts the fresh single list by the current sort box choice, then rebuilds the tree from the
  // kept indices.
  path_list_->header()->resizeSections(QHeaderView::ResizeToContents);
  SortSingleList();
  FillTree(results_);
}

void SearchPane::SortSingleList() {
  // Reverse reorders whatever order the list has now: after a fresh Fill that is catalogue order,
  // after "升序" it gives names in descending order. Choosing no sort leaves the current order.
  switch (sort_->currentIndex()) {
    case kByName:
      single_list_->sortItems(Qt::AscendingOrder);
      break;
    case kReverse: {
      std::vector<QListWidgetItem*> items;
      while (single_list_->count() > 0) {
        items.push_back(single_list_->takeItem(0));
      }
      for (auto it = items.rbegin(); it != items.rend(); ++it) {
        single_list_->addItem(*it);
      }
      break;
    }
    default:
      break;
  }
}

void SearchPane::FillTree(const std::vector<size_t>& indices) {
  // Each match with its ancestors, nested as in the catalogue; ancestors shared by
  // several matches appear once.
  const Catalogue& catalogue = workbench_.catalogue();
  result_tree_->clear();
  // Keyed by node value so an ancestor shared by several matches gets one tree item: matches under
  // A/B/C and A/B/D make A and B once, with C and D both under B.
  std::map<uint32_t, QTreeWidgetItem*> made;
  QTreeWidgetItem* first_match = nullptr;
  for (const size_t index : indices) {
    std::vector<NodeHandle> chain;
    // Climbs from the match to the root, so the chain runs match-first; it is walked backwards to
    // create parents before children.
    for (NodeHandle node = catalogue.NodeAtIndex(index); node.valid();
         node = catalogue.Parent(node)) {
      chain.push_back(node);
    }
    QTreeWidgetItem* parent = nullptr;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      auto found = made.find(it->value);
      if (found == made.end()) {
        const QStringList text{FromGbk(catalogue.name(*it))};
        auto* item = parent == nullptr ? new QTreeWidgetItem(result_tree_, text)
                                       : new QTreeWidgetItem(parent, text);
        // Only nodes that have a catalogue index get one stored; the rest are shown but ignore
        // clicks.
        if (const std::optional<size_t> at = catalogue.IndexOf(*it)) {
          item->setData(0, kIndexRole, QVariant::fromValue<qulonglong>(*at));
        }
        found = made.emplace(it->value, item).first;
      }
      parent = found->second;
    }
    // After the walk, parent is the match's own item, so the first match becomes the tree's
    // current item.
    if (first_match == nullptr) {
      first_match = parent;
    }
  }
  result_tree_->expandAll();
  if (first_match != nullptr) {
    result_tree_->setCurrentItem(first_match);
  }
}

void SearchPane::ChooseResult(size_t n) {
  // An n past the results does nothing, which covers an empty result list.
  if (n >= results_.size()) {
    return;
  }
  switch (static_cast<ResultView>(view_->currentIndex())) {
    case ResultView::kListWithPath:
      // The path list has one row per entry of results_, in the same order, so row n is
      // results_[n].
      path_list_->setCurrentItem(path_list_->topLevelItem(static_cast<int>(n)));
      break;
    case ResultView::kSingleList: {
      // The sort box may have changed the order of the single list.
      QListWidgetItem* item = single_list_->item(static_cast<int>(n));
      single_list_->setCurrentItem(item);
      Choose(item->data(kIndexRole).toULongLong());
      return;
    }
    case ResultView::kTree:
      break;
  }
  // For the tree, the entry is chosen without moving the tree's selection.
  Choose(results_[n]);
}

void SearchPane::Choose(size_t index) {
  emit EntryChosen(index, keyword_searched_);
}

}  // namespace mz::gui
