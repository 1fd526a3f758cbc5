// The start-up decision, the sweep of stale working folders, the
// language file and the error report.
#include "app/startup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "app/error_report.h"
#include "app/language.h"
#include "base/line_file.h"
#include "storage/working_folder.h"
#include "support/temp_dir.h"

namespace mz {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::WriteFileBytes;

// The first CarriedBooks flag lets an empty path or MZWSEXEFILE, in any case, open the executable
// book. The second flag lets a help-book name open the help book, and without it that name is
// refused. An existing path opens, a missing one is refused, and a message is set exactly when the
// choice is kRefuse.
TEST(DecideWhatToOpenTest, Cases) {
  struct Case {
    const char* book;
    CarriedBooks carried;
    OpenChoice expected;
  };
  const std::set<std::string> existing = {"/b/there.mzs"};
  auto exists = [&existing](const fs::path& path) { return existing.count(path.string()) > 0; };
  const Case cases[] = {
      {"", {}, OpenChoice::kEmptyBook},
      {"", {true, false}, OpenChoice::kExecutableBook},
      {"/b/there.mzs", {true, false}, OpenChoice::kBookFile},
      {"/b/missing.mzs", {}, OpenChoice::kRefuse},
      {"/x/MZWSEXEFILE.mzs", {}, OpenChoice::kEmptyBook},
      {"/x/mzwsexefile.mzs", {true, false}, OpenChoice::kExecutableBook},
      {"/x/mzbook帮助.mzs", {false, true}, OpenChoice::kHelpBook},
      {"/x/mzbook帮助.mzs", {}, OpenChoice::kRefuse},
  };
  for (const Case& c : cases) {
    CommandLine line;
    line.book_path = c.book;
    const OpenDecision decision = DecideWhatToOpen(line, c.carried, exists);
    EXPECT_EQ(decision.choice, c.expected) << c.book;
    EXPECT_EQ(decision.choice == OpenChoice::kRefuse, !decision.message.empty()) << c.book;
  }
  CommandLine missing;
  missing.book_path = "/b/missing.mzs";
  // The message is a fixed prefix followed directly by the path and "!".
  EXPECT_EQ(DecideWhatToOpen(missing, {}, exists).message, "打开的文件不存在/b/missing.mzs!");
}

class SweepTest : public ::testing::Test {
 protected:
  // Folder makes a subfolder of root_ holding one .tmp file. Line appends id, mode and date after
  // the path, joined by ",,,,". Sweep counts only id "77" as alive.
  SweepTest() { fs::create_directories(root_); }

  fs::path Folder(const std::string& name) {
    fs::create_directories(root_ / name);
    WriteFileBytes(root_ / name / (name + ".tmp"), "data");
    return root_ / name;
  }
  void Line(const fs::path& folder, const std::string& id, int mode, const std::string& date) {
    ASSERT_TRUE(line_file::Append(journal_, folder.string() + ",,,," + id + ",,,," +
                                                std::to_string(mode) + ",,,," + date)
                    .ok());
  }
  SweepResult Sweep() {
    return SweepStaleWorkingFolders(journal_, root_, today_,
                                    [](std::string_view id) { return id == "77"; });
  }

  TempDir dir_;
  fs::path root_ = dir_ / "root";
  fs::path journal_ = dir_ / "opfilejlA";
  LocalTime today_{2024, 6, 20};
};

// Mode 1 folders are kept at 10 days old and removed at 11. Mode 3 folders go even when dated
// today, unless their id is alive, like "77". The journal keeps the lines of kept folders in
// order, and filebak loses its first line.
TEST_F(SweepTest, KeepsRecentEditorsAndLiveInstancesRemovesTheRest) {
  const fs::path recent = Folder("recent");
  const fs::path old_editor = Folder("old");
  const fs::path browse = Folder("browse");
  const fs::path live = Folder("live");
  Line(recent, "1", 1, "2024-06-10");      // 10 days: kept for recovery
  Line(old_editor, "2", 1, "2024-06-09");  // 11 days
  Line(browse, "3", 3, "2024-06-20");
  Line(live, "77", 3, "2024-06-01");
  ASSERT_TRUE(line_file::Append(root_ / "filebak", "old").ok());
  ASSERT_TRUE(line_file::Append(root_ / "filebak", "older").ok());

  const SweepResult result = Sweep();
  EXPECT_TRUE(fs::exists(recent));
  EXPECT_FALSE(fs::exists(old_editor));
  EXPECT_FALSE(fs::exists(browse));
  EXPECT_TRUE(fs::exists(live));
  EXPECT_EQ(result.removed.size(), 2u);
  const std::vector<std::string> lines = *ReadLocalLines(journal_);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind(recent.string(), 0), 0u);
  EXPECT_EQ(lines[1].rfind(live.string(), 0), 0u);
  EXPECT_EQ(*ReadLocalLines(root_ / "filebak"), (std::vector<std::string>{"older"}));
}

// A recent editor's folder is kept only for the data a recovery could want: empty
// stores (or none) hold nothing, and the folder of a killed empty book goes at once.
TEST_F(SweepTest, RecentEditorWithoutStoredDataIsRemoved) {
  struct Case {
    const char* name;
    const char* store;  // a store file with data; empty: stores empty
    bool kept;
  };
  for (const Case& c : {Case{"empty1", "", false}, Case{"content1", "content1.tmp", true},
                        Case{"summary1", "sxsummary1.tmp", true}}) {
    const fs::path folder = root_ / c.name;
    fs::create_directories(folder);
    for (Store store : kAllStores) {
      WriteFileBytes(folder / StoreFileName(store, c.name), "");
    }
    if (*c.store != '\0') {
      WriteFileBytes(folder / c.store, "stored");
    }
    Line(folder, "1", 1, "2024-06-19");
  }
  Sweep();
  for (const char* name : {"empty1", "content1", "summary1"}) {
    EXPECT_EQ(fs::exists(root_ / name), std::string(name) != "empty1") << name;
  }
  EXPECT_EQ(ReadLocalLines(journal_)->size(), 2u);
}

// Paths outside root_, root_ itself, a ".." route out, a locked folder and a symlink's target all
// survive. The journal keeps only the locked folder's line and drops the refused and undated
// lines.
TEST_F(SweepTest, NeverTouchesFoldersOutsideTheRootOrLockedOnes) {
  TempDir outside;
  WriteFileBytes(outside / "precious.txt", "keep");
  auto locked = WorkingFolder::Create(root_, LocalTime::Now());
  ASSERT_TRUE(locked.ok());
  Line(outside.path(), "5", 3, "2024-01-01");
  Line(root_ / ".." / "elsewhere", "5", 3, "2024-01-01");
  Line(root_, "5", 3, "2024-01-01");
  Line(locked->path(), "6", 3, "2024-01-01");
  ASSERT_TRUE(line_file::Append(journal_, "a,,,,b,,,,c,,,,not-a-date").ok());
  fs::create_directories(dir_ / "target");
  fs::create_symlink(dir_ / "target", root_ / "link");
  Line(root_ / "link", "5", 3, "2024-01-01");

  Sweep();
  EXPECT_TRUE(fs::exists(outside / "precious.txt"));
  EXPECT_TRUE(fs::exists(root_));
  EXPECT_TRUE(fs::exists(locked->path()));
  EXPECT_TRUE(fs::exists(dir_ / "target"));
  EXPECT_EQ(*ReadLocalLines(journal_),
            (std::vector<std::string>{locked->path().string() + ",,,,6,,,,3,,,,2024-01-01"}));
}

// The sweep stops at "garbage", a line with no separator, so the mode 3 folder listed after it
// survives.
TEST_F(SweepTest, LineWithoutSeparatorEndsTheSweep) {
  const fs::path first = Folder("first");
  ASSERT_TRUE(line_file::Append(journal_, "garbage").ok());
  Line(first, "2", 3, "2024-01-01");
  Sweep();
  EXPECT_TRUE(fs::exists(first));
}

// Load returns false for a missing file and keeps the defaults. A loaded file overrides only the
// keys it holds, turns "|" into a newline, sets foreign() and changes both captions. SpeedButton4
// under SButtonCa is answered by ToolbarCaption, while ControlText reports nothing for it.
TEST(LanguageTableTest, DefaultsAndOverrides) {
  TempDir dir;
  LanguageTable table;
  EXPECT_EQ(table.Message(106), "没有找到记录");
  EXPECT_EQ(table.Message(7), "");
  EXPECT_EQ(table.Message(171), "");
  EXPECT_EQ(table.ToolbarCaption(4), "保存");
  EXPECT_FALSE(table.ToolbarCaption(9).has_value());
  EXPECT_FALSE(table.Load(dir / "slanguage.ini"));
  EXPECT_FALSE(table.foreign());
  EXPECT_EQ(table.message_box_caption(), "提示 8.9.6");

  WriteFileBytes(dir / "slanguage.ini",
                 "[USERTS]\nmstsarr106=Nothing found\nmstsarr3=Wrong|password\n"
                 "[PageControl]\nTabSheet2=Search\n"
                 "[SButtonCa]\nSpeedButton4=Save\nSpeedButton9=Nine\n"
                 "[SButtonHint]\nSpeedButton4=Save the book\n"
                 "[BLSTR]\nmltsmm=Entry password\n"
                 "[POPMENU1]\nO1=Expand all\n");
  ASSERT_TRUE(table.Load(dir / "slanguage.ini"));
  struct Case {
    std::string actual;
    std::string expected;
  };
  const Case cases[] = {
      {table.Message(106), "Nothing found"},
      {table.Message(3), "Wrong\npassword"},
      {table.Message(105), "查找的关键词不能为空!"},
      {table.Message(107), "已搜索  "},
      {table.tab_captions()[0], "目录"},
      {table.tab_captions()[1], "Search"},
      {*table.ToolbarCaption(4), "Save"},
      {*table.ControlText("SButtonCa", "SpeedButton9"), "Nine"},
      {*table.ControlText("SButtonHint", "SpeedButton4"), "Save the book"},
      {*table.ControlText("POPMENU1", "O1"), "Expand all"},
      {table.password_words()[0], "阅读密码"},
      {table.password_words()[1], "Entry password"},
      {table.message_box_caption(), "MZWS 8.9.6"},
      {table.application_title(), "MZWS"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.actual, c.expected);
  }
  EXPECT_FALSE(table.ControlText("SButtonCa", "SpeedButton4").has_value());
  EXPECT_TRUE(table.foreign());
}

// A damaged or cut-off file replaces what it still holds and keeps every other default.
TEST(LanguageTableTest, DamagedOrPartialFileKeepsTheDefaultsItLacks) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* file_menu;    // expected "MainMenu" "File", or nullptr for none
    const char* message_106;  // expected slot 106
  };
  const std::string gbk_file = "[MainMenu]\nFile=\xCE\xC4\xBC\xFE\n";  // 文件 in GBK
  const Case cases[] = {
      {"undecodable line between good ones",
       "[MainMenu]\nFile=Book\n\xFF\xFF\xFF=\x81\n[USERTS]\nmstsarr106=None\n", "Book", "None"},
      {"cut in the middle of a key", "[MainMenu]\nFile=Book\n[USERTS]\nmstsarr1", "Book",
       "没有找到记录"},
      {"binary junk", std::string("\x00\x01\xFE[\x00]=\xFF\n\x80\x80", 10), nullptr,
       "没有找到记录"},
      {"GBK text", gbk_file, "文件", "没有找到记录"},
      {"CRLF lines", "[MainMenu]\r\nFile=Book\r\n", "Book", "没有找到记录"},
  };
  for (const Case& c : cases) {
    LanguageTable table;
    table.LoadBytes(c.bytes);
    const std::optional<std::string> file = table.ControlText("MainMenu", "File");
    if (c.file_menu == nullptr) {
      EXPECT_FALSE(file.has_value()) << c.name;
    } else {
      EXPECT_EQ(file.value_or("(none)"), c.file_menu) << c.name;
    }
    EXPECT_EQ(table.Message(106), c.message_106) << c.name;
    EXPECT_EQ(table.ToolbarCaption(4), "保存") << c.name;
    EXPECT_TRUE(table.foreign()) << c.name;
  }
}

TEST(LanguageTableTest, OnlyTheFirstMegabyteIsRead) {
  std::string bytes = "[USERTS]\nmstsarr106=Early\n";
  // The ';' filler brings the text to exactly 1 << 20 bytes, so the [MainMenu] section starts past
  // the part that is read.
  bytes += std::string((1 << 20) - bytes.size(), ';');
  bytes += "\n[MainMenu]\nFile=Late\n";
  LanguageTable table;
  table.LoadBytes(bytes);
  EXPECT_EQ(table.Message(106), "Early");
  EXPECT_FALSE(table.ControlText("MainMenu", "File").has_value());
}

// Defer queues message numbers. NextDeferred returns their texts first in, first out, and then
// nullopt.
TEST(LanguageTableTest, DeferredMessagesDrainInOrder) {
  LanguageTable table;
  table.Defer(106);
  table.Defer(111);
  EXPECT_EQ(table.NextDeferred(), "没有找到记录");
  EXPECT_EQ(table.NextDeferred(), "查找结束!");
  EXPECT_FALSE(table.NextDeferred().has_value());
}

// The report text leaves out empty fields and their spaces. The log line puts the time stamp first
// and joins the report's lines with spaces.
TEST(ErrorReportTest, TextAndLogLine) {
  TempDir dir;
  const ErrorReport report{14, "cs", "联系: 作者", "磁盘已满"};
  EXPECT_EQ(ErrorReportText(report), "出错G 14 cs 联系: 作者\n磁盘已满\n8.9.6");
  EXPECT_EQ(ErrorReportText(ErrorReport{3, "op", "", ""}), "出错G 3 op\n8.9.6");
  const LocalTime time{2024, 6, 20, 8, 5, 9};
  ASSERT_TRUE(AppendErrorLog(dir / "mzerror.txt", report, time).ok());
  ASSERT_TRUE(AppendErrorLog(dir / "mzerror.txt", ErrorReport{3, "op", "", ""}, time).ok());
  EXPECT_EQ(*ReadLocalLines(dir / "mzerror.txt"),
            (std::vector<std::string>{"2024-06-20 08:05:09 出错G 14 cs 联系: 作者 磁盘已满 8.9.6",
                                      "2024-06-20 08:05:09 出错G 3 op 8.9.6"}));
}

}  // namespace
}  // namespace mz
