// The reading aids in the real window: music set on an entry plays when the entry is
// shown (its position advances) and starts, keeps and stops by the inheritance rules;
// back and forward after a move and a delete; the index tab's lookup; entry and page
// bookmarks and the notes pad, kept across a restart. Screenshots go to MZ_SCREENSHOTS.
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QMediaPlayer>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextCursor>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/gbk.h"
#include "main_window.h"
#include "support/scripted_platform.h"
#include "support/temp_dir.h"
#include "window_checks.h"

namespace mz::gui {
namespace {

namespace fs = std::filesystem;
using testing::WaitFor;

// Runs a shell command line; false when it fails.
bool RunShell(const std::string& command) {
  return std::system(command.c_str()) == 0;
}

class ReadingWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    book_ = books_ / "book.mzs";
    const std::string mzs = MZ_MZS_BINARY;
    const fs::path folder = books_.path();
    std::string script = "cd '" + folder.string() + "' && '" + mzs + "' new book.mzs";
    for (const char* name : {"第一章", "第二章", "第三章", "第四章", "第五章", "第六章"}) {
      script += std::string(" && printf '") + name +
                " text of the chapter\\r\\n' | iconv -f UTF-8 -t GBK > " + name + ".txt && '" +
                mzs + "' add book.mzs " + name + ".txt";
    }
    script += " && sox -n -r 8000 -c 1 tone.wav synth 3 sine 440";
    script += " && '" + mzs + "' music book.mzs 0 --set tone.wav";
    ASSERT_TRUE(RunShell(script)) << script;
    window_ = MakeWindow("first");
    ASSERT_NE(window_, nullptr);
    ASSERT_TRUE(window_->OpenBookFile(book_));
  }

  std::unique_ptr<MainWindow> MakeWindow(const char* instance) {
    prompts_.SetFallback(MessageAnswer::kYes);
    return testing::ShowMainWindow(
        root_.path(), testing::ScriptedWindowSetup(settings_.path(), instance, prompts_, dialogs_));
  }

  std::string ShownName() {
    const std::optional<size_t> index = window_->current_index();
    if (!index) {
      return "";
    }
    const Catalogue& catalogue = window_->workbench().catalogue();
    return gbk::ToUtf8Lossy(catalogue.name(catalogue.NodeAtIndex(*index)));
  }

  size_t IndexNamed(const std::string& name) {
    const Catalogue& catalogue = window_->workbench().catalogue();
    for (size_t index = 0; index < catalogue.visible_count(); ++index) {
      if (gbk::ToUtf8Lossy(catalogue.name(catalogue.NodeAtIndex(index))) == name) {
        return index;
      }
    }
    ADD_FAILURE() << "no entry " << name;
    return 0;
  }

  void Screenshot(const char* name) { testing::Screenshot(*window_, name); }

  testing::TempDir root_;
  testing::TempDir settings_;
  testing::TempDir books_;
  fs::path book_;
  testing::ScriptedPrompts prompts_;
  testing::ScriptedFileDialogs dialogs_;
  std::unique_ptr<MainWindow> window_;
};

TEST_F(ReadingWindowTest, MusicPlaysWhenShownAndFollowsTheInheritanceRules) {
  Workbench& workbench = window_->workbench();
  workbench.blocks().settings.set_music_follows_entries(true);
  workbench.catalogue()
      .mutable_record(workbench.catalogue().NodeAtIndex(1))
      .set_inherit_music(true);
  QMediaPlayer* player = window_->reading_aids().media->player();

  window_->SelectEntry(1);  // inherits the first entry's music
  EXPECT_TRUE(window_->music().on());
  EXPECT_EQ(window_->music().playing(), std::optional<size_t>(0));
  EXPECT_TRUE(window_->reading_aids().music_switch->isChecked());
  ASSERT_TRUE(WaitFor([&] { return player->position() > 300; }, 30000))
      << "the piece plays: status " << player->mediaStatus() << ", error "
      << player->errorString().toStdString();
  const QUrl source = player->source();
  EXPECT_TRUE(source.toLocalFile().contains(QStringLiteral("bgmtmp")));
  Screenshot("reading-01-music-playing");

  window_->SelectEntry(0);  // the same piece: not restarted
  EXPECT_EQ(player->source(), source);
  EXPECT_EQ(player->playbackState(), QMediaPlayer::PlayingState);

  window_->SelectEntry(2);  // no music of its own, nothing inherited: the switch goes off
  EXPECT_FALSE(window_->music().on());
  EXPECT_EQ(player->playbackState(), QMediaPlayer::StoppedState);
  EXPECT_FALSE(window_->reading_aids().music_switch->isChecked());

  window_->SelectEntry(1);  // music again: it starts anew
  EXPECT_TRUE(window_->music().on());
  ASSERT_TRUE(WaitFor([&] { return player->position() > 300; }, 30000));

  window_->reading_aids().music_switch->trigger();  // the reader turns it off
  EXPECT_FALSE(window_->music().on());
  EXPECT_EQ(player->playbackState(), QMediaPlayer::StoppedState);
}

TEST_F(ReadingWindowTest, TheEndOfAPieceShowsTheNextEntry) {
  Workbench& workbench = window_->workbench();
  workbench.blocks().settings.set_next_entry_after_music(true);
  if (window_->music().on()) {
    window_->reading_aids().music_switch->trigger();  // the book started with music
  }
  window_->reading_aids().music_switch->trigger();
  ASSERT_TRUE(window_->music().on());
  // The three-second tone ends by itself and the next entry is shown.
  ASSERT_TRUE(WaitFor([&] { return window_->current_index() == std::optional<size_t>(1); }, 60000));
}

TEST_F(ReadingWindowTest, BackAndForwardReturnToTheRightEntriesAfterAMoveAndADelete) {
  for (const char* name : {"第二章", "第三章", "第四章", "第五章", "第六章"}) {
    window_->SelectEntry(IndexNamed(name));
  }
  window_->command(Command::kMoveUp)->trigger();  // 第六章 before 第五章
  ASSERT_EQ(IndexNamed("第六章"), 4u);
  ASSERT_EQ(ShownName(), "第六章");
  window_->SelectEntry(IndexNamed("第三章"));
  window_->command(Command::kDeleteEntry)->trigger();  // 第三章 into the recycle bin
  ASSERT_EQ(window_->workbench().catalogue().visible_count(), 5u);

  // Back walks the entries in the order they were shown, skipping the deleted one
  // (its slot names no entry), whatever their indices are now.
  std::vector<std::string> shown = {ShownName()};
  for (int step = 0; step < 7; ++step) {
    window_->command(Command::kBack)->trigger();
    shown.push_back(ShownName());
  }
  std::vector<std::string> distinct;
  for (const std::string& name : shown) {
    if (distinct.empty() || distinct.back() != name) {
      distinct.push_back(name);
    }
  }
  const std::vector<std::string> expected_start = {shown.front(), "第六章", "第五章",
                                                   "第四章",      "第二章", "第一章"};
  ASSERT_GE(distinct.size(), expected_start.size()) << ::testing::PrintToString(shown);
  EXPECT_EQ(std::vector<std::string>(distinct.begin(), distinct.begin() + expected_start.size()),
            expected_start)
      << ::testing::PrintToString(shown);

  // Forward goes the same way towards the newest, by the entries, not their indices.
  std::vector<std::string> forward;
  for (int step = 0; step < 8; ++step) {
    window_->command(Command::kForward)->trigger();
    if (forward.empty() || forward.back() != ShownName()) {
      forward.push_back(ShownName());
    }
  }
  const std::vector<std::string> in_order = {"第二章", "第四章", "第五章", "第六章"};
  auto next = forward.begin();
  for (const std::string& name : in_order) {
    next = std::find(next, forward.end(), name);
    ASSERT_NE(next, forward.end()) << name << " in " << ::testing::PrintToString(forward);
  }
}

TEST_F(ReadingWindowTest, TheIndexTabFindsEntriesByPrefixAndPinyinInitials) {
  ReadingAids& aids = window_->reading_aids();
  aids.show_index->trigger();
  ASSERT_EQ(aids.tabs->currentWidget(), aids.index);
  QListWidget* list = aids.index->list();
  ASSERT_EQ(list->count(), 6);
  const auto selected = [&] {
    return list->currentItem() ? list->currentItem()->text() : QString();
  };
  aids.index->pinyin_box()->setChecked(false);
  aids.index->field()->setText(QStringLiteral("第四"));
  EXPECT_EQ(selected(), QStringLiteral("第四章"));
  aids.index->field()->setText(QStringLiteral("DYZ"));
  EXPECT_NE(selected(), QStringLiteral("第一章")) << "initials only with the box ticked";
  aids.index->pinyin_box()->setChecked(true);
  EXPECT_EQ(selected(), QStringLiteral("第一章"));
  aids.index->field()->setText(QStringLiteral("dwz"));
  EXPECT_EQ(selected(), QStringLiteral("第五章"));
  Screenshot("reading-02-index-pinyin");
  QMetaObject::invokeMethod(aids.index->field(), "returnPressed");
  EXPECT_EQ(ShownName(), "第五章");
  EXPECT_EQ(window_->workbench().marks().history().entries[static_cast<size_t>(
                window_->workbench().marks().history().position)],
            window_->workbench().catalogue().NodeAtIndex(IndexNamed("第五章")))
      << "recorded in the history";
}

TEST_F(ReadingWindowTest, BookmarksAndNotesAreKeptAcrossARestart) {
  ReadingAids& aids = window_->reading_aids();
  window_->SelectEntry(2);
  aids.add_entry_bookmark->trigger();
  aids.add_entry_bookmark->trigger();  // once only
  // A page bookmark at the caret of the rich text.
  QTextEdit* editor = window_->rich_text_page()->editor();
  QTextCursor cursor = editor->textCursor();
  cursor.setPosition(5);
  editor->setTextCursor(cursor);
  aids.add_page_bookmark->trigger();
  EXPECT_EQ(prompts_.texts().back(), "页内书签添加成功");
  aids.show_bookmarks->trigger();
  ASSERT_EQ(aids.bookmarks->entry_list()->count(), 1);
  EXPECT_EQ(aids.bookmarks->entry_list()->item(0)->text(), QStringLiteral("第三章"));
  ASSERT_EQ(aids.bookmarks->page_list()->count(), 1);
  EXPECT_EQ(aids.bookmarks->page_list()->item(0)->text(), QStringLiteral("页内书签 1-第三章"));
  aids.open_notes->trigger();
  aids.notes->editor()->setPlainText(QStringLiteral("读到第三章"));
  ASSERT_TRUE(aids.notes->Save());
  Screenshot("reading-03-bookmarks");

  window_->SelectEntry(4);
  window_->OpenPageBookmark(0);
  EXPECT_EQ(ShownName(), "第三章");
  EXPECT_EQ(window_->rich_text_page()->editor()->textCursor().position(), 5);

  // Entry bookmarks go into the book; page bookmarks and notes stay with the reader.
  window_->close();
  window_.reset();
  window_ = MakeWindow("second");
  ASSERT_TRUE(window_->OpenBookFile(book_));
  ReadingAids& again = window_->reading_aids();
  again.show_bookmarks->trigger();
  ASSERT_EQ(again.bookmarks->entry_list()->count(), 1);
  ASSERT_EQ(again.bookmarks->page_list()->count(), 1);
  window_->OpenPageBookmark(0);
  EXPECT_EQ(ShownName(), "第三章");
  EXPECT_EQ(window_->rich_text_page()->editor()->textCursor().position(), 5);
  again.open_notes->trigger();
  EXPECT_EQ(again.notes->editor()->toPlainText(), QStringLiteral("读到第三章"));
}

}  // namespace
}  // namespace mz::gui
