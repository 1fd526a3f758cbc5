// The e-book executable in real windows (Xvfb in the test run): a copy of mzbook made
// by mzs opens its carried book in browse mode with the file commands hidden; the
// window publishes the current branch with an icon and a launcher; the generation
// dialog takes only PNG icons. With MZ_SCREENSHOTS naming a folder, pictures of the
// windows are written there.
#include <gtest/gtest.h>

#include <QAction>
#include <QBuffer>
#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/launcher_entry.h"
#include "base/atomic_file.h"
#include "main_window.h"
#include "publish_exe_dialog.h"
#include "sample_book.h"
#include "storage/book_reader.h"
#include "support/scripted_platform.h"
#include "support/temp_dir.h"
#include "window_checks.h"

namespace mz::gui {
namespace {

namespace fs = std::filesystem;
using testing::Screenshot;

// A small PNG picture.
std::string PngBytes() {
  QImage image(32, 32, QImage::Format_RGB32);
  image.fill(QColor(200, 40, 40));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

// The catalogue as `mzs tree` prints it.
std::string TreeOf(const fs::path& book, const fs::path& out) {
  const std::string command =
      std::string(MZ_MZS_BINARY) + " tree '" + book.string() + "' > '" + out.string() + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  Result<std::string> text = ReadFile(out);
  return text.ok() ? *text : std::string();
}

class PublishExeWindowTest : public ::testing::Test {
 protected:
  // Points XDG_CONFIG_HOME into the test folder, overwriting any value already set, so whatever
  // configuration the windows write stays inside this test's temporary directory.
  PublishExeWindowTest() {
    ::setenv("XDG_CONFIG_HOME", (dir_.path() / "config").c_str(), 1);
    fs::create_directories(dir_.path() / "root");
  }

  // Each call builds a fresh window rooted at dir/root, with settings under dir/settings and the
  // instance name "test", and wires in the fixture's scripted prompts and file dialogs so a test
  // can queue answers and check what was shown.
  std::unique_ptr<MainWindow> NewWindow() {
    return testing::ShowMainWindow(
        dir_.path() / "root",
        testing::ScriptedWindowSetup(dir_.path() / "settings", "test", prompts_, dialogs_));
  }

  // Declared first so the directory exists before the constructor body uses its path.
  mz::testing::TempDir dir_;
  mz::testing::ScriptedPrompts prompts_;
  mz::testing::ScriptedFileDialogs dialogs_;
};

TEST_F(PublishExeWindowTest, CarriedBookOpensInBrowseModeWithoutFileCommands) {
  const fs::path book = dir_.path() / "sample.mzs";
  ASSERT_TRUE(testing::MakeSampleBook(book));
  const fs::path exe = dir_.path() / "春晓读本";
  // Each path sits in single quotes, so spaces and the non-ASCII name reach mzs as single
  // arguments; --template names the reader program that the executable is built from.
  const std::string command = std::string(MZ_MZS_BINARY) + " publish-exe '" + book.string() +
                              "' '" + exe.string() + "' --template '" + MZ_MZBOOK_BINARY + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  fs::remove(book);  // the executable carries its own copy

  // LocateBook gives the offset where the carried book starts inside the executable; the test
  // fails on zero, because the book must follow the program's own bytes.
  Result<uint64_t> start = LocateBook(exe);
  ASSERT_TRUE(start.ok()) << start.status().message();
  ASSERT_GT(*start, 0u);
  std::unique_ptr<MainWindow> window = NewWindow();
  ASSERT_TRUE(window);
  ASSERT_TRUE(window->OpenCarriedBook(exe, *start));
  EXPECT_TRUE(window->carries_book());
  EXPECT_EQ(window->workbench().opening_mode(), OpeningMode::kBrowse);
  // The sample book shows four entries; the branch published in the next test holds three of them.
  EXPECT_EQ(window->workbench().catalogue().visible_count(), 4u);
  // Each file command must be both hidden and disabled, not merely hidden.
  for (Command each : {Command::kNewBook, Command::kOpenBook, Command::kSaveBook}) {
    EXPECT_FALSE(window->command(each)->isVisible());
    EXPECT_FALSE(window->command(each)->isEnabled());
  }
  // Looked up by object name instead of through command(), so renaming that object breaks this
  // check.
  auto* publish = window->findChild<QAction*>(QStringLiteral("command:PublishExe"));
  ASSERT_NE(publish, nullptr);
  EXPECT_FALSE(publish->isVisible());
  EXPECT_TRUE(window->windowTitle().contains(QStringLiteral("春晓读本")))
      << window->windowTitle().toStdString();
  Screenshot(*window, "carried_book_browse_mode");
}

TEST_F(PublishExeWindowTest, WindowPublishesTheCurrentBranchWithIconAndLauncher) {
  const fs::path book = dir_.path() / "sample.mzs";
  ASSERT_TRUE(testing::MakeSampleBook(book));
  ::setenv("XDG_DATA_HOME", (dir_.path() / "data").c_str(), 1);
  std::unique_ptr<MainWindow> window = NewWindow();
  ASSERT_TRUE(window);
  // Publishing from the window builds the executable from this reader program.
  window->set_reader_program(MZ_MZBOOK_BINARY);
  ASSERT_TRUE(window->OpenBookFile(book));
  window->SelectEntry(0);  // 前言 with 春晓 and 山水 below it
  const fs::path exe = dir_.path() / "out" / "branch";
  fs::create_directories(exe.parent_path());
  // Queues the path that the save dialog will answer with when PublishExecutable asks for a
  // target.
  dialogs_.Script(exe);
  PublishExeChoice choice;
  choice.mode = OpeningMode::kNormal;
  choice.icon_png = PngBytes();
  choice.branch_only = true;
  choice.make_launcher = true;
  ASSERT_TRUE(window->PublishExecutable(choice));

  EXPECT_EQ(fs::status(exe).permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
  const std::string tree = TreeOf(exe, dir_.path() / "tree.txt");
  // Three lines are expected: entry 0 and the two entries below it, with nothing from the rest of
  // the book.
  EXPECT_EQ(std::count(tree.begin(), tree.end(), '\n'), 3) << tree;
  EXPECT_EQ(tree.find("示例"), std::string::npos) << tree;
  // The book is unchanged by publishing, and stays the window's book.
  EXPECT_EQ(window->workbench().book_path(), book);
  EXPECT_FALSE(window->workbench().changed());

  const fs::path applications = dir_.path() / "data" / "applications";
  ASSERT_TRUE(fs::is_directory(applications));
  // Counts every file in the applications folder, so a second launcher or a stray file fails the
  // count of one.
  int entries = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(applications)) {
    ++entries;
    Result<std::string> text = ReadFile(entry.path());
    ASSERT_TRUE(text.ok());
    EXPECT_NE(text->find("Exec=\"" + exe.string() + "\""), std::string::npos) << *text;
    const size_t icon = text->find("Icon=");
    ASSERT_NE(icon, std::string::npos) << *text;
    // "Icon=" is five characters, so the path runs from icon+5 up to the end of that line; for
    // "Icon=/x/a.png\n" it is "/x/a.png".
    const std::string icon_path = text->substr(icon + 5, text->find('\n', icon) - icon - 5);
    // The icon file must hold exactly the PNG bytes from the choice.
    EXPECT_EQ(*ReadFile(icon_path), choice.icon_png);
  }
  EXPECT_EQ(entries, 1);
  ::unsetenv("XDG_DATA_HOME");
}

TEST_F(PublishExeWindowTest, DialogTakesOnlyPngIconsAndGivesItsChoice) {
  // The last argument names the current entry; with a name the branch-only box is usable, and with
  // "" it is ignored (see the end of this test).
  PublishExeDialog dialog(nullptr, prompts_, dialogs_, "前言");
  testing::ShowNow(dialog);
  EXPECT_TRUE(dialog.browse_mode()->isChecked());
  EXPECT_TRUE(dialog.branch_only()->isEnabled());

  const fs::path not_png = dir_.path() / "icon.ico";
  const fs::path png = dir_.path() / "icon.png";
  const fs::path too_large = dir_.path() / "large.png";
  // The length argument keeps the leading zero bytes, which the plain C-string constructor would
  // stop at.
  testing::WriteFileBytes(not_png, std::string("\0\0\1\0 an icon file", 18));
  testing::WriteFileBytes(png, PngBytes());
  // The file starts like a valid PNG but is at least kMaxIconBytes longer, so it can only be
  // refused for its size, not its format.
  testing::WriteFileBytes(too_large, PngBytes() + std::string(kMaxIconBytes, '\0'));
  EXPECT_FALSE(dialog.TakeIcon(not_png));
  EXPECT_FALSE(dialog.TakeIcon(too_large));
  // One message per refused icon, in the order they were tried.
  ASSERT_EQ(prompts_.shown().size(), 2u);
  EXPECT_EQ(prompts_.shown()[0].text, kIconNotPngMessage);
  EXPECT_EQ(prompts_.shown()[1].text, kIconTooLargeMessage);
  // A refused icon leaves the choice without one.
  EXPECT_TRUE(dialog.choice().icon_png.empty());
  ASSERT_TRUE(dialog.TakeIcon(png));

  dialog.normal_mode()->setChecked(true);
  dialog.branch_only()->setChecked(true);
  dialog.make_launcher()->setChecked(true);
  const PublishExeChoice choice = dialog.choice();
  EXPECT_EQ(choice.mode, OpeningMode::kNormal);
  EXPECT_TRUE(choice.branch_only);
  EXPECT_TRUE(choice.make_launcher);
  EXPECT_EQ(choice.icon_png, PngBytes());
  Screenshot(dialog, "publish_exe_dialog");

  // With no entry name, a ticked branch-only box still yields branch_only == false.
  PublishExeDialog no_entry(nullptr, prompts_, dialogs_, "");
  no_entry.branch_only()->setChecked(true);
  EXPECT_FALSE(no_entry.choice().branch_only);
}

}  // namespace
}  // namespace mz::gui
