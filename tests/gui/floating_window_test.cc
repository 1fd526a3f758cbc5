// The floating window in the real program: two files dropped on it (a simulated drop
// event) are imported into the open book, web pages after the other files; dropped text
// becomes a text entry; a read-only book takes nothing; the tile fades after the
// pointer leaves it, and the clipboard watch turns new clipboard texts into entries;
// with the paste-as-page setting the clipboard becomes a web page; closing the tile ends
// the program and keeps its bounds. The reading keys of a read-only book.
#include "floating_window.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QCursor>
#include <QDropEvent>
#include <QEnterEvent>
#include <QMimeData>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>

#include "base/gbk.h"
#include "base/ini_file.h"
#include "main_window.h"
#include "rich_text_page.h"
#include "support/scripted_platform.h"
#include "support/temp_dir.h"
#include "window_checks.h"

namespace mz::gui {
namespace {

namespace fs = std::filesystem;

// Of the five names only "a.htm" and "e.html" count as web pages. They move to the end in drop
// order, while "c.HTML" stays among b.txt and d.jpg because the extension is compared with its
// case as written.
TEST(DroppedFilesTest, WebPagesComeAfterTheOtherFilesInDropOrder) {
  const std::vector<fs::path> dropped = {"a.htm", "b.txt", "c.HTML", "d.jpg", "e.html"};
  EXPECT_EQ(OrderDroppedFiles(dropped),
            (std::vector<fs::path>{"b.txt", "c.HTML", "d.jpg", "a.htm", "e.html"}))
      << "\".htm\" is looked for as it is written";
}

// Each test gets a new main window over empty temporary folders, with scripted prompts and file
// dialogs, and the floating tile already shown.
class FloatingWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Any prompt the test does not script is answered with OK, so it never waits for a person.
    prompts_.SetFallback(MessageAnswer::kOk);
    window_ = testing::ShowMainWindow(
        root_.path(), testing::ScriptedWindowSetup(settings_.path(), "tile", prompts_, dialogs_));
    ASSERT_NE(window_, nullptr);
    // Showing the tile can finish after the command returns, so SetUp polls until it is visible
    // before any test uses it.
    tile_ = window_->ShowFloatingWindowCommand();
    ASSERT_NE(tile_, nullptr);
    ASSERT_TRUE(testing::WaitFor([&] { return tile_->isVisible(); }));
  }

  // The file is written in binary, so bytes such as "\r\n" reach the disk exactly as given.
  fs::path Write(const std::string& name, const std::string& bytes) {
    const fs::path file = files_.path() / name;
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }

  // Drops `data` on the tile as the window system would deliver it.
  bool DropOnTile(QMimeData& data) {
    const QPointF centre(tile_->width() / 2.0, tile_->height() / 2.0);
    // A drop follows the drag's entry, which the tile must accept first.
    QDragEnterEvent enter(centre.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tile_, &enter);
    // A refused entry means the window system would never deliver the drop, so false is returned
    // without sending one.
    if (!enter.isAccepted()) {
      return false;
    }
    QDropEvent drop(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tile_, &drop);
    // The caller sees whether the tile took the drop. In text mode a file drop is declined even
    // when the user agrees to switch modes.
    return drop.isAccepted();
  }

  // Catalogue names are converted from GBK to UTF-8 in visible order, so they can be compared with
  // the UTF-8 literals in the tests.
  std::vector<std::string> Names() {
    const Catalogue& catalogue = window_->workbench().catalogue();
    std::vector<std::string> names;
    for (size_t i = 0; i < catalogue.visible_count(); ++i) {
      names.push_back(gbk::ToUtf8Lossy(catalogue.name(catalogue.NodeAtIndex(i))));
    }
    return names;
  }

  testing::TempDir root_;
  testing::TempDir settings_;
  testing::TempDir files_;
  testing::ScriptedPrompts prompts_;
  testing::ScriptedFileDialogs dialogs_;
  // Members are destroyed in reverse order, so the window goes before the prompts, dialogs and
  // temporary folders it was set up with.
  std::unique_ptr<MainWindow> window_;
  FloatingWindow* tile_ = nullptr;
};

TEST_F(FloatingWindowTest, TwoDroppedFilesAreImported) {
  const fs::path page =
      Write("page.htm", "<html><head><title>网页</title></head><body>p</body></html>");
  const fs::path text = Write("notes.txt", "some notes\r\n");
  // Without this line the tile would stay in the mode the next test uses, where dropped files
  // raise a question instead of being imported.
  tile_->set_drop_mode(FloatingWindow::DropMode::kFiles);
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(page.string())),
                QUrl::fromLocalFile(QString::fromStdString(text.string()))});
  EXPECT_TRUE(DropOnTile(data));
  // The import can end after the drop event returns, so the test polls for both entries.
  ASSERT_TRUE(testing::WaitFor([&] { return Names().size() == 2; }));
  // The text file first, the page after it.
  const Catalogue& catalogue = window_->workbench().catalogue();
  // The page was dropped first, but web pages are ordered last, so the text file sits at index 0.
  EXPECT_EQ(catalogue.record(catalogue.NodeAtIndex(0)).document_kind(), DocumentKind::kRichText);
  EXPECT_EQ(catalogue.record(catalogue.NodeAtIndex(1)).document_kind(),
            DocumentKind::kWebPageFolder);
  EXPECT_TRUE(window_->workbench().changed());
}

TEST_F(FloatingWindowTest, DroppedTextBecomesATextEntryAndFilesInTextModeOfferTheSwitch) {
  QMimeData text;
  text.setText(QStringLiteral("拖来的文字\n第二行"));
  EXPECT_TRUE(DropOnTile(text));
  ASSERT_TRUE(testing::WaitFor([&] { return Names().size() == 1; }));
  // The entry takes its name from the first line of the dropped text only.
  EXPECT_EQ(Names().front(), "拖来的文字");

  // Answering Yes accepts the offer to switch the tile to file mode.
  prompts_.SetFallback(MessageAnswer::kYes);
  QMimeData files;
  files.setUrls({QUrl::fromLocalFile(QString::fromStdString(Write("x.txt", "x").string()))});
  // A file drop in text mode is refused. It asks kDropFilesQuestion, and the Yes answer switches
  // the mode.
  EXPECT_FALSE(DropOnTile(files));
  EXPECT_EQ(prompts_.texts().back(), kDropFilesQuestion);
  EXPECT_EQ(tile_->drop_mode(), FloatingWindow::DropMode::kFiles);
  EXPECT_EQ(Names().size(), 1u) << "the switch imports nothing by itself";
}

TEST_F(FloatingWindowTest, TheTileFadesAfterThePointerLeaves) {
  // Before the pointer enters, the tile sits at its resting opacity.
  EXPECT_NEAR(tile_->windowOpacity(), FloatingWindow::kRestingOpacity, 0.01);
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), tile_->mapToGlobal(QPointF(5, 5)));
  QApplication::sendEvent(tile_, &enter);
  EXPECT_NEAR(tile_->windowOpacity(), FloatingWindow::kHoverOpacity, 0.01);
  // The pointer is elsewhere on the screen: the tile fades once the delay is over.
  QCursor::setPos(tile_->screen()->geometry().center());
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(tile_, &leave);
  // Leaving only starts the fade timer, whose interval is the fade delay; the opacity changes when
  // the timer fires.
  EXPECT_TRUE(tile_->fade().isActive());
  EXPECT_EQ(tile_->fade().interval(), FloatingWindow::kFadeDelayMs);
  ASSERT_TRUE(testing::WaitFor(
      [&] { return std::abs(tile_->windowOpacity() - FloatingWindow::kFadedOpacity) < 0.01; }));
}

TEST_F(FloatingWindowTest, TheClipboardWatchTurnsEachNewTextIntoAnEntry) {
  QApplication::clipboard()->setText(QStringLiteral("早先的文字"));
  tile_->SetClipboardWatch(true);
  EXPECT_TRUE(tile_->watching_clipboard());
  // Switching the watch on clears the clipboard, so the text placed there earlier never becomes an
  // entry.
  EXPECT_TRUE(QApplication::clipboard()->text().isEmpty()) << "switching it on clears it";
  EXPECT_TRUE(Names().empty());
  QApplication::clipboard()->setText(QStringLiteral("监视到的文字"));
  ASSERT_TRUE(testing::WaitFor([&] { return Names().size() == 1; }));
  EXPECT_EQ(Names().front(), "监视到的文字");

  tile_->SetClipboardWatch(false);
  QApplication::clipboard()->setText(QStringLiteral("不再监视"));
  // A one-second WaitFor is expected to time out, since no entry appears once the watch is off.
  EXPECT_FALSE(testing::WaitFor([&] { return Names().size() > 1; }, 1000));
}

TEST_F(FloatingWindowTest, WithThePasteAsPageSettingTheClipboardBecomesAWebPage) {
  window_->settings_record().SetSwitch(settings::kFloatingPasteAsPage, true);
  // The surrounding spaces of the first line are trimmed from the page's name.
  QApplication::clipboard()->setText(QStringLiteral("  剪贴板里的网页  \n正文"));
  tile_->PasteClipboard();
  ASSERT_TRUE(testing::WaitFor([&] { return Names().size() == 1; }));
  const Catalogue& catalogue = window_->workbench().catalogue();
  EXPECT_EQ(catalogue.record(catalogue.NodeAtIndex(0)).document_kind(),
            DocumentKind::kWebPageFolder);
  EXPECT_EQ(Names().front(), "剪贴板里的网页") << "named after its first line";

  window_->settings_record().SetSwitch(settings::kFloatingPasteAsPage, false);
  // The clipboard still holds the same text. With the setting off, the same paste is added second,
  // as a rich-text entry.
  tile_->PasteClipboard();
  ASSERT_TRUE(testing::WaitFor([&] { return Names().size() == 2; }));
  EXPECT_EQ(catalogue.record(catalogue.NodeAtIndex(1)).document_kind(), DocumentKind::kRichText);
}

TEST_F(FloatingWindowTest, MinimisedTheMainWindowHidesAndADoubleClickOnTheTileBringsItBack) {
  window_->showMinimized();
  // Minimising hides the main window, so the test waits for the hide and not for the minimised
  // state.
  ASSERT_TRUE(testing::WaitFor([&] { return window_->isHidden(); }));
  QTest::mouseDClick(tile_, Qt::LeftButton);
  EXPECT_TRUE(testing::WaitFor([&] { return window_->isVisible() && !window_->isMinimized(); }));
}

TEST_F(FloatingWindowTest, ClosingTheTileEndsTheProgramAndKeepsItsBounds) {
  tile_->move(300, 120);
  // The window system can apply the move later, so the test polls for the new top-left corner.
  ASSERT_TRUE(testing::WaitFor([&] { return tile_->geometry().topLeft() == QPoint(300, 120); }));
  const fs::path working = window_->workbench().working_folder().path();
  // Closing the tile runs the program's exit: the main window hides and the workbench's working
  // folder is removed.
  EXPECT_TRUE(tile_->close());
  EXPECT_FALSE(window_->isVisible());
  EXPECT_FALSE(fs::exists(working)) << "the exit's clean-up ran";
  const fs::path places = settings_.path() / "mzinif.ini";
  // Each default of -1 makes a missing key fail the comparison instead of passing by chance.
  EXPECT_EQ(IniReadInteger(places, kFloatingWindowSection, "left", -1), 300);
  EXPECT_EQ(IniReadInteger(places, kFloatingWindowSection, "top", -1), 120);
  EXPECT_EQ(IniReadInteger(places, kFloatingWindowSection, "width", -1), 67);
  EXPECT_EQ(IniReadInteger(places, kFloatingWindowSection, "height", -1), 56);
}

TEST_F(FloatingWindowTest, AReadOnlyBookPagesWithSpaceAndEnterAndSwallowsCtrlN) {
  for (const char* text : {"第一篇", "第二篇", "第三篇"}) {
    window_->MakeTextEntry(QString::fromUtf8(text));
  }
  ASSERT_TRUE(testing::WaitFor([&] { return Names().size() == 3; }));
  Workbench& author = window_->workbench();
  // The opening mode is chosen before saving, so the saved book reopens read-only.
  author.set_chosen_opening_mode(OpeningMode::kReadOnly);
  const fs::path book = files_.path() / "reading.mzs";
  ASSERT_TRUE(author.SaveTo(book, WriterMode::kSaveAs).ok());
  ASSERT_TRUE(window_->OpenBookFile(book));
  ASSERT_TRUE(window_->workbench().read_only());
  ASSERT_TRUE(window_->ShowEntryNamed("第一篇"));
  window_->activateWindow();
  QWidget* reader = window_->rich_text_page()->editor();
  // Each key is typed into the document, as a reader would after looking at it.
  const auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // The key must land in the editor, so focus is set and confirmed before each click.
    reader->setFocus();
    EXPECT_TRUE(testing::WaitFor([&] { return QApplication::focusWidget() == reader; }));
    QTest::keyClick(reader, key, modifiers);
  };
  // Indexes start at 0, with "第一篇" at 0. Space goes to 1 and then 2, and Return steps back to 1.
  // The 99 makes a missing index fail every comparison.
  const auto shown = [&] { return window_->current_index().value_or(99); };

  press(Qt::Key_Space);
  EXPECT_TRUE(testing::WaitFor([&] { return shown() == 1; }));
  press(Qt::Key_Space);
  EXPECT_TRUE(testing::WaitFor([&] { return shown() == 2; }));
  press(Qt::Key_Return);
  EXPECT_TRUE(testing::WaitFor([&] { return shown() == 1; }));

  // Ctrl+N would start a new book: swallowed, unless the catalogue has the focus.
  QSignalSpy new_book(window_->command(Command::kNewBook), &QAction::triggered);
  press(Qt::Key_N, Qt::ControlModifier);
  // Pending events are processed, so an action that Ctrl+N had triggered would already be counted.
  QApplication::processEvents();
  EXPECT_EQ(new_book.count(), 0);
  EXPECT_EQ(Names().size(), 3u);

  // The book can turn the paging keys off.
  window_->workbench().blocks().settings.set_space_enter_page_turn_off(true);
  // With paging turned off in the book's settings, Space leaves the reader on index 1.
  press(Qt::Key_Space);
  QApplication::processEvents();
  EXPECT_EQ(shown(), 1u);
}

}  // namespace
}  // namespace mz::gui
