// Upgrade files beside an e-book executable, in the real window (Xvfb in the test run):
// the executable mzs made from the sample book starts with the entries of the upgrade
// files in its folder appended, their documents read from the upgrade files; a file made
// for another upgrade password is told and left out. With MZ_SCREENSHOTS naming a
// folder, a picture of the catalogue is written there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "base/atomic_file.h"
#include "base/gbk.h"
#include "documents/plain_text.h"
#include "documents/rich_text_store.h"
#include "main_window.h"
#include "sample_book.h"
#include "storage/book_reader.h"
#include "storage/upgrade_file.h"
#include "support/scripted_platform.h"
#include "support/temp_dir.h"
#include "window_checks.h"

namespace mz::gui {
namespace {

namespace fs = std::filesystem;
using testing::Screenshot;

// Runs mzs with `arguments` (quoted by the caller); its standard output.
std::string Mzs(const std::string& arguments, const fs::path& out) {
  const std::string command =
      std::string(MZ_MZS_BINARY) + " " + arguments + " > '" + out.string() + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  Result<std::string> text = ReadFile(out);
  return text.ok() ? *text : std::string();
}

std::string Quoted(const fs::path& path) {
  return "'" + path.string() + "'";
}

class UpgradeWindowTest : public ::testing::Test {
 protected:
  UpgradeWindowTest() {
    ::setenv("XDG_CONFIG_HOME", (dir_.path() / "config").c_str(), 1);
    fs::create_directories(dir_.path() / "root");
  }

  // A one-entry book named `name` holding the rich text `text`.
  fs::path UpgradeBook(const std::string& name, const std::string& text) {
    const fs::path document = dir_.path() / (name + ".rtf");
    EXPECT_TRUE(WriteFileAtomically(document, "{\\rtf1\\ansicpg936 " + text + "}").ok());
    const fs::path book = dir_.path() / (name + ".mzs");
    Mzs("new " + Quoted(book), out_);
    Mzs("add " + Quoted(book) + " " + Quoted(document), out_);
    return book;
  }

  mz::testing::TempDir dir_;
  fs::path out_ = dir_.path() / "out.txt";
  mz::testing::ScriptedPrompts prompts_;
  mz::testing::ScriptedFileDialogs dialogs_;
};

TEST_F(UpgradeWindowTest, CarriedBookStartsWithTheUpgradeFilesBesideIt) {
  // The published executable: the sample book in browse mode with an upgrade password.
  const fs::path book = dir_.path() / "sample.mzs";
  ASSERT_TRUE(testing::MakeSampleBook(book));
  ASSERT_EQ(std::system(("printf 'up\\nup\\n' | " + std::string(MZ_MZS_BINARY) + " passwd " +
                         Quoted(book) + " --upgrade")
                            .c_str()),
            0);
  Mzs("settings " + Quoted(book) + " opening-mode=browse", out_);
  const fs::path folder = dir_.path() / "published";
  fs::create_directories(folder);
  const fs::path exe = folder / "春晓读本";
  Mzs("publish-exe " + Quoted(book) + " " + Quoted(exe) + " --template " + Quoted(MZ_MZBOOK_BINARY),
      out_);
  fs::remove(book);

  // Two upgrades for it and one made for another book's upgrade password.
  const fs::path first = UpgradeBook("补充一", "first upgrade");
  const fs::path second = UpgradeBook("补充二", "second upgrade");
  std::string made =
      Mzs("upgrade-file " + Quoted(first) + " " + Quoted(folder) + " --main " + Quoted(exe), out_);
  made = made.substr(0, made.find('\n'));
  ASSERT_TRUE(made.ends_with("-1.wsj")) << made;
  const std::string base = made.substr(0, made.size() - std::string("-1.wsj").size());
  Mzs("upgrade-file " + Quoted(second) + " " + Quoted(folder) + " --main " + Quoted(exe), out_);
  const fs::path other = UpgradeBook("别的书", "other");
  ASSERT_EQ(std::system(("printf 'down\\ndown\\n' | " + std::string(MZ_MZS_BINARY) + " passwd " +
                         Quoted(other) + " --upgrade")
                            .c_str()),
            0);
  // Made for the other book, it is named after that book's notes file; moved to the
  // executable's next name, the window finds it and must refuse it.
  std::string made_for_other = Mzs(
      "upgrade-file " + Quoted(second) + " " + Quoted(folder) + " --main " + Quoted(other), out_);
  made_for_other = made_for_other.substr(0, made_for_other.find('\n'));
  const std::string third = base + "-3.wsj";
  fs::rename(made_for_other, third);

  Result<uint64_t> start = LocateBook(exe);
  ASSERT_TRUE(start.ok()) << start.status().message();
  std::unique_ptr<MainWindow> window = testing::ShowMainWindow(
      dir_.path() / "root",
      testing::ScriptedWindowSetup(dir_.path() / "settings", "test", prompts_, dialogs_));
  ASSERT_TRUE(window);
  ASSERT_TRUE(window->OpenCarriedBook(exe, *start));
  const Catalogue& catalogue = window->workbench().catalogue();
  ASSERT_EQ(catalogue.visible_count(), 6u);
  for (auto [index, name, text] :
       {std::tuple<size_t, const char*, const char*>{4, "补充一", "first upgrade"},
        {5, "补充二", "second upgrade"}}) {
    EXPECT_EQ(catalogue.name(catalogue.NodeAtIndex(index)), *gbk::FromUtf8(name));
    EXPECT_EQ(catalogue.Depth(catalogue.NodeAtIndex(index)), 0u);
    Result<rich::RichText> document =
        LoadRichText(*catalogue.RecordAtIndex(index), window->workbench().data_sources());
    ASSERT_TRUE(document.ok()) << document.status().message();
    EXPECT_EQ(PlainTextOfRichTextUtf8(*document).substr(0, std::string(text).size()), text);
  }
  bool told = false;
  for (const std::string& message : prompts_.texts()) {
    told = told || message == std::string(kUpgradePasswordMismatchMessage) + third;
  }
  EXPECT_TRUE(told);
  window->SelectEntry(5);
  Screenshot(*window, "carried_book_with_upgrade_entries");
}

}  // namespace
}  // namespace mz::gui
