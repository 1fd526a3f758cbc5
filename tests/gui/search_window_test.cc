// The "搜索" tab in the real window: a content search lists its results in each of the
// three views, and choosing a result shows the entry with the keyword selected (rich
// text) or the page found (web). With MZ_SCREENSHOTS naming a folder, a picture of the
// window is written for each view.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTextCursor>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/settings_record.h"
#include "document_pane.h"
#include "main_window.h"
#include "sample_book.h"
#include "search_pane.h"
#include "storage/book_format.h"
#include "support/book_file_edit.h"
#include "support/scripted_platform.h"
#include "support/temp_dir.h"
#include "window_checks.h"

namespace mz::gui {
namespace {

namespace fs = std::filesystem;
using testing::WaitFor;

class SearchWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    book_ = books_ / "sample.mzs";
    ASSERT_TRUE(testing::MakeSampleBook(book_));
    window_ = testing::ShowMainWindow(
        root_.path(),
        testing::ScriptedWindowSetup(settings_.path(), "test-instance", prompts_, dialogs_));
    ASSERT_NE(window_, nullptr);
    ASSERT_TRUE(window_->isVisible());
    ASSERT_TRUE(window_->OpenBookFile(book_));
    search_ = window_->search_pane();
    // The search tab in front, as the user would have it.
    auto* tabs = qobject_cast<QTabWidget*>(search_->parentWidget()->parentWidget());
    ASSERT_NE(tabs, nullptr);
    tabs->setCurrentWidget(search_);
  }

  void Screenshot(const char* name) { testing::Screenshot(*window_, name); }

  testing::TempDir root_;
  testing::TempDir settings_;
  testing::TempDir books_;
  fs::path book_;
  testing::ScriptedPrompts prompts_;
  testing::ScriptedFileDialogs dialogs_;
  std::unique_ptr<MainWindow> window_;
  SearchPane* search_ = nullptr;
};

TEST_F(SearchWindowTest, ContentResultsInEveryViewAndTheChosenEntryShowsTheKeyword) {
  search_->SetField(SearchField::kContent);
  search_->SetKeyword(QStringLiteral("示例+目录"));

  search_->SetView(ResultView::kListWithPath);
  search_->Search();
  ASSERT_EQ(search_->results(), std::vector<size_t>{0});
  ASSERT_EQ(search_->path_list()->topLevelItemCount(), 1);
  EXPECT_EQ(search_->path_list()->topLevelItem(0)->text(1), QStringLiteral("前言"));
  // The first result is shown at once, its first term selected.
  EXPECT_EQ(window_->current_index(), 0u);
  EXPECT_EQ(window_->pane(), Pane::kRichText);
  EXPECT_EQ(window_->rich_text_page()->editor()->textCursor().selectedText(),
            QStringLiteral("示例"));
  Screenshot("search-01-list-with-path");

  search_->SetView(ResultView::kSingleList);
  search_->Search();
  ASSERT_EQ(search_->single_list()->count(), 1);
  EXPECT_EQ(search_->single_list()->item(0)->text(), QStringLiteral("前言"));
  Screenshot("search-02-single-list");

  // A page: the tree holds the match under its ancestor; choosing it shows the page.
  window_->SelectEntry(3);
  search_->SetKeyword(QStringLiteral("春眠"));
  search_->SetView(ResultView::kTree);
  search_->Search();
  ASSERT_EQ(search_->results(), std::vector<size_t>{1});
  ASSERT_EQ(search_->result_tree()->topLevelItemCount(), 1);
  QTreeWidgetItem* top = search_->result_tree()->topLevelItem(0);
  EXPECT_EQ(top->text(0), QStringLiteral("前言"));
  ASSERT_EQ(top->childCount(), 1);
  EXPECT_EQ(top->child(0)->text(0), QStringLiteral("春晓"));
  EXPECT_EQ(window_->current_index(), 1u);
  EXPECT_EQ(window_->pane(), Pane::kWeb);
  EXPECT_TRUE(WaitFor([&] { return window_->web_view()->title() == QStringLiteral("春晓"); }));
  Screenshot("search-03-tree");
}

TEST_F(SearchWindowTest, NamesByPinyinAndTheMessagesOfAnEmptyOrFruitlessSearch) {
  search_->SetField(SearchField::kNames);
  search_->SetPinyin(true);
  search_->SetKeyword(QStringLiteral("cx"));
  search_->Search();
  EXPECT_EQ(search_->results(), std::vector<size_t>{1});

  const size_t told = prompts_.shown().size();
  search_->SetKeyword(QStringLiteral("  "));
  search_->Search();
  ASSERT_EQ(prompts_.shown().size(), told + 1);
  EXPECT_EQ(prompts_.shown().back().text, "查找的关键词不能为空!");
  search_->SetKeyword(QStringLiteral("没有这个词"));
  search_->Search();
  ASSERT_EQ(prompts_.shown().size(), told + 2);
  EXPECT_EQ(prompts_.shown().back().text, "没有找到记录");
  EXPECT_TRUE(search_->results().empty());
}

TEST_F(SearchWindowTest, IndexCommandsGiveThePageACopyAndClearItAfterTheQuestion) {
  const NodeHandle page = window_->workbench().catalogue().NodeAtIndex(1);  // 春晓
  ASSERT_EQ(window_->workbench().catalogue().record(page).plain_text_length(), 0u);

  window_->command(Command::kWebPageIndex)->trigger();
  ASSERT_FALSE(prompts_.shown().empty());
  EXPECT_EQ(prompts_.shown().back().text, "成功生成网页文档搜索索引");
  EXPECT_GT(window_->workbench().catalogue().record(page).plain_text_length(), 0u);
  EXPECT_TRUE(window_->workbench().changed());

  // Cancel keeps the copy; OK removes it.
  prompts_.Script(MessageAnswer::kCancel);
  window_->command(Command::kClearSearchIndex)->trigger();
  EXPECT_EQ(prompts_.shown().back().text, "是否清空搜索索引??");
  EXPECT_GT(window_->workbench().catalogue().record(page).plain_text_length(), 0u);
  prompts_.Script(MessageAnswer::kOk);
  window_->command(Command::kClearSearchIndex)->trigger();
  EXPECT_EQ(window_->workbench().catalogue().record(page).plain_text_length(), 0u);
}

TEST_F(SearchWindowTest, BrowseModeFilterKeepsMatchesWithTheirAncestors) {
  EXPECT_TRUE(window_->catalogue_filter()->isHidden());  // normal mode: no filter box
  ASSERT_TRUE(testing::RewriteBookHeader(book_, [](BookHeader& header) {
                EncodeOpeningMode(header, OpeningMode::kBrowse, SystemRandom());
              }).ok());
  ASSERT_TRUE(window_->OpenBookFile(book_));
  QLineEdit* filter = window_->catalogue_filter();
  EXPECT_TRUE(filter->isHidden());  // browse mode, but the setting does not ask for it
  window_->settings_record().SetSwitch(settings::kBrowseSearchBox, true);
  window_->ApplySettings();
  ASSERT_FALSE(filter->isHidden());
  auto* tabs = qobject_cast<QTabWidget*>(search_->parentWidget()->parentWidget());
  tabs->setCurrentIndex(0);                // the catalogue in front
  const auto hidden = [&](size_t index) {  // by entry index, in the tree's pre-order
    size_t at = 0;
    for (QTreeWidgetItemIterator it(window_->catalogue_tree()); *it; ++it, ++at) {
      if (at == index) {
        return (*it)->isHidden();
      }
    }
    return false;
  };
  filter->setText(QStringLiteral("春"));
  window_->FilterCatalogue();
  EXPECT_FALSE(hidden(0));  // 前言, the ancestor
  EXPECT_FALSE(hidden(1));  // 春晓
  EXPECT_TRUE(hidden(2));   // 山水
  EXPECT_TRUE(hidden(3));   // 示例
  EXPECT_EQ(window_->current_index(), 0u);
  Screenshot("search-04-browse-filter");
  filter->clear();
  window_->FilterCatalogue();
  for (size_t index = 0; index < 4; ++index) {
    EXPECT_FALSE(hidden(index)) << index;
  }
}

QRadioButton* Choice(SearchPane* pane, const char* caption) {
  for (QRadioButton* button : pane->findChildren<QRadioButton*>()) {
    if (button->text() == QString::fromUtf8(caption)) {
      return button;
    }
  }
  return nullptr;
}

QCheckBox* Tick(SearchPane* pane, const char* caption) {
  for (QCheckBox* box : pane->findChildren<QCheckBox*>()) {
    if (box->text() == QString::fromUtf8(caption)) {
      return box;
    }
  }
  return nullptr;
}

TEST_F(SearchWindowTest, SettingsChooseTheFirstStateOfTheSearchTab) {
  SettingsRecord& record = window_->settings_record();
  record.SetSwitch(settings::kFullTextSearchDefault, true);
  record.SetSwitch(settings::kPinyinSearchDefault, true);
  record.SetSwitch(settings::kSearchSortOptions, true);
  record.SetByte(settings::kSearchDisplay, 2);  // list with path
  window_->ApplySettings();
  ASSERT_NE(Choice(search_, "内容搜索"), nullptr);
  EXPECT_TRUE(Choice(search_, "内容搜索")->isChecked());
  EXPECT_TRUE(Tick(search_, "启用汉字拼音首字母搜索")->isChecked());
  EXPECT_FALSE(search_->findChild<QComboBox*>(QStringLiteral("search:sort"))->isHidden());
  search_->SetKeyword(QStringLiteral("示例"));
  search_->Search();
  EXPECT_EQ(search_->results(), std::vector<size_t>{0});
  EXPECT_EQ(search_->path_list()->topLevelItemCount(), 1);  // the view of the setting
  Screenshot("search-05-settings");

  // Hidden choices: content search and the pinyin tick box go; names are searched.
  record.SetSwitch(settings::kHideContentSearchOption, true);
  record.SetSwitch(settings::kHidePinyinOption, true);
  window_->ApplySettings();
  EXPECT_TRUE(Choice(search_, "内容搜索")->isHidden());
  EXPECT_TRUE(Choice(search_, "目录搜索")->isChecked());
  EXPECT_TRUE(Tick(search_, "启用汉字拼音首字母搜索")->isHidden());
}

TEST_F(SearchWindowTest, PlusSettingAndTheWebSearchOfAFruitlessKeyword) {
  search_->SetField(SearchField::kNames);
  search_->SetKeyword(QStringLiteral("春+晓"));
  search_->Search();
  EXPECT_EQ(search_->results(), std::vector<size_t>{1});

  // "搜索不启用+功能": the keyword is one term, which no name holds. The web search is
  // on, but a keyword that is no address has nowhere to go: the message comes.
  window_->settings_record().SetSwitch(settings::kSearchNoPlus, true);
  window_->ApplySettings();
  const size_t told = prompts_.shown().size();
  search_->Search();
  EXPECT_TRUE(search_->results().empty());
  ASSERT_EQ(prompts_.shown().size(), told + 1);
  EXPECT_EQ(prompts_.shown().back().text, "没有找到记录");

  // A keyword that is an address goes to the web view instead.
  search_->SetKeyword(QStringLiteral("www.example.invalid/天地"));
  search_->Search();
  EXPECT_EQ(prompts_.shown().size(), told + 1);
  EXPECT_EQ(window_->pane(), Pane::kWeb);
  EXPECT_EQ(window_->web_view()->url().host(), QStringLiteral("www.example.invalid"));

  // With the web search off, the message again.
  window_->settings_record().SetSwitch(settings::kNetSearchOff, true);
  window_->ApplySettings();
  search_->Search();
  ASSERT_EQ(prompts_.shown().size(), told + 2);
  EXPECT_EQ(prompts_.shown().back().text, "没有找到记录");
}

TEST_F(SearchWindowTest, OptionsPanelAnyTermAndSearchWithinTheResults) {
  auto* more = search_->findChild<QPushButton*>(QStringLiteral("search:more"));
  auto* options = search_->findChild<QWidget*>(QStringLiteral("search:options"));
  ASSERT_NE(more, nullptr);
  ASSERT_NE(options, nullptr);
  EXPECT_TRUE(options->isHidden());
  QTest::mouseClick(more, Qt::LeftButton);
  EXPECT_FALSE(options->isHidden());
  EXPECT_TRUE(Tick(search_, "+ 表示与关系搜索")->isChecked());

  search_->SetField(SearchField::kContent);
  search_->SetView(ResultView::kListWithPath);
  search_->SetKeyword(QStringLiteral("示例+春眠"));
  const size_t told = prompts_.shown().size();
  search_->Search();  // no text holds both
  EXPECT_TRUE(search_->results().empty());
  EXPECT_EQ(prompts_.shown().size(), told + 1);
  QTest::mouseClick(Tick(search_, "+ 表示与关系搜索"), Qt::LeftButton);
  search_->Search();  // either will do
  EXPECT_EQ(search_->results(), (std::vector<size_t>{0, 1}));

  // Within these results only: 春晓 has "春" in its name, 前言 does not, and 春 is
  // nowhere else.
  QTest::mouseClick(Tick(search_, "在搜索结果中搜索"), Qt::LeftButton);
  search_->SetField(SearchField::kNames);
  search_->SetKeyword(QStringLiteral("春"));
  search_->Search();
  EXPECT_EQ(search_->results(), std::vector<size_t>{1});
  Screenshot("search-06-options-within-results");
  // 前言 is a name of the book, but not among the results any more.
  search_->SetKeyword(QStringLiteral("前言"));
  search_->Search();
  EXPECT_TRUE(search_->results().empty());
  EXPECT_EQ(prompts_.shown().back().text, "没有找到记录");
}

TEST_F(SearchWindowTest, CancelEndsAContentSearchWithoutTheNothingFoundMessage) {
  search_->SetField(SearchField::kContent);
  search_->SetKeyword(QStringLiteral("示例"));
  int reports = 0;
  const QMetaObject::Connection cancel =
      QObject::connect(search_, &SearchPane::SearchAdvanced, search_, [&](int) {
        ++reports;
        QProgressDialog* running = search_->running_search();
        ASSERT_NE(running, nullptr);
        auto* button = running->findChild<QPushButton*>();
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QStringLiteral("取消"));
        button->click();
      });
  const size_t told = prompts_.shown().size();
  search_->Search();
  QObject::disconnect(cancel);
  EXPECT_GE(reports, 1);
  EXPECT_EQ(search_->running_search(), nullptr);
  EXPECT_EQ(prompts_.shown().size(), told);  // a cancelled search tells nothing
  bool told_cancelled = false;
  for (QLabel* label : search_->findChildren<QLabel*>()) {
    told_cancelled = told_cancelled || label->text().startsWith(QStringLiteral("搜索已取消"));
  }
  EXPECT_TRUE(told_cancelled);
  EXPECT_TRUE(search_->isEnabled());
  // The next search runs to its end.
  search_->Search();
  EXPECT_EQ(search_->results(), std::vector<size_t>{0});
}

TEST_F(SearchWindowTest, EveryKeywordInAPageGetsTheMarkingColoursAndIsCounted) {
  window_->settings_record().SetInteger(settings::kSearchHitBackground, 0x00FFFF);  // yellow
  window_->ApplySettings();
  search_->SetField(SearchField::kContent);
  search_->SetKeyword(QStringLiteral("春+花"));
  search_->Search();
  ASSERT_EQ(search_->results(), std::vector<size_t>{1});
  ASSERT_EQ(window_->pane(), Pane::kWeb);
  // 春 in the heading and in the first line, 花 in the second; the title is no text.
  EXPECT_TRUE(WaitFor([&] { return search_->hint() == QStringLiteral("关键字：3个"); }))
      << search_->hint().toStdString();
  QVariant marks;
  window_->web_view()->page()->runJavaScript(
      QStringLiteral("Array.from(document.querySelectorAll('span[data-mz-keyword]'))"
                     ".map(s => s.textContent + ' ' + getComputedStyle(s).backgroundColor)"
                     ".join('|')"),
      [&](const QVariant& result) { marks = result; });
  ASSERT_TRUE(WaitFor([&] { return marks.isValid(); }));
  EXPECT_EQ(marks.toString(), QStringLiteral("春 rgb(255, 255, 0)|春 rgb(255, 255, 0)|"
                                             "花 rgb(255, 255, 0)"));
  Screenshot("search-07-page-marks");
  // Marking again replaces the marks instead of nesting them.
  window_->document_pane()->HighlightKeyword(QStringLiteral("春"));
  EXPECT_TRUE(WaitFor([&] { return search_->hint() == QStringLiteral("关键字：2个"); }));
}

TEST_F(SearchWindowTest, SortBoxOrdersTheSingleListAndTheFirstShownFollowsIt) {
  window_->settings_record().SetSwitch(settings::kSearchSortOptions, true);
  window_->ApplySettings();
  auto* sort = search_->findChild<QComboBox*>(QStringLiteral("search:sort"));
  ASSERT_NE(sort, nullptr);
  search_->SetView(ResultView::kSingleList);
  search_->SetAllTerms(false);
  search_->SetKeyword(QStringLiteral("前+春+山"));
  const auto listed = [&] {
    QStringList names;
    for (int row = 0; row < search_->single_list()->count(); ++row) {
      names << search_->single_list()->item(row)->text();
    }
    return names.join(QLatin1Char(' '));
  };
  search_->Search();
  EXPECT_EQ(listed(), QStringLiteral("前言 春晓 山水"));  // catalogue order
  sort->setCurrentIndex(sort->findText(QStringLiteral("降序")));
  EXPECT_EQ(listed(), QStringLiteral("山水 春晓 前言"));  // the order reversed
  search_->Search();  // a new search lists in the box's order and shows the first
  EXPECT_EQ(listed(), QStringLiteral("山水 春晓 前言"));
  EXPECT_EQ(window_->current_index(), 2u);
  sort->setCurrentIndex(sort->findText(QStringLiteral("升序")));
  EXPECT_EQ(listed(), QStringLiteral("前言 山水 春晓"));  // by name
  EXPECT_EQ(search_->results(), (std::vector<size_t>{0, 1, 2}));
}

TEST_F(SearchWindowTest, StopAtTheFirstMatchAddsItToTheResultsListed) {
  search_->SetView(ResultView::kSingleList);
  search_->SetKeyword(QStringLiteral("春"));
  search_->Search();
  ASSERT_EQ(search_->results(), std::vector<size_t>{1});
  search_->SetField(SearchField::kContent);
  Tick(search_, "搜索到一项止")->click();
  search_->SetKeyword(QStringLiteral("示例"));
  search_->Search();
  EXPECT_EQ(search_->results(), (std::vector<size_t>{1, 0}));
  EXPECT_EQ(search_->single_list()->count(), 2);
  // Without the tick box a search lists only its own results.
  Tick(search_, "搜索到一项止")->click();
  search_->Search();
  EXPECT_EQ(search_->results(), std::vector<size_t>{0});
}

}  // namespace
}  // namespace mz::gui
