#include "search_pane.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <map>

#include "base/gbk.h"
#include "qt_text.h"
#include "search/search_terms.h"

namespace mz::gui {
namespace {

constexpr std::string_view kEmptyKeyword = "查找的关键词不能为空!";
constexpr std::string_view kNothingFound = "没有找到记录";
constexpr int kIndexRole = Qt::UserRole + 1;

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
  connect(fields_, &QButtonGroup::idToggled, this, [this](int, bool) {
    first_only_->setEnabled(fields_->checkedId() == static_cast<int>(SearchField::kContent));
  });
  layout->addWidget(pinyin_);
  layout->addWidget(first_only_);
  layout->addWidget(branch_only_);
  layout->addWidget(new QLabel(QStringLiteral("(用+表示查找几个关键词)"), this));

  view_ = new QComboBox(this);
  view_->addItems(
      {QStringLiteral("带路径列表显示"), QStringLiteral("单列表显示"), QStringLiteral("树形显示")});
  layout->addWidget(view_);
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

void SearchPane::Search() {
  const std::string keyword = gbk::FromUtf8Lossy(ToUtf8(keyword_->text()));
  if (SplitSearchTerms(keyword, true).empty()) {
    prompts_.Tell(kEmptyKeyword);
    keyword_->setFocus();
    return;
  }
  if (workbench_.catalogue().visible_count() == 0) {
    return;
  }
  BookSearchRequest request;
  request.keyword = keyword;
  request.field = static_cast<SearchField>(fields_->checkedId());
  request.pinyin = pinyin_->isChecked();
  request.stop_at_first = first_only_->isEnabled() && first_only_->isChecked();
  if (branch_only_->isChecked() && selected_) {
    request.under = selected_();
  }
  request.progress = [this](size_t done, size_t total) {
    status_->setText(QStringLiteral("已搜索 %1%").arg(total == 0 ? 100 : 100 * done / total));
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return true;
  };
  setEnabled(false);
  const SearchOutcome outcome = SearchOpenBook(workbench_, request);
  setEnabled(true);
  status_->clear();
  first_term_ = FromGbk(SplitSearchTerms(keyword, request.plus_splits).front());
  Fill(outcome);
  if (outcome.hits.empty()) {
    prompts_.Tell(kNothingFound);
    return;
  }
  keyword_->setPlaceholderText(QStringLiteral("找到 %1 项").arg(outcome.hits.size()));
  ChooseResult(0);
}

void SearchPane::Fill(const SearchOutcome& outcome) {
  const Catalogue& catalogue = workbench_.catalogue();
  results_.clear();
  path_list_->clear();
  single_list_->clear();
  for (const SearchHit& hit : outcome.hits) {
    results_.push_back(hit.index);
    const NodeHandle node = catalogue.NodeAtIndex(hit.index);
    auto* row =
        new QTreeWidgetItem(path_list_, {QString::number(hit.index), FromGbk(catalogue.name(node)),
                                         FromGbk(EntryPathText(catalogue, node))});
    row->setData(0, kIndexRole, QVariant::fromValue<qulonglong>(hit.index));
    auto* item = new QListWidgetItem(FromGbk(catalogue.name(node)), single_list_);
    item->setData(kIndexRole, QVariant::fromValue<qulonglong>(hit.index));
  }
  path_list_->header()->resizeSections(QHeaderView::ResizeToContents);
  FillTree(outcome);
}

void SearchPane::FillTree(const SearchOutcome& outcome) {
  // Each match with its ancestors, nested as in the catalogue; ancestors shared by
  // several matches appear once.
  const Catalogue& catalogue = workbench_.catalogue();
  result_tree_->clear();
  std::map<uint32_t, QTreeWidgetItem*> made;
  QTreeWidgetItem* first_match = nullptr;
  for (const SearchHit& hit : outcome.hits) {
    std::vector<NodeHandle> chain;
    for (NodeHandle node = catalogue.NodeAtIndex(hit.index); node.valid();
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
        if (const std::optional<size_t> index = catalogue.IndexOf(*it)) {
          item->setData(0, kIndexRole, QVariant::fromValue<qulonglong>(*index));
        }
        found = made.emplace(it->value, item).first;
      }
      parent = found->second;
    }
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
  if (n >= results_.size()) {
    return;
  }
  switch (static_cast<ResultView>(view_->currentIndex())) {
    case ResultView::kListWithPath:
      path_list_->setCurrentItem(path_list_->topLevelItem(static_cast<int>(n)));
      break;
    case ResultView::kSingleList:
      single_list_->setCurrentRow(static_cast<int>(n));
      break;
    case ResultView::kTree:
      break;
  }
  Choose(results_[n]);
}

void SearchPane::Choose(size_t index) {
  emit EntryChosen(index, first_term_);
}

}  // namespace mz::gui
