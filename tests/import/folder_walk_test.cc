// The folder walk of a folder import and the file type filter: what is visited, in
// which order, and what is left out and reported.
#include "import/folder_walk.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace mz {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::WriteFileBytes;

// A type index selects file patterns. A file passes when its extension occurs within the selected
// patterns, ignoring letter case. "x.h" passes for the web type only because "h" occurs inside the
// pattern text. "dir.d/readme" fails because a dot in a folder name gives no extension. An empty
// list of types gives an empty filter.
TEST(TypeFilterTest, AcceptsAnExtensionThatOccursInThePatterns) {
  const std::vector<size_t> web_only = {2};  // "网页文件(*.htm)"
  const std::vector<size_t> word_and_pictures = {4, 18};
  struct Case {
    const std::vector<size_t>* types;
    const char* file;
    bool accepted;
  } cases[] = {
      {&web_only, "a.htm", true},          {&web_only, "A.HTML", true},
      {&web_only, "x.h", true},            {&web_only, "b.txt", false},
      {&web_only, "noextension", false},   {&web_only, "dir.d/readme", false},
      {&word_and_pictures, "r.doc", true}, {&word_and_pictures, "r.docx", true},
      {&word_and_pictures, "p.JPG", true}, {&word_and_pictures, "q.pdf", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TypeFilter::OfTypes(*c.types).Accepts(c.file), c.accepted) << c.file;
  }
  EXPECT_TRUE(TypeFilter::OfTypes({}).empty());
}

// Each named extension brings in every extension of its type, with any leading dot and letter case
// ignored: "htm" admits "html" and "doc" admits "docx". "xyz", which these cases show belongs to
// no type, is still taken as itself.
TEST(TypeFilterTest, NamedExtensionsTakeTheirWholeType) {
  const std::vector<std::string> named = {"htm", ".PDF", "doc", "xyz"};
  const TypeFilter filter = TypeFilter::OfExtensions(named);
  for (const char* taken : {"a.htm", "a.html", "a.pdf", "a.docx", "a.xyz"}) {
    EXPECT_TRUE(filter.Accepts(taken)) << taken;
  }
  for (const char* left : {"a.txt", "a.jpg", "a.zz"}) {
    EXPECT_FALSE(filter.Accepts(left)) << left;
  }
}

// Records the walk as lines: "+folder", "file", "-", "skip name: reason".
class RecordingVisitor final : public FolderVisitor {
 public:
  // Lines are paths relative to root_: "+" on entering a folder, the bare path for a file and "-"
  // on leaving. Skips hold the path and the integer value of the WalkSkip reason.
  explicit RecordingVisitor(fs::path root) : root_(std::move(root)) {}
  bool EnterFolder(const fs::path& folder) override {
    lines.push_back("+" + Relative(folder));
    return true;
  }
  bool VisitFile(const fs::path& file) override {
    lines.push_back(Relative(file));
    // The line is recorded before the check, so with stop_after at 3 the third line is the last
    // file visited and false ends the walk.
    return lines.size() < stop_after;
  }
  void LeaveFolder() override { lines.push_back("-"); }
  void Skip(const fs::path& path, WalkSkip reason) override {
    skips.push_back(Relative(path) + ": " + std::to_string(static_cast<int>(reason)));
  }

  std::vector<std::string> lines;
  std::vector<std::string> skips;
  size_t stop_after = 1000;

 private:
  // lexically_relative makes the root itself "." and generic_string gives '/' separators, so
  // expectations read the same on any platform.
  std::string Relative(const fs::path& path) const {
    return path.lexically_relative(root_).generic_string();
  }
  fs::path root_;
};

class FolderWalkTest : public ::testing::Test {
 protected:
  void File(const std::string& name) {
    fs::create_directories((root_ / name).parent_path());
    // Each file holds its own relative name as content, so a byte tally is the sum of the names'
    // lengths.
    WriteFileBytes(root_ / name, name);
  }
  TempDir temp_;
  // The root is a subfolder of temp_, so the link test can place an "outside" folder beside it.
  const fs::path root_ = temp_.path() / "book";
};

TEST_F(FolderWalkTest, VisitsInCollationOrderAndLeavesOutHiddenLockAndFilesFolders) {
  for (const char* name : {"b.txt", "A.txt", "中文.txt", "安装.txt", ".hidden.txt", "~$lock.doc",
                           "index.htm", "index.files/p.jpg", "x_files/q.jpg", "pic/p.jpg",
                           "sub/c.txt", "sub/.git/config.txt", "notes.xyz"}) {
    File(name);
  }
  RecordingVisitor visitor(root_);
  EXPECT_TRUE(WalkFolder(root_, TypeFilter::AllTypes(), visitor));
  // The catalogue's order: Chinese by pinyin (安 an before 中 zhong) ahead of Latin,
  // letter case ignored.
  const std::vector<std::string> expected = {
      "+.",   "安装.txt", "中文.txt", "A.txt", "b.txt", "index.htm", "+pic", "pic/p.jpg", "-",
      "+sub", "sub/c.txt", "-", "-"};
  EXPECT_EQ(visitor.lines, expected);
  EXPECT_TRUE(visitor.skips.empty());
}

TEST_F(FolderWalkTest, FollowsLinksOnlyInsideTheRootAndStopsLoops) {
  File("inside/a.txt");
  // The path is joined to root_, so the file lands in temp_/outside, next to the book folder
  // rather than inside it.
  File("../outside/secret.txt");
  fs::create_directory_symlink(root_ / "inside", root_ / "link_in");
  fs::create_directory_symlink(temp_.path() / "outside", root_ / "link_out");
  fs::create_directory_symlink(root_, root_ / "inside" / "loop");
  fs::create_symlink(root_ / "missing.txt", root_ / "dangling.txt");
  RecordingVisitor visitor(root_);
  EXPECT_TRUE(WalkFolder(root_, TypeFilter::AllTypes(), visitor));
  // link_in is walked like a real folder, under its own path. The loop link is refused once for
  // each path it is reached through. The outside link and the dangling file are reported and never
  // visited.
  const std::vector<std::string> expected = {"+.",           "+inside", "inside/a.txt", "-",
                                             "+link_in",     "link_in/a.txt", "-", "-"};
  EXPECT_EQ(visitor.lines, expected);
  const std::vector<std::string> skips = {
      "dangling.txt: " + std::to_string(static_cast<int>(WalkSkip::kDanglingLink)),
      "inside/loop: " + std::to_string(static_cast<int>(WalkSkip::kLoop)),
      "link_in/loop: " + std::to_string(static_cast<int>(WalkSkip::kLoop)),
      "link_out: " + std::to_string(static_cast<int>(WalkSkip::kOutsideRoot))};
  EXPECT_EQ(visitor.skips, skips);
}

TEST_F(FolderWalkTest, ReportsWhatCannotBeReadAndGoesOn) {
  File("a.txt");
  File("z.txt");
  // A fifo named like a text file: it is refused as not a file, while the name alone would pass
  // the filter.
  ASSERT_EQ(mkfifo((root_ / "pipe.txt").c_str(), 0600), 0);
  File("closed/b.txt");
  File("secret.txt");
  fs::permissions(root_ / "closed", fs::perms::none);
  fs::permissions(root_ / "secret.txt", fs::perms::none);
  RecordingVisitor visitor(root_);
  // Unreadable entries do not end the walk, and WalkFolder still reports a full walk. The closed
  // folder is entered and left before it is reported.
  EXPECT_TRUE(WalkFolder(root_, TypeFilter::AllTypes(), visitor));
  // Access is given back right after the walk, before any check can end the test.
  fs::permissions(root_ / "closed", fs::perms::owner_all);
  std::vector<std::string> expected = {"+.", "a.txt", "+closed", "-", "z.txt", "-"};
  std::vector<std::string> skips = {
      "closed: " + std::to_string(static_cast<int>(WalkSkip::kUnreadable)),
      "pipe.txt: " + std::to_string(static_cast<int>(WalkSkip::kNotAFile)),
      "secret.txt: " + std::to_string(static_cast<int>(WalkSkip::kUnreadable))};
  if (geteuid() == 0) {
    // Permissions do not stop root: only the fifo is left out.
    expected = {"+.", "a.txt", "+closed", "closed/b.txt", "-", "secret.txt", "z.txt", "-"};
    skips = {skips[1]};
  }
  EXPECT_EQ(visitor.lines, expected);
  EXPECT_EQ(visitor.skips, skips);
}

TEST_F(FolderWalkTest, AVisitorCanStopTheWalkAndTheTallyCountsWhatWouldBeVisited) {
  for (const char* name : {"a.txt", "b.txt", "c.jpg", "d/e.txt"}) {
    File(name);
  }
  RecordingVisitor visitor(root_);
  visitor.stop_after = 3;  // "+.", "a.txt", "b.txt"
  // A visitor stop makes WalkFolder return false, and the folder still open is left, so the last
  // line is "-".
  EXPECT_FALSE(WalkFolder(root_, TypeFilter::AllTypes(), visitor));
  EXPECT_EQ(visitor.lines.back(), "-");
  const std::vector<std::string> text = {"txt"};
  // TallyFolder takes no visitor and goes into subfolders. Under the "txt" filter it counts a.txt,
  // b.txt and d/e.txt: 3 files and 5 + 5 + 7 = 17 bytes.
  const FolderTally tally = TallyFolder(root_, TypeFilter::OfExtensions(text));
  EXPECT_EQ(tally.files, 3u);
  EXPECT_EQ(tally.bytes, std::string("a.txtb.txtd/e.txt").size());
}

}  // namespace
}  // namespace mz
