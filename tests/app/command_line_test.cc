/*
 * Checks how ParseCommandLine finds a book and a target entry caption in the program's arguments,
 * and how LaunchKey names a book. A value-parameterized suite feeds each Case's arguments through
 * ParseCommandLine and compares the book path and caption it extracts. It also checks that
 * book_given() and a non-empty launch_key appear exactly when a book was found. The LaunchKey
 * tests show that the key depends on the program path and on the normalised, case-sensitive book
 * path, but not on the caption or on how the path was spelled.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace mz {
namespace {

constexpr std::string_view kProgram = "/usr/bin/mzbook";

// An empty book_path or target_entry means none is expected, and name becomes the test's name.
struct Case {
  const char* name;
  std::vector<std::string> arguments;
  std::string book_path;
  std::string target_entry;
};

// Lets gtest print just the case name when a case fails, instead of the whole struct.
void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

class ParseCommandLineTest : public ::testing::TestWithParam<Case> {};

TEST_P(ParseCommandLineTest, FindsBookAndTargetEntry) {
  const Case& c = GetParam();
  // The last argument is the folder that relative paths are resolved against, as the LaunchKey
  // tests below show.
  CommandLine line = ParseCommandLine(kProgram, c.arguments, "/home/reader");
  EXPECT_EQ(line.book_path, c.book_path);
  EXPECT_EQ(line.target_entry, c.target_entry);
  EXPECT_EQ(line.book_given(), !c.book_path.empty());
  EXPECT_EQ(line.launch_key.empty(), c.book_path.empty());
}

// Far longer than 63 characters, so a path or key cut to that length would fail the case.
const std::string kLongFolder = "/data/" + std::string(80, 'x');

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseCommandLineTest,
    ::testing::Values(
        Case{"NoArgument", {}, "", ""}, Case{"NotABook", {"notes.txt"}, "", ""},
        Case{"ExtensionAlone", {".mzs"}, "", ""},
        Case{"PlainPath", {"/books/a.mzs"}, "/books/a.mzs", ""},
        Case{"KeepsLetterCase", {"/Books/Guide.MZS"}, "/Books/Guide.MZS", ""},
        Case{
            "QuotedPathWithBlanks", {"\"/my books/a.mzs\"", "第一章"}, "/my books/a.mzs", "第一章"},
        Case{"UnquotedPathSplitAtBlanks", {"/my", "books/a.mzs"}, "/my books/a.mzs", ""},
        Case{"EntryCaptionKeepsCaseAndInnerBlanks",
             {"/books/a.mzs", "Chapter", "One"},
             "/books/a.mzs",
             "Chapter One"},
        Case{"ExtensionInsideAFolderName",
             {"/home/u/my.mzs.books/a.mzs", "简介"},
             "/home/u/my.mzs.books/a.mzs",
             "简介"},
        Case{"FolderEndingInExtension", {"/x.mzs/b.mzs"}, "/x.mzs/b.mzs", ""},
        Case{"ChinesePath", {"/书库/使用帮助.mzs", "安装"}, "/书库/使用帮助.mzs", "安装"},
        Case{"LongerThan63Characters",
             {kLongFolder + "/book.mzs", "x"},
             kLongFolder + "/book.mzs",
             "x"}),
    [](const ::testing::TestParamInfo<Case>& param_info) { return param_info.param.name; });

TEST(LaunchKeyTest, IgnoresTheEntryCaption) {
  const std::vector<std::string> first = {"/books/a.mzs"};
  const std::vector<std::string> second = {"/books/a.mzs", "第二章"};
  EXPECT_EQ(ParseCommandLine(kProgram, first, "/").launch_key,
            ParseCommandLine(kProgram, second, "/").launch_key);
}

TEST(LaunchKeyTest, NamesTheSameFileTheSameWayHoweverItIsSpelled) {
  // "a.mzs" in /books and "../books/./a.mzs" from /home both resolve to /books/a.mzs, so all three
  // spellings share one key.
  EXPECT_EQ(LaunchKey(kProgram, "a.mzs", "/books"), LaunchKey(kProgram, "/books/a.mzs", "/"));
  EXPECT_EQ(LaunchKey(kProgram, "../books/./a.mzs", "/home"),
            LaunchKey(kProgram, "/books/a.mzs", "/"));
}

TEST(LaunchKeyTest, KeepsBooksApartThatAWindowsStyleKeyWouldConfuse) {
  // Same last 63 characters before the extension, and names differing only in case:
  // different files here, so different keys.
  const std::string tail = std::string(70, 'y');
  EXPECT_NE(LaunchKey(kProgram, "/a/" + tail + ".mzs", "/"),
            LaunchKey(kProgram, "/b/" + tail + ".mzs", "/"));
  EXPECT_NE(LaunchKey(kProgram, "/books/A.mzs", "/"), LaunchKey(kProgram, "/books/a.mzs", "/"));
  // The program's own path also goes into the key.
  EXPECT_NE(LaunchKey("/opt/other/mzbook", "/books/a.mzs", "/"),
            LaunchKey(kProgram, "/books/a.mzs", "/"));
}

}  // namespace
}  // namespace mz
