// The magnifier and the page-flip reading of a published book in real windows under
// Xvfb. A published page-flip book is made by the real mzs from pictures of distinct
// colours; read here it shows the page-flip view instead of the main window, keeps the
// page read last, and the real program made from it starts straight into the view.
// Screenshots go to MZ_SCREENSHOTS.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/screen_files.h"
#include "app/startup.h"
#include "base/ini_file.h"
#include "floating_window.h"
#include "loading_window.h"
#include "magnifier.h"
#include "main_window.h"
#include "page_flip_spread.h"
#include "page_flip_view.h"
#include "qt_text.h"
#include "screen_window.h"
#include "support/scripted_platform.h"
#include "support/temp_dir.h"
#include "window_checks.h"

namespace mz::gui {
namespace {

namespace fs = std::filesystem;
using testing::WaitFor;

// The six pages each get their own colour, so a grab of the screen can tell which pages are
// showing.
const QColor kPageColours[] = {QColor(200, 40, 40),  QColor(40, 160, 40),  QColor(40, 40, 200),
                               QColor(200, 160, 40), QColor(160, 40, 200), QColor(40, 200, 200)};

class SmallWindowsTest : public ::testing::Test {
 protected:
  // Prompts that no case answers get OK, so an unexpected message box does not stall a test.
  void SetUp() override { prompts_.SetFallback(MessageAnswer::kOk); }

  // A page-flip e-book of six pictures, made by the real mzs with the real mzbook.
  fs::path PublishPageFlipBook() {
    const fs::path folder = books_.path();
    std::string names;
    for (int i = 0; i < 6; ++i) {
      QImage picture(600, 800, QImage::Format_RGB32);
      picture.fill(kPageColours[i]);
      const std::string name = "pic" + std::to_string(i) + ".jpg";
      // Pictures of 600x800 go next to the book as pic0.jpg to pic5.jpg; names collects them
      // space-separated for the add command.
      EXPECT_TRUE(picture.save(QString::fromStdString((folder / name).string()), "JPEG", 90));
      names += " " + name;
    }
    const std::string mzs = MZ_MZS_BINARY;
    // One shell line makes, fills and publishes the book, with paths in single quotes and output
    // discarded; only the exit status of 0 is checked.
    const std::string script = "cd '" + folder.string() + "' && '" + mzs + "' new book.mzs && '" +
                               mzs + "' add book.mzs" + names + " && '" + mzs +
                               "' publish-exe --page-flip book.mzs 翻页读本 --template '" +
                               MZ_MZBOOK_BINARY + "' > /dev/null";
    EXPECT_EQ(std::system(script.c_str()), 0) << script;
    // The published program is written under the same folder, with the name given to publish-exe.
    return folder / "翻页读本";
  }

  // A main window, not shown, reading the book carried in `program`.
  std::unique_ptr<MainWindow> ReaderOf(const fs::path& program) {
    // Each reader gets a fresh working folder under root_, which the exit removes; the tests below
    // rely on that removal.
    Result<WorkingFolder> working = WorkingFolder::Create(root_.path(), LocalTime::Now());
    EXPECT_TRUE(working.ok());
    auto window = std::make_unique<MainWindow>(
        std::move(*working),
        testing::ScriptedWindowSetup(settings_.path(), "reader", prompts_, dialogs_));
    // CarriedBookStart finds where the book starts inside the program. On failure the expectation
    // records it and 0 is passed, so the test goes on rather than crashing.
    const Result<std::optional<uint64_t>> start = CarriedBookStart(program);
    EXPECT_TRUE(start.ok() && start->has_value());
    EXPECT_TRUE(window->OpenCarriedBook(program, start.ok() ? start->value_or(0) : 0));
    return window;
  }

  testing::TempDir root_;
  testing::TempDir settings_;
  testing::TempDir books_;
  testing::ScriptedPrompts prompts_;
  testing::ScriptedFileDialogs dialogs_;
};

TEST_F(SmallWindowsTest, APageFlipBookIsReadInThePageFlipViewFromThePageReadLast) {
  const fs::path program = PublishPageFlipBook();
  std::unique_ptr<MainWindow> window = ReaderOf(program);
  ASSERT_TRUE(window->ReadsPageFlipBook());
  window->ShowAtStart(false);
  PageFlipView* view = window->page_flip_view();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(WaitFor([&] { return view->isVisible(); }));
  EXPECT_FALSE(window->isVisible()) << "the view replaces the main window";
  // The view opens on the first spread, pages 1 and 2.
  EXPECT_EQ(view->page_box()->text(), QStringLiteral("1-2"));

  ASSERT_TRUE(view->TurnForward());
  // The turn is animated, so the page box is read only after the spread area stops turning.
  ASSERT_TRUE(WaitFor([&] { return !view->spread_area()->turning(); }));
  EXPECT_EQ(view->page_box()->text(), QStringLiteral("3-4"));

  // The automatic turn: on after a number of seconds, off at 0.
  view->SetAutoTurnSeconds(1);
  // The seconds become the timer interval in milliseconds.
  EXPECT_EQ(view->auto_turn().interval(), 1000);
  // Waiting for spread 2 proves the timer turned a page on its own, starting from spread 1.
  ASSERT_TRUE(WaitFor([&] { return view->spread() >= 2; }));
  view->SetAutoTurnSeconds(0);
  EXPECT_FALSE(view->auto_turn().isActive());
  ASSERT_TRUE(WaitFor([&] { return !view->spread_area()->turning(); }));
  const QString read_last = view->page_box()->text();
  // The left leaf of spread 2 or later is at least 4, and this is the value the close must store.
  const size_t left_leaf = view->left_leaf();
  EXPECT_GE(left_leaf, 4u);

  const fs::path working = window->workbench().working_folder().path();
  view->close();
  // The view's close ends the reading: the place is kept and the exit cleans up.
  EXPECT_TRUE(WaitFor([&] { return !fs::exists(working); }));
  const fs::path places = settings_.path() / "mzinif.ini";
  // The place is stored in the section named by pgb and the book's name, under the key boookstart
  // spelled as written, with the window's width beside it.
  EXPECT_EQ(IniReadInteger(places, "pgb翻页读本", "boookstart", -1), static_cast<int>(left_leaf));
  EXPECT_GT(IniReadInteger(places, "pgb翻页读本", "width", 0), 100);
  window.reset();

  std::unique_ptr<MainWindow> again = ReaderOf(program);
  again->ShowAtStart(false);
  ASSERT_NE(again->page_flip_view(), nullptr);
  // A second reader of the same program must open on the page read last.
  EXPECT_EQ(again->page_flip_view()->page_box()->text(), read_last);
  // The automatic turn is switched off first so no turn runs while the view closes.
  again->page_flip_view()->SetAutoTurnSeconds(0);
  again->page_flip_view()->close();
}

TEST_F(SmallWindowsTest, ThePublishedProgramStartsStraightIntoThePageFlipView) {
  const fs::path program = PublishPageFlipBook();
  // The program runs with settings and working folders of its own.
  const fs::path home = books_.path() / "home";
  fs::create_directories(home / "config");
  fs::create_directories(home / "tmp");
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // Settings and temporary files of the child go under home, keeping the test's own settings and
  // working folders apart from it.
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                     QString::fromStdString((home / "config").string()));
  environment.insert(QStringLiteral("TMPDIR"), QString::fromStdString((home / "tmp").string()));
  // The child must not inherit the platform variable given to the test process, so it draws on the
  // real display.
  environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
  QProcess reader;
  reader.setProcessEnvironment(environment);
  reader.start(QString::fromStdString(program.string()), {});
  ASSERT_TRUE(reader.waitForStarted(20000));
  // Two pages side by side: the first and the second picture on the screen at once.
  QWidget anchor;
  const auto two_pages = [&] {
    const QImage screen = anchor.screen()->grabWindow(0).toImage();
    return testing::HasColour(screen, kPageColours[0]) &&
           testing::HasColour(screen, kPageColours[1]);
  };
  // Two pages side by side means the colours of the first and second picture are on the screen
  // together. The wait allows up to 90 seconds for the program to unpack and draw.
  const bool shown = WaitFor(two_pages, 90000);
  testing::Screenshot(anchor, "pageflip_published_book_start", testing::ShotArea::kWholeScreen);
  reader.terminate();
  // The child is stopped before the verdict, and its error output is printed only if the view
  // never appeared.
  EXPECT_TRUE(reader.waitForFinished(30000));
  EXPECT_TRUE(shown) << reader.readAllStandardError().toStdString();
}

// Records the text of every loading window that shows.
class LoadingWindowSpy : public QObject {
 public:
  // Installed on the application, the filter sees the Show event of every object. It matches the
  // object name first, then the type, keeps the text of each showing and the size of the last one,
  // and returns false so no event is blocked.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show &&
        watched->objectName() == QStringLiteral("loading-window")) {
      if (auto* window = qobject_cast<LoadingWindow*>(watched)) {
        shown.push_back(window->text());
        size = window->size();
      }
    }
    return false;
  }
  QStringList shown;
  QSize size;
};

TEST_F(SmallWindowsTest, ALargeBrowseBookShowsTheLoadingWindowWhileItOpens) {
  std::unique_ptr<MainWindow> window = testing::ShowMainWindow(
      root_.path(), testing::ScriptedWindowSetup(settings_.path(), "large", prompts_, dialogs_));
  ASSERT_NE(window, nullptr);
  Workbench& author = window->workbench();
  // 201 catalogue entries make the book large enough for the loading window to appear.
  for (int i = 0; i < 201; ++i) {
    const EntryRecord record = EntryRecord::CreateNew(false, LocalTime::Now(), SystemRandom());
    ASSERT_TRUE(
        author.catalogue()
            .Insert(Place::AtRoot(CatalogueTree::kVisible), "entry" + std::to_string(i), record)
            .ok());
  }
  // The book is marked changed so that SaveTo writes it in browse mode.
  author.MarkChanged();
  author.set_chosen_opening_mode(OpeningMode::kBrowse);
  const fs::path book = books_.path() / "large.mzs";
  ASSERT_TRUE(author.SaveTo(book, WriterMode::kSaveAs).ok());

  LoadingWindowSpy spy;
  // The spy listens only while the book opens, so exactly one loading window with kLoadingText
  // must show.
  qApp->installEventFilter(&spy);
  ASSERT_TRUE(window->OpenBookFile(book));
  qApp->removeEventFilter(&spy);
  EXPECT_EQ(spy.shown, QStringList{QString::fromUtf8(kLoadingText)});
  EXPECT_EQ(spy.size, QSize(434, 88));
  // The loading window is gone once the opening ends.
  EXPECT_TRUE(WaitFor([&] { return window->loading_window() == nullptr; }))
      << "closed when the opening ends";
}

TEST_F(SmallWindowsTest, TheMagnifierShowsTheScreenUnderThePointerEnlarged) {
  std::unique_ptr<MainWindow> window = testing::ShowMainWindow(
      root_.path(), testing::ScriptedWindowSetup(settings_.path(), "lens", prompts_, dialogs_));
  ASSERT_NE(window, nullptr);
  // A patch of colour low on the screen, out of the magnifier's way.
  QWidget patch(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  QPalette colours = patch.palette();
  colours.setColor(QPalette::Window, QColor(230, 120, 20));
  patch.setPalette(colours);
  patch.setAutoFillBackground(true);
  patch.setGeometry(500, 600, 200, 150);
  patch.show();
  ASSERT_TRUE(WaitFor([&] { return patch.isVisible(); }));
  // Pending events are processed so the patch is painted before the first capture.
  QApplication::processEvents();

  Magnifier* lens = window->ShowMagnifierCommand();
  ASSERT_NE(lens, nullptr);
  ASSERT_TRUE(WaitFor([&] { return lens->isVisible(); }));
  const QRect screen = lens->screen()->availableGeometry();
  // The magnifier sits at the top of the available screen area and spans its full width.
  EXPECT_EQ(lens->frameGeometry().top(), screen.top());
  EXPECT_EQ(lens->width(), screen.width());
  EXPECT_TRUE(lens->running());

  // Nothing to save before the first picture.
  lens->SavePicture();
  ASSERT_FALSE(prompts_.texts().empty());
  EXPECT_EQ(prompts_.texts().back(), kNothingToSaveMessage);

  ASSERT_TRUE(WaitFor([&] {
    // The capture repeats until the patch's colour reaches the picture, since the patch may take a
    // moment to reach the screen.
    lens->Capture(QPoint(600, 675));
    return testing::HasColour(lens->picture(), QColor(230, 120, 20));
  }));
  // Tick measures from the last capture at 600,675, so it follows the more-than-six-pixels rule of
  // CaptureDue.
  EXPECT_FALSE(lens->Tick(QPoint(605, 675))) << "5 pixels: no new picture";
  EXPECT_TRUE(lens->Tick(QPoint(607, 675))) << "7 pixels: a new picture";
  testing::Screenshot(*lens, "magnifier");

  // A zoom of 12 is refused and the zoom stays; 4 is taken.
  lens->SetFields(QStringLiteral("12"), QStringLiteral("2000"));
  // A zoom of 12 fails the check, its message is shown, and the zoom of 2 in force stays. The
  // accepted 3000 then becomes the refresh timer's interval.
  EXPECT_FALSE(lens->ApplySettingsFields());
  EXPECT_EQ(prompts_.texts().back(), kZoomRangeMessage);
  EXPECT_DOUBLE_EQ(lens->settings().zoom, 2);
  lens->SetFields(QStringLiteral("4"), QStringLiteral("3000"));
  EXPECT_TRUE(lens->ApplySettingsFields());
  EXPECT_DOUBLE_EQ(lens->settings().zoom, 4);
  EXPECT_EQ(lens->timer().interval(), 3000);

  lens->SetBarShown(false);
  EXPECT_FALSE(lens->bar_shown());
  // Double-clicking the picture label brings the hidden bar back.
  QTest::mouseDClick(lens->findChild<QLabel*>(QStringLiteral("magnifier:picture")), Qt::LeftButton);
  EXPECT_TRUE(lens->bar_shown()) << "a double-click brings the bar back";
  lens->close();
  EXPECT_FALSE(lens->running());
}

// A published book with a start screen, an end screen and the setting that shows the
// floating tile: the tile follows the start screen, without paste and import; the end
// screen's file goes once the closing window has loaded it, and a click on the closing
// window ends the program.
TEST_F(SmallWindowsTest, TheStartScreenLeadsToTheTileAndTheClosingWindowEndsTheProgram) {
  std::unique_ptr<MainWindow> author = testing::ShowMainWindow(
      root_.path(), testing::ScriptedWindowSetup(settings_.path(), "author", prompts_, dialogs_));
  ASSERT_NE(author, nullptr);
  // The book needs one visible entry before it is saved; the wait covers the entry being made.
  author->MakeTextEntry(QStringLiteral("正文"));
  ASSERT_TRUE(WaitFor([&] { return author->workbench().catalogue().visible_count() == 1; }));
  const fs::path screens = ScreenFolder(settings_.path());
  // Start and end screens are stored in distinct colours in the settings' screen folder, so the
  // closing window's grab can be told apart.
  for (const auto& [screen, colour] : {std::pair{Screen::kStart, QColor(30, 90, 160)},
                                       std::pair{Screen::kEnd, QColor(160, 60, 30)}}) {
    QImage picture(360, 220, QImage::Format_RGB32);
    picture.fill(colour);
    const fs::path file = books_.path() / (screen == Screen::kStart ? "cover.jpg" : "end.jpg");
    ASSERT_TRUE(picture.save(PathText(file), "JPG"));
    ASSERT_TRUE(StoreScreen(screens, screen, ScreenContent{file, {}}).ok());
  }
  Workbench& book = author->workbench();
  book.blocks().header.set_browse_floating_window(1);
  // A one-second click delay, a 60-second start auto close and a 59-second end close are all
  // within the ranges the timing rules keep.
  book.blocks().settings.set_start_click_delay(1);
  book.blocks().settings.set_start_auto_close(60);
  book.blocks().settings.set_end_close_delay(59);
  book.set_chosen_opening_mode(OpeningMode::kBrowse);
  book.MarkChanged();
  const fs::path published = books_.path() / "published.mzs";
  ASSERT_TRUE(book.SaveTo(published, WriterMode::kSaveAs).ok());
  // The author window is closed before a separate reader opens the saved book.
  author.reset();

  Result<WorkingFolder> working = WorkingFolder::Create(root_.path(), LocalTime::Now());
  ASSERT_TRUE(working.ok());
  auto reader = std::make_unique<MainWindow>(
      std::move(*working),
      testing::ScriptedWindowSetup(settings_.path(), "reader", prompts_, dialogs_));
  ASSERT_TRUE(reader->OpenBookFile(published));
  reader->ShowAtStart(false);
  // The start screen is up and clickable before the main window or the tile exists.
  auto* start = qobject_cast<ScreenWindow*>(reader->screen_window());
  ASSERT_NE(start, nullptr);
  ASSERT_TRUE(WaitFor([&] { return start->isVisible() && start->clickable(); }));
  EXPECT_FALSE(reader->isVisible()) << "the start screen comes first";
  EXPECT_EQ(reader->floating_window(), nullptr);
  testing::Screenshot(*start, "small-windows-start-screen", testing::ShotArea::kWholeScreen);

  QTest::mouseClick(start, Qt::LeftButton);
  // Posted deletions are flushed so the start screen is really gone before the main window and the
  // tile are awaited.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(WaitFor([&] { return reader->isVisible() && reader->floating_window() != nullptr; }));
  FloatingWindow* tile = reader->floating_window();
  ASSERT_TRUE(WaitFor([&] { return tile->isVisible(); }));
  // The tile comes with editing disabled, and in browse mode it has no menu at all.
  EXPECT_TRUE(tile->editing_disabled());
  EXPECT_EQ(tile->PopupMenu(), nullptr) << "browse mode offers no menu";
  testing::Screenshot(*reader, "small-windows-tile-after-start-screen",
                      testing::ShotArea::kWholeScreen);

  const fs::path end_file = reader->workbench().resource_folder() / "qdfile2.jpg";
  ASSERT_TRUE(fs::exists(end_file));
  const fs::path working_path = reader->workbench().working_folder().path();
  // The first close is refused because the closing window has to show first.
  EXPECT_FALSE(reader->close()) << "the closing window comes first";
  auto* closing = qobject_cast<ScreenWindow*>(reader->screen_window());
  ASSERT_NE(closing, nullptr);
  ASSERT_TRUE(WaitFor([&] { return closing->isVisible(); }));
  // Once the closing window has loaded the end picture, its file in the resource folder is
  // removed.
  EXPECT_FALSE(fs::exists(end_file)) << "loaded, the picture's file goes";
  EXPECT_FALSE(tile->isVisible());
  EXPECT_TRUE(testing::HasColour(testing::Screenshot(*closing, "small-windows-closing-window"),
                                 QColor(160, 60, 30)));

  ASSERT_TRUE(WaitFor([&] { return closing->clickable(); }));
  QTest::mouseClick(closing, Qt::LeftButton);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // After the click on the closing window, the suspended close goes on, and the working folder
  // vanishing shows that the exit ran.
  EXPECT_TRUE(WaitFor([&] { return !fs::exists(working_path); })) << "the close resumed";
}

}  // namespace
}  // namespace mz::gui
