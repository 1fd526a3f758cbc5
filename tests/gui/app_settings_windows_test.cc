// The program-wide settings, the interface language and the end of the program in the
// real main window (Xvfb in the test run). With MZ_SCREENSHOTS naming a folder,
// pictures of the windows are written there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopServices>
#include <QGroupBox>
#include <QSpinBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <memory>
#include <string>

#include "app/appearance_files.h"
#include "app/settings_record.h"
#include "app/skins.h"
#include "app/text_title_format.h"
#include "node_icons.h"
#include "rich_text_page.h"
#include "main_window.h"
#include "sample_book.h"
#include "software_settings_dialog.h"
#include "support/scripted_platform.h"
#include "support/temp_dir.h"
#include "window_checks.h"

namespace mz::gui {
namespace {

namespace fs = std::filesystem;
namespace s = settings;
using testing::Screenshot;
using testing::WaitFor;

// Shared fixture for the main-window settings tests. Each test gets a window root folder, one
// settings folder and a books folder, all temporary. Message boxes and file choices are answered
// by script, so every window a test builds reads the same settings folder and uses the same
// scripted answers.
class AppSettingsWindowTest : public ::testing::Test {
 protected:
  // Builds and shows a main window whose program settings are `record`, marked as read from a
  // file. An empty `language` means no language file. Pictures, links and title formats that a
  // test stores in settings_ before this call are what the new window sees.
  std::unique_ptr<MainWindow> MakeWindow(const SettingsRecord& record,
                                         const fs::path& language = {}) {
    // The scripted setup sends every question the window asks to prompts_ and dialogs_.
    WindowSetup setup =
        testing::ScriptedWindowSetup(settings_.path(), "settings-test", prompts_, dialogs_);
    setup.program_settings = LoadedSettings{record, SettingsSource::kFile};
    setup.language_file = language;
    return testing::ShowMainWindow(root_.path(), std::move(setup));
  }

  // Writes the sample book to books_/sample.mzs on each call. A failure is only recorded by
  // EXPECT_TRUE and the path is still returned, so later steps fail on their own.
  fs::path SampleBook() {
    const fs::path book = books_ / "sample.mzs";
    EXPECT_TRUE(testing::MakeSampleBook(book));
    return book;
  }

  // A command's action can also sit in menus, so a button counts only when its default action is
  // that command and its parent is a QToolBar. Returns null when none matches, which callers guard
  // with ASSERT_NE or use directly.
  static QToolButton* ToolbarButton(MainWindow& window, Command command) {
    for (QToolButton* button : window.findChildren<QToolButton*>()) {
      if (button->defaultAction() == window.command(command) &&
          qobject_cast<QToolBar*>(button->parentWidget()) != nullptr) {
        return button;
      }
    }
    return nullptr;
  }

  // A picture file of one colour (the corner pixel of another colour when given).
  fs::path Picture(const fs::path& file, QSize size, QColor colour,
                   std::optional<QColor> corner = std::nullopt) {
    // Format_RGB32 has no alpha channel, so every pixel in the saved BMP is opaque. Any
    // transparency a window shows must come from how it reads the corner colour.
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    if (corner) {
      picture.setPixelColor(0, 0, *corner);
    }
    // Creates the parent folders first, so a picture can go into a settings subfolder, such as the
    // toolbar icon folder, that does not exist yet.
    fs::create_directories(file.parent_path());
    EXPECT_TRUE(picture.save(QString::fromStdString(file.string()), "BMP"));
    return file;
  }

  // The sample book (books_/sample.mzs) saved again as published.mzs in `mode` by a
  // window with `author`'s settings.
  fs::path PublishedBook(const SettingsRecord& author,
                         OpeningMode mode = OpeningMode::kBrowse) {
    const fs::path book = SampleBook();
    const fs::path published = books_ / "published.mzs";
    // The author's window lives only in this function, so it is destroyed before the caller builds
    // the reader's window.
    std::unique_ptr<MainWindow> window = MakeWindow(author);
    EXPECT_TRUE(window->OpenBookFile(book));
    window->workbench().set_chosen_opening_mode(mode);
    window->workbench().MarkChanged();
    EXPECT_TRUE(window->workbench().SaveTo(published, WriterMode::kSaveAs).ok());
    return published;
  }

  // The File menu is found by its object name, not its title, so the lookup still works after a
  // language file retitles it.
  static QMenu* FileMenu(MainWindow& window) {
    return window.findChild<QMenu*>(QStringLiteral("menu:File"));
  }

  // Folder the windows run in.
  testing::TempDir root_;
  // Settings folder read by every window this fixture makes and written by the settings dialogs.
  testing::TempDir settings_;
  // Holds the books, pictures and language files the tests create.
  testing::TempDir books_;
  // Scripted answers to message boxes and password questions, plus a record of what was shown. The
  // record builds up over a whole test.
  testing::ScriptedPrompts prompts_;
  testing::ScriptedFileDialogs dialogs_;
};

// The window title starts with the floating text, or "mzbook" when that text is empty, then "-无标题"
// because no book is open. Each case also sets the toolbar caption style and the position bar.
TEST_F(AppSettingsWindowTest, TheRecordSetsTitleToolbarAndPositionBar) {
  struct Case {
    const char* title_text;  // GBK
    bool captions;
    bool hide_position_bar;
    const char* expected_title;
  };
  // One case has everything off with empty text; the other has the GBK text with both switches on.
  const Case cases[] = {
      {"", false, false, "mzbook-无标题"},
      {"\xCA\xE9\xB7\xBF", true, true, "书房-无标题"},  // 书房 in GBK
  };
  for (const Case& c : cases) {
    SettingsRecord record = SettingsRecord::Defaults();
    record.SetText(s::kFloatingText, c.title_text);
    record.SetSwitch(s::kToolbarCaptions, c.captions);
    record.SetSwitch(s::kHidePositionBar, c.hide_position_bar);
    std::unique_ptr<MainWindow> window = MakeWindow(record);
    // Compared with startsWith because the title may carry more after the expected prefix.
    EXPECT_TRUE(window->windowTitle().startsWith(QString::fromUtf8(c.expected_title)))
        << window->windowTitle().toStdString();
    QToolButton* save = ToolbarButton(*window, Command::kSaveBook);
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->toolButtonStyle(),
              c.captions ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
    EXPECT_EQ(window->location_bar()->isVisible(), !c.hide_position_bar);
    if (c.captions) {
      Screenshot(*window, "settings-record-title-and-captions");
    }
  }
}

TEST_F(AppSettingsWindowTest, LanguageFileRenamesTheFileMenuAndAToolbarCaption) {
  const fs::path language = books_ / "slanguage.ini";
  // A Windows-style INI file with CRLF line ends. Each section renames only the keys it lists,
  // which the open button's unchanged caption checks below.
  testing::WriteFileBytes(language,
                          "[MainMenu]\r\nFile=Book(&B)\r\n"
                          "[SButtonCa]\r\nSpeedButton4=Store it\r\n"
                          "[SButtonHint]\r\nSpeedButton4=Store the book\r\n"
                          "[PageControl]\r\nTabSheet1=Contents\r\n"
                          "[USERTS]\r\nmstsarr111=Search ended\r\n");
  SettingsRecord record = SettingsRecord::Defaults();
  // Captions are switched on so the renamed caption is actually shown on the save button.
  record.SetSwitch(s::kToolbarCaptions, true);
  std::unique_ptr<MainWindow> window = MakeWindow(record, language);

  ASSERT_NE(FileMenu(*window), nullptr);
  EXPECT_EQ(FileMenu(*window)->title(), QStringLiteral("Book(&B)"));
  QToolButton* save = ToolbarButton(*window, Command::kSaveBook);
  ASSERT_NE(save, nullptr);
  EXPECT_EQ(save->text(), QStringLiteral("Store it"));
  EXPECT_EQ(save->toolTip(), QStringLiteral("Store the book"));
  // The button must grow to fit its new, longer caption; a fixed default width would clip it.
  EXPECT_GE(save->width(), save->fontMetrics().horizontalAdvance(QStringLiteral("Store it")))
      << "the button is as wide as its new caption";
  // What the file does not name keeps its Chinese text.
  EXPECT_EQ(ToolbarButton(*window, Command::kOpenBook)->text(), QStringLiteral("打开"));
  // The message box caption is expected as "MZWS 8.9.6" even though this language file has no key
  // for it.
  EXPECT_EQ(window->language().message_box_caption(), "MZWS 8.9.6");
  Screenshot(*window, "language-file-menu-and-toolbar");

  // A window without a language file keeps the defaults.
  std::unique_ptr<MainWindow> plain = MakeWindow(record, books_ / "missing.ini");
  EXPECT_EQ(FileMenu(*plain)->title(), QStringLiteral("文件(&F)"));
  EXPECT_EQ(ToolbarButton(*plain, Command::kSaveBook)->text(), QStringLiteral("保存"));
}

// The [BLSTR] key words the password question: the title of the last password request must end in
// "-Book password".
TEST_F(AppSettingsWindowTest, LanguageFileWordsCaptionThePasswordPrompts) {
  const fs::path language = books_ / "slanguage.ini";
  testing::WriteFileBytes(language, "[BLSTR]\r\nopenbtsmm=Book password\r\n");
  std::unique_ptr<MainWindow> window = MakeWindow(SettingsRecord::Defaults(), language);
  const fs::path book = SampleBook();
  ASSERT_TRUE(window->OpenBookFile(book));
  // Sets an open password on the loaded book. The arguments are the old password (empty), the new
  // one and its confirmation.
  ASSERT_TRUE(window->workbench().ChangeBookPassword(BookPassword::kOpen, "", "abc", "abc").ok());
  // Scripts the answer before reopening, so the password question that follows is answered with
  // the right password.
  prompts_.ScriptPassword("abc");
  // Reopening the now protected book must ask for its password, which leaves a request in
  // prompts_.
  ASSERT_TRUE(window->OpenBookFile(book));
  ASSERT_FALSE(prompts_.password_requests().empty());
  const std::string title = prompts_.password_requests().back().title;
  EXPECT_TRUE(title.ends_with("-Book password")) << title;
}

// The close event asks whether to save the changed book. Cancel keeps the window, the book, its
// changes and its working folder; No closes and removes the working folder.
TEST_F(AppSettingsWindowTest, ClosingWithUnsavedChangesAsksAndCancelKeepsTheBook) {
  std::unique_ptr<MainWindow> window = MakeWindow(SettingsRecord::Defaults());
  const fs::path book = SampleBook();
  ASSERT_TRUE(window->OpenBookFile(book));
  window->workbench().MarkChanged();
  // The working folder path is captured now so its removal can be checked after the window has
  // closed.
  const fs::path working = window->workbench().working_folder().path();
  ASSERT_TRUE(fs::exists(working));

  prompts_.Script(MessageAnswer::kCancel);
  window->close();
  // Lets the close event be handled before the window's state is checked.
  QApplication::processEvents();
  EXPECT_TRUE(window->isVisible()) << "Cancel keeps the window";
  EXPECT_EQ(window->workbench().book_path(), book);
  EXPECT_TRUE(window->workbench().changed()) << "and the book with its changes";
  EXPECT_TRUE(fs::exists(working));
  ASSERT_FALSE(prompts_.shown().empty());
  EXPECT_NE(prompts_.shown().back().text.find("已修改，是否保存?"), std::string::npos);

  // No discards the changes, so the close goes ahead without saving.
  prompts_.Script(MessageAnswer::kNo);
  window->close();
  QApplication::processEvents();
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(fs::exists(working)) << "a normal exit leaves no working folder";
}

// EndWithoutQuestions asks nothing. The working folder survives only when there were unsaved
// changes, so its existence must equal `changed`: unchanged gives no folder, changed keeps it.
TEST_F(AppSettingsWindowTest, EndWithoutQuestionsKeepsUnsavedWorkOnly) {
  for (bool changed : {false, true}) {
    std::unique_ptr<MainWindow> window = MakeWindow(SettingsRecord::Defaults());
    ASSERT_TRUE(window->OpenBookFile(SampleBook()));
    if (changed) {
      window->workbench().MarkChanged();
    }
    const fs::path working = window->workbench().working_folder().path();
    // prompts_ accumulates across both loop passes, so only prompts added by this call are
    // counted.
    const size_t asked = prompts_.shown().size();
    window->EndWithoutQuestions();
    EXPECT_EQ(prompts_.shown().size(), asked) << "nothing is asked";
    EXPECT_EQ(fs::exists(working), changed) << "changed: " << changed;
  }
}

// Walks all nine dialog pages for screenshots, then changes three fields and stores them. The test
// then checks that the record file holds the changes and that a new window built from it shows
// them.
TEST_F(AppSettingsWindowTest, SettingsDialogOpensOnEveryPageAndItsChangeHoldsAfterARestart) {
  std::unique_ptr<MainWindow> window = MakeWindow(SettingsRecord::Defaults());
  {  // the dialog goes before its window
    SoftwareSettingsDialog dialog(window.get(), window->settings_record(),
                                  SettingsFolder(settings_.path()), prompts_, dialogs_);
    dialog.show();
    ASSERT_TRUE(WaitFor([&] { return dialog.isVisible(); }));
    ASSERT_EQ(dialog.pages()->count(), 9);
    // Each page is made current and waited on until visible, so its screenshot shows that page.
    for (int page = 0; page < dialog.pages()->count(); ++page) {
      dialog.pages()->setCurrentIndex(page);
      ASSERT_TRUE(WaitFor([&] { return dialog.pages()->currentWidget()->isVisible(); }));
      const std::string name = "software-settings-" + std::to_string(page + 1);
      Screenshot(dialog, name.c_str());
    }

    // Fields are looked up by their full numbered Chinese label, so the label text must match
    // exactly.
    auto* title = qobject_cast<QLineEdit*>(
        dialog.FieldControl("15.悬浮窗文字(最多为10个汉字；不显示文字用一个空格)"));
    ASSERT_NE(title, nullptr);
    title->setText(QStringLiteral("书房"));
    auto* captions = qobject_cast<QCheckBox*>(dialog.FieldControl("18.显示图标栏提示文字"));
    ASSERT_NE(captions, nullptr);
    captions->setChecked(true);
    auto* effects = dialog.findChild<QListWidget*>();
    ASSERT_NE(effects, nullptr);
    // The record read back below holds 12 for row 11, so the stored effect number is the list row
    // plus one.
    effects->setCurrentRow(11);  // "11-模糊到清晰"
    // Store writes the record into the settings folder; the file is read back below to check it.
    ASSERT_TRUE(dialog.Store());
    dialog.close();
  }

  // The record is read straight from the file, not from the window, so the check covers what was
  // written to disk.
  const LoadedSettings saved = ReadSettingsFile(SettingsFolder(settings_.path()).RecordFile());
  ASSERT_EQ(saved.source, SettingsSource::kFile);
  EXPECT_EQ(saved.record.version(), "8.9.6") << "a deliberate save stamps the version";
  EXPECT_EQ(saved.record.Integer(s::kTransitionEffect), 12);
  EXPECT_TRUE(saved.record.Switch(s::kToolbarCaptions));

  // The first window is closed and destroyed before the next is built, so the new window's look
  // comes only from the saved record.
  window->close();
  window.reset();
  std::unique_ptr<MainWindow> again = MakeWindow(saved.record);
  EXPECT_TRUE(again->windowTitle().startsWith(QStringLiteral("书房-无标题")))
      << again->windowTitle().toStdString();
  EXPECT_EQ(ToolbarButton(*again, Command::kSaveBook)->toolButtonStyle(),
            Qt::ToolButtonTextUnderIcon);
}

// The stored picture is seen only by windows built afterwards, so a second window is made. The
// centre pixel of its tree viewport must be the picture's red.
TEST_F(AppSettingsWindowTest, ChosenCataloguePictureIsShownBehindTheTree) {
  std::unique_ptr<MainWindow> window = MakeWindow(SettingsRecord::Defaults());
  QImage picture(64, 64, QImage::Format_RGB32);
  picture.fill(QColor(200, 30, 40));
  const fs::path source = books_ / "red.bmp";
  ASSERT_TRUE(picture.save(QString::fromStdString(source.string())));
  // Copies the red picture into the settings folder as the catalogue background.
  ASSERT_TRUE(
      StorePicture(SettingsFolder(settings_.path()), kCatalogueBackgroundPicture, source).ok());
  std::unique_ptr<MainWindow> again = MakeWindow(SettingsRecord::Defaults());
  const QImage tree = again->catalogue_tree()->viewport()->grab().toImage();
  EXPECT_EQ(tree.pixelColor(tree.width() / 2, tree.height() / 2), QColor(200, 30, 40));
  Screenshot(*again, "settings-catalogue-background");
}

// The author's colours, menu colours, toolbar gradient and captions travel in a
// browse-mode book and are shown by a reader whose own settings are the defaults; the
// same reader opening a normal-mode book keeps their own look.
TEST_F(AppSettingsWindowTest, ABrowseModeBookShowsTheAuthorsLook) {
  SettingsRecord author = SettingsRecord::Defaults();
  // Worked example: 0x00203040 read as BBGGRR is blue 20, green 30, red 40. A style sheet writes
  // that as #403020, the string checked below.
  author.SetInteger(s::kMenuBackground, 0x00203040);  // 0x00BBGGRR
  author.SetInteger(s::kMenuText, 0x00F0F0F0);
  // 0x0080C0E0 gives red E0, green C0, blue 80, the window colour the reader is expected to show.
  author.SetInteger(s::kMainWindowColour, 0x0080C0E0);
  author.SetSwitch(s::kToolbarCaptions, true);
  author.SetSwitch(s::kToolbarGradient, true);
  const uint8_t gradient[] = {220, 20, 20, 20, 20, 220};  // red to blue, left to right
  // The six gradient bytes are stored one at a time from kGradientStart onward.
  for (size_t i = 0; i < 6; ++i) {
    author.SetByte(s::kGradientStart + i, gradient[i]);
  }
  const fs::path book = SampleBook();
  const fs::path published = books_ / "published.mzs";
  {
    std::unique_ptr<MainWindow> window = MakeWindow(author);
    ASSERT_TRUE(window->OpenBookFile(book));
    EXPECT_TRUE(window->menuBar()->styleSheet().contains(QStringLiteral("#403020")));
    window->workbench().set_chosen_opening_mode(OpeningMode::kBrowse);
    window->workbench().MarkChanged();
    ASSERT_TRUE(window->workbench().SaveTo(published, WriterMode::kSaveAs).ok());
  }

  std::unique_ptr<MainWindow> reader = MakeWindow(SettingsRecord::Defaults());
  ASSERT_TRUE(reader->OpenBookFile(book));
  // A normal-mode book carries no look, so the reader's menu bar keeps an empty style sheet.
  EXPECT_TRUE(reader->menuBar()->styleSheet().isEmpty()) << "a normal-mode book: own look";
  ASSERT_TRUE(reader->OpenBookFile(published));
  ASSERT_EQ(reader->workbench().opening_mode(), OpeningMode::kBrowse);
  EXPECT_TRUE(reader->menuBar()->styleSheet().contains(QStringLiteral("#403020")));
  EXPECT_EQ(reader->palette().color(QPalette::Window), QColor(0xE0, 0xC0, 0x80));
  QToolButton* find = ToolbarButton(*reader, Command::kFind);
  ASSERT_NE(find, nullptr);
  EXPECT_EQ(find->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
  // The toolbar carries the author's gradient, red to blue from left to right. (Its
  // pixels are not compared: under Xvfb the bar of a browse-mode book grabs black.)
  QToolBar* bar = qobject_cast<QToolBar*>(find->parentWidget());
  const QImage shot = Screenshot(*reader, "settings-browse-book-authors-look");
  // The toolbar's rectangle is mapped into window coordinates, because the screenshot is of the
  // whole window.
  const QRect place(bar->mapTo(reader.get(), QPoint(0, 0)), bar->size());
  const QColor left = shot.pixelColor(place.left() + 1, place.bottom() - 1);
  const QColor right = shot.pixelColor(place.right() - 1, place.bottom() - 1);
  EXPECT_GT(left.red(), 150) << left.name().toStdString();
  EXPECT_LT(left.blue(), 100) << left.name().toStdString();
  EXPECT_GT(right.blue(), 150) << right.name().toStdString();
  EXPECT_LT(right.red(), 100) << right.name().toStdString();
}

// A reader who has seen the author's look of a browse-mode book gets their own back
// with the next normal-mode book, and after a read-only book with a new book (a
// browse-mode book starts none).
TEST_F(AppSettingsWindowTest, TheAuthorsLookIsUndoneByTheNextNormalBook) {
  // The author's menu and window colours and gradient differ from the reader's own (#405060 menus,
  // E0E0E0 window), so either look can be told apart.
  SettingsRecord author = SettingsRecord::Defaults();
  author.SetInteger(s::kMenuBackground, 0x00203040);
  author.SetInteger(s::kMainWindowColour, 0x0080C0E0);
  author.SetSwitch(s::kToolbarGradient, true);
  const uint8_t gradient[] = {220, 20, 20, 20, 20, 220};
  for (size_t i = 0; i < 6; ++i) {
    author.SetByte(s::kGradientStart + i, gradient[i]);
  }
  SettingsRecord own = SettingsRecord::Defaults();
  own.SetInteger(s::kMenuBackground, 0x00605040);  // 0x00BBGGRR: #405060
  own.SetInteger(s::kMainWindowColour, 0x00E0E0E0);

  struct Case {
    OpeningMode published_mode;
    bool then_new_book;  // else the sample book in normal mode
    const char* screenshot;
  };
  // The browse case undoes the look by opening a normal book. The read-only case undoes it with a
  // new book.
  const Case cases[] = {
      {OpeningMode::kBrowse, false, "settings-authors-look-undone"},
      {OpeningMode::kReadOnly, true, "settings-new-book-own-look"},
  };
  for (const Case& c : cases) {
    // Each case publishes the sample book again in its own opening mode.
    const fs::path published = PublishedBook(author, c.published_mode);
    std::unique_ptr<MainWindow> reader = MakeWindow(own);
    ASSERT_TRUE(reader->OpenBookFile(published));
    ASSERT_EQ(reader->workbench().opening_mode(), c.published_mode);
    // The author's look must be showing before the next book, or the later checks would prove
    // nothing.
    ASSERT_TRUE(reader->menuBar()->styleSheet().contains(QStringLiteral("#403020")));
    if (c.then_new_book) {
      reader->NewBookCommand();
    } else {
      ASSERT_TRUE(reader->OpenBookFile(books_ / "sample.mzs"));
    }
    // Both routes must leave the reader in normal mode with their own menu colour and window
    // colour.
    EXPECT_EQ(reader->workbench().opening_mode(), OpeningMode::kNormal);
    EXPECT_TRUE(reader->menuBar()->styleSheet().contains(QStringLiteral("#405060")))
        << reader->menuBar()->styleSheet().toStdString();
    EXPECT_EQ(reader->palette().color(QPalette::Window), QColor(0xE0, 0xE0, 0xE0));
    QToolBar* bar = qobject_cast<QToolBar*>(ToolbarButton(*reader, Command::kFind)->parentWidget());
    const QImage shot = Screenshot(*reader, c.screenshot);
    // A pixel near the toolbar's bottom left; the author's gradient would make it strongly red
    // with little blue.
    const QColor left = shot.pixelColor(bar->mapTo(reader.get(), QPoint(1, bar->height() - 2)));
    EXPECT_FALSE(left.red() > 150 && left.blue() < 100) << "no gradient: " << left.name().toStdString();
  }
}

// The banner picture sits in a row above the toolbar or after it in the toolbar's
// row; a click opens its link only when that is an http or https address.
TEST_F(AppSettingsWindowTest, TheBannerShowsAboveOrBesideTheToolbar) {
  struct Case {
    bool above;
    const char* address;
    bool opens;
    const char* screenshot;
  };
  // The second case's address is a file URL, which a click must not open.
  const Case cases[] = {
      {true, "https://example.org/books", true, "settings-banner-above"},
      {false, "file:///etc/passwd", false, "settings-banner-beside"},
  };
  const SettingsFolder folder(settings_.path());
  // A 300×40 green picture; its height is what the banner is waited on to reach.
  const fs::path source = Picture(books_ / "banner.bmp", QSize(300, 40), QColor(30, 160, 60));
  ASSERT_TRUE(StorePicture(folder, kBannerPicture, source).ok());
  for (const Case& c : cases) {
    // c.above chooses whether the banner gets its own row above the toolbar or shares the
    // toolbar's row.
    ASSERT_TRUE(WriteLinkSettings(folder, LinkSettings{"", c.address, false, c.above, false}).ok());
    std::unique_ptr<MainWindow> window = MakeWindow(SettingsRecord::Defaults());
    BannerBar* banner = window->banner();
    ASSERT_NE(banner, nullptr);
    // Waits for the layout to settle at the picture's height before positions are compared.
    ASSERT_TRUE(WaitFor([&] { return banner->isVisible() && banner->height() == 40; }));
    QToolBar* bar = qobject_cast<QToolBar*>(ToolbarButton(*window, Command::kFind)->parentWidget());
    const QRect banner_place(banner->mapTo(window.get(), QPoint(0, 0)), banner->size());
    const QRect bar_place(bar->mapTo(window.get(), QPoint(0, 0)), bar->size());
    // Above means the banner ends at or before the toolbar's top edge. Beside means it starts at
    // or after the toolbar's right edge and overlaps its height.
    if (c.above) {
      EXPECT_LE(banner_place.bottom(), bar_place.top());
    } else {
      EXPECT_GE(banner_place.left(), bar_place.right());
      EXPECT_LT(banner_place.top(), bar_place.bottom());
    }
    const QImage shot = Screenshot(*window, c.screenshot);
    EXPECT_EQ(shot.pixelColor(banner_place.left() + 5, banner_place.top() + 5),
              QColor(30, 160, 60));
    std::vector<QUrl> opened;
    // Replaces the opener with one that records addresses, so the click starts no browser and the
    // count shows whether it was taken.
    banner->set_opener([&](const QUrl& address) { opened.push_back(address); });
    QTest::mouseClick(banner, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(opened.size(), c.opens ? 1u : 0u) << c.address;
  }
  // A Flash banner is accepted but cannot be shown.
  const fs::path flash = books_ / "banner.swf";
  // A file that starts with a Flash header is stored as the banner; the window must accept it and
  // leave the banner hidden.
  testing::WriteFileBytes(flash, "FWS\x09 not played here");
  ASSERT_TRUE(StorePicture(folder, kBannerPicture, flash).ok());
  std::unique_ptr<MainWindow> window = MakeWindow(SettingsRecord::Defaults());
  EXPECT_FALSE(window->banner()->isVisible());
}

// Toolbar icons from "btpic/n.bmp" and catalogue icons from "11.bmp"..."20.bmp" replace
// the drawn ones; a picture larger than an icon may be keeps the default.
TEST_F(AppSettingsWindowTest, CustomIconsReplaceTheToolbarAndCatalogueIcons) {
  const SettingsFolder folder(settings_.path());
  // 16.bmp is the find button's icon, because the find command is expected to show this red.
  Picture(folder.ToolbarIconFolder() / "16.bmp", QSize(24, 24), QColor(200, 20, 20));
  // 2000×2000 is too large for an icon, so the print button must keep its default.
  Picture(folder.ToolbarIconFolder() / "65.bmp", QSize(2000, 2000), QColor(20, 20, 200));
  // A white corner on a green 16×16 picture; the corner colour is expected to become transparent
  // in the catalogue icon.
  Picture(folder.PictureFolder() / "11.bmp", QSize(16, 16), QColor(20, 180, 20),
          QColor(255, 255, 255));
  std::unique_ptr<MainWindow> window = MakeWindow(SettingsRecord::Defaults());
  const QImage find = window->command(Command::kFind)->icon().pixmap(24, 24).toImage();
  EXPECT_EQ(find.pixelColor(12, 12), QColor(200, 20, 20));
  const QImage print = window->command(Command::kPrint)->icon().pixmap(24, 24).toImage();
  EXPECT_FALSE(testing::HasColour(print, QColor(20, 20, 200))) << "too large: the default stays";
  // kFirstCustomNodeImage is the slot filled from 11.bmp.
  const QImage page = NodeImage(kFirstCustomNodeImage).pixmap(16, 16).toImage();
  EXPECT_EQ(page.pixelColor(8, 8), QColor(20, 180, 20));
  EXPECT_EQ(page.pixelColor(0, 0).alpha(), 0) << "the corner colour is transparent";
  EXPECT_FALSE(NodeImage(kFirstCustomNodeImage + 1).isNull()) << "slot 2: the drawn image";
  Screenshot(*window, "settings-custom-icons");

  // Without the files the defaults come back for the next window.
  fs::remove_all(folder.ToolbarIconFolder());
  fs::remove(folder.PictureFolder() / "11.bmp");
  std::unique_ptr<MainWindow> again = MakeWindow(SettingsRecord::Defaults());
  const QImage default_find = again->command(Command::kFind)->icon().pixmap(24, 24).toImage();
  EXPECT_FALSE(testing::HasColour(default_find, QColor(200, 20, 20)));
  EXPECT_NE(NodeImage(kFirstCustomNodeImage).pixmap(16, 16).toImage().pixelColor(8, 8),
            QColor(20, 180, 20));
}

// The start-up skin colours the window; a browse-mode book's reader may change it from
// the skin menu, which normal mode does not show.
TEST_F(AppSettingsWindowTest, TheSkinColoursTheWindowAndItsMenuServesBrowseMode) {
  const SettingsFolder folder(settings_.path());
  SettingsRecord record = SettingsRecord::Defaults();
  // Start skin 1 must set the window colour to that skin's window colour from SkinOf, and the skin
  // menu stays hidden in normal mode.
  record.SetByte(s::kStartSkin, 1);
  std::unique_ptr<MainWindow> window = MakeWindow(record);
  const SkinColours wood = *SkinOf(1, folder);
  EXPECT_EQ(window->skin(), 1);
  EXPECT_EQ(window->palette().color(QPalette::Window),
            QColor(wood.window.red, wood.window.green, wood.window.blue));
  QMenu* skins = window->findChild<QMenu*>(QStringLiteral("menu:Skins"));
  ASSERT_NE(skins, nullptr);
  EXPECT_FALSE(skins->menuAction()->isVisible());
  Screenshot(*window, "settings-skin-wood");
  window.reset();

  // Published with default settings in browse mode, which makes the skin menu visible and starts
  // the reader with no skin.
  const fs::path published = PublishedBook(SettingsRecord::Defaults());
  std::unique_ptr<MainWindow> reader = MakeWindow(SettingsRecord::Defaults());
  ASSERT_TRUE(reader->OpenBookFile(published));
  EXPECT_EQ(reader->skin(), kNoSkin);
  skins = reader->findChild<QMenu*>(QStringLiteral("menu:Skins"));
  ASSERT_TRUE(skins->menuAction()->isVisible());
  // Action index 3 selects skin 4, so the menu's order is skin number minus one. The choice is
  // also written into the open book's header.
  skins->actions().at(3)->trigger();  // 淡蓝皮肤
  EXPECT_EQ(reader->skin(), 4);
  EXPECT_EQ(reader->workbench().blocks().header.skin(), 4);
  const SkinColours blue = *SkinOf(4, folder);
  EXPECT_EQ(reader->palette().color(QPalette::Window),
            QColor(blue.window.red, blue.window.green, blue.window.blue));
  Screenshot(*reader, "settings-skin-light-blue");
}

// The author's text document title travels in a browse-mode book and formats the
// first line of its rich text for a reader who has no title format of their own.
TEST_F(AppSettingsWindowTest, ABrowseModeBookCarriesTheTextDocumentTitle) {
  const SettingsFolder folder(settings_.path());
  TextTitleFormat title;
  title.font = "WenQuanYi Micro Hei";
  title.point_size = 26;
  // The low byte is red, so 0x000000C0 is expected back as QColor(0xC0, 0, 0).
  title.colour = 0x000000C0;  // dark red
  title.centred = true;
  ASSERT_TRUE(WriteTextTitleFormat(folder, title).ok());
  // The format is written, the book is published, and then the format is removed from the settings
  // folder. A reader's title format can therefore only come from the book.
  const fs::path published = PublishedBook(SettingsRecord::Defaults());
  RemoveTextTitleFormat(folder);

  std::unique_ptr<MainWindow> reader = MakeWindow(SettingsRecord::Defaults());
  ASSERT_TRUE(reader->OpenBookFile(published));
  QTextEdit* editor = reader->rich_text_page()->editor();
  // The rich text loads after the open returns, so the test waits until the editor has text.
  ASSERT_TRUE(WaitFor([&] { return !editor->toPlainText().isEmpty(); }));
  const QTextBlock first = editor->document()->firstBlock();
  const QTextCharFormat format = first.begin().fragment().charFormat();
  EXPECT_EQ(format.fontPointSize(), 26);
  EXPECT_EQ(format.foreground().color(), QColor(0xC0, 0, 0));
  // Only the horizontal bits of the alignment are compared.
  EXPECT_EQ(first.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
  const QTextCharFormat body = first.next().begin().fragment().charFormat();
  // The next block is body text and must not take the title's 26-point size.
  EXPECT_NE(body.fontPointSize(), 26) << "only the title line";
  Screenshot(*reader, "settings-text-document-title");
}

// A document whose program is missing shows its notice with "确认已安装"; confirming
// hands it to the desktop's program. The setting "24" leaves the button out.
TEST_F(AppSettingsWindowTest, ConfirmingAProgramInstalledOpensTheDocumentInIt) {
  const fs::path book = SampleBook();
  const fs::path movie = books_ / "movie.swf";
  testing::WriteFileBytes(movie, "FWS\x09 a movie");
  // Uses the MZ_MZS_BINARY tool through the shell to add the movie to the sample book. Paths are
  // single-quoted and output is discarded; a non-zero exit fails the test.
  ASSERT_EQ(std::system(("'" + std::string(MZ_MZS_BINARY) + "' add '" + book.string() + "' '" +
                         movie.string() + "' > /dev/null")
                            .c_str()),
            0);
  for (bool hide_button : {false, true}) {
    SettingsRecord record = SettingsRecord::Defaults();
    record.SetSwitch(s::kNoReaderInstallPrompt, hide_button);
    std::unique_ptr<MainWindow> window = MakeWindow(record);
    ASSERT_TRUE(window->OpenBookFile(book));
    // Selecting the movie shows the notice pane. The confirm button exists either way;
    // s::kNoReaderInstallPrompt only hides it.
    window->SelectEntry(4);  // the movie, last of the sample book
    auto* confirm = window->findChild<QPushButton*>(QStringLiteral("notice:confirm-installed"));
    ASSERT_NE(confirm, nullptr);
    ASSERT_TRUE(WaitFor([&] { return window->document_pane()->front() == Pane::kNotice; }));
    EXPECT_EQ(confirm->isVisible(), !hide_button);
    if (hide_button) {
      continue;
    }
    Screenshot(*window, "settings-confirm-installed");
    // The desktop's program is played by a text browser that takes the file's address.
    QTextBrowser opened;
    // Routes file URLs to the browser's setSource slot, so the click records the file's address
    // instead of starting a program.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "setSource");
    confirm->click();
    // Removes the handler so later tests open file URLs normally again.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    EXPECT_EQ(fs::path(opened.source().toLocalFile().toStdString()).extension(), ".swf");
    // After confirming, the notice hides its button.
    EXPECT_FALSE(confirm->isVisible());
  }
}

// "55.文本文档标题" in the settings dialog writes the title file at OK and deletes it
// when unchecked.
TEST_F(AppSettingsWindowTest, TheSettingsDialogWritesAndDeletesTheTextDocumentTitle) {
  const SettingsFolder folder(settings_.path());
  std::unique_ptr<MainWindow> window = MakeWindow(SettingsRecord::Defaults());
  // The first pass turns the title on and expects the group unchecked because nothing is stored
  // yet. The second pass turns it off and expects it checked from the first pass's file.
  for (bool on : {true, false}) {
    SoftwareSettingsDialog dialog(window.get(), window->settings_record(), folder, prompts_,
                                  dialogs_);
    QGroupBox* group = nullptr;
    // Keeps the last group whose title begins with "55.".
    for (QGroupBox* each : dialog.findChildren<QGroupBox*>()) {
      if (each->title().startsWith(QStringLiteral("55."))) {
        group = each;
      }
    }
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->isChecked(), !on) << "shows what is stored";
    group->setChecked(on);
    group->findChild<QLineEdit*>()->setText(QStringLiteral("黑体"));
    group->findChild<QSpinBox*>()->setValue(20);
    for (QCheckBox* box : group->findChildren<QCheckBox*>()) {
      // Checks only the "居中" box, so the stored format is centred and not bold.
      box->setChecked(box->text() == QStringLiteral("居中"));
    }
    ASSERT_TRUE(dialog.Store());
    // The file exists only when the group was checked at Store; unchecking deletes it.
    const std::optional<TextTitleFormat> stored = ReadTextTitleFormat(folder);
    ASSERT_EQ(stored.has_value(), on);
    if (on) {
      EXPECT_EQ(stored->font, "黑体");
      EXPECT_EQ(stored->point_size, 20);
      EXPECT_TRUE(stored->centred);
      EXPECT_FALSE(stored->bold);
    }
  }
}

}  // namespace
}  // namespace mz::gui
