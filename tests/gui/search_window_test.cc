// The "搜索" tab in the real window: a content search lists its results in each of the
// three views, and choosing a result shows the entry with the keyword selected (rich
// text) or the page found (web). With MZ_SCREENSHOTS naming a folder, a picture of the
// window is written for each view.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTextCursor>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QWebEngineView>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "main_window.h"
#include "search_pane.h"
#include "storage/book_format.h"
#include "support/book_file_edit.h"
#include "support/scripted_platform.h"
#include "support/temp_dir.h"
#include "sample_book.h"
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

}  // namespace
}  // namespace mz::gui
