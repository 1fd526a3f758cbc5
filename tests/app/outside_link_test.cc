// Outside files named by a book's links: found below the book's folder, its data and
// music folders or the working folder, and never anywhere else.
#include "app/outside_link.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace mz {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::WriteFileBytes;

// Each test gets a fresh temporary tree: a book folder with data and music subfolders, a separate
// working folder, and secret.txt in their shared parent, which no link may reach.
class OutsideLinkTest : public ::testing::Test {
 protected:
  OutsideLinkTest() {
    fs::create_directories(book_ / "data");
    fs::create_directories(book_ / "music");
    fs::create_directories(work_);
    WriteFileBytes(book_ / "a.txt", "a");
    WriteFileBytes(book_ / "data" / "b.doc", "b");
    WriteFileBytes(book_ / "music" / "c.mp3", "c");
    WriteFileBytes(work_ / "d.htm", "d");
    WriteFileBytes(dir_ / "secret.txt", "s");
  }

  TempDir dir_;
  fs::path book_ = dir_ / "book";
  fs::path work_ = dir_ / "work";
  // bases_ is built from book_ and work_, which are declared above it and so are initialised
  // first; moving it above them would read unset paths.
  OutsideLinkBases bases_{book_, work_};
};

TEST_F(OutsideLinkTest, FindsFilesBelowTheBookAndWorkingFolders) {
  const struct {
    const char* target;
    bool media;
    fs::path expected;
  } cases[] = {
      {"a.txt", false, book_ / "a.txt"},
      {"b.doc", false, book_ / "data" / "b.doc"},
      {"c.mp3", true, book_ / "music" / "c.mp3"},
      {"data\\b.doc", false, book_ / "data" / "b.doc"},
      {"d.htm", false, work_ / "d.htm"},
      {"music", false, book_ / "music"},  // a folder opens too
  };
  // A bare name is searched for in the book folder, its data and music folders, then the working
  // folder; a backslash acts as a separator, and a folder resolves like a file.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    Result<OutsideTarget> target = ResolveOutsideLink(c.target, bases_, c.media);
    ASSERT_TRUE(target.ok()) << target.status().message();
    EXPECT_FALSE(target->is_address);
    EXPECT_EQ(target->file, c.expected);
  }
}

TEST_F(OutsideLinkTest, RefusesPathsThatLeaveTheFoldersAndOtherSchemes) {
  const std::string absolute = (dir_ / "secret.txt").string();
  // Every form that leaves the folders is refused: an absolute path, ".." with either separator
  // even after entering data, a drive letter, and the file or other non-web schemes.
  for (const std::string& target :
       {absolute, std::string("../secret.txt"), std::string("data/../../secret.txt"),
        std::string("..\\secret.txt"), std::string("C:\\secret.txt"),
        std::string("file:///etc/passwd"), std::string("javascript://x")}) {
    SCOPED_TRACE(target);
    EXPECT_TRUE(ResolveOutsideLink(target, bases_).status().IsRefused());
  }
}

TEST_F(OutsideLinkTest, AddressesAndMissingFiles) {
  Result<OutsideTarget> web = ResolveOutsideLink("www.example.com/x", bases_);
  ASSERT_TRUE(web.ok());
  EXPECT_TRUE(web->is_address);
  EXPECT_EQ(web->address, "http://www.example.com/x");
  EXPECT_EQ(ResolveOutsideLink("https://example.com", bases_)->address, "https://example.com");
  EXPECT_TRUE(ResolveOutsideLink("missing.txt", bases_).status().IsNotFound());
}

TEST(PlayableMediaTest, TellsMediaByExtension) {
  // Only the extension counts, in any letter case; a bare "mp3" has no extension and is not media.
  EXPECT_TRUE(IsPlayableMedia("a/B.MP3"));
  EXPECT_TRUE(IsPlayableMedia("x.rmvb"));
  EXPECT_FALSE(IsPlayableMedia("x.doc"));
  EXPECT_FALSE(IsPlayableMedia("mp3"));
}

}  // namespace
}  // namespace mz
