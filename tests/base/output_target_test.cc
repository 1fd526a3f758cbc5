// Output targets: staged pieces take their names in the chosen folder without ever
// writing through an existing name, and a refusal moves nothing.
#include "base/output_target.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>

#include "support/temp_dir.h"

namespace mz {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

// A staged page "p.htm" with its folder "p.files".
void StagePage(const OutputStaging& staging) {
  WriteFileBytes(staging.path() / "p.htm", "new page");
  fs::create_directory(staging.path() / "p.files");
  WriteFileBytes(staging.path() / "p.files" / "a.css", "new css");
}

// Each pair maps a staged name to the name it takes in the output folder; here both entries keep
// their staged names.
const std::vector<std::pair<std::string, std::string>> kPage = {{"p.files", "p.files"},
                                                                {"p.htm", "p.htm"}};

// Each case puts something at a name the staged page will want. kRefuse must then leave only that
// one entry, and kReplace must leave real entries with the new contents. In both modes nothing
// under "outside" may change, which is how the test catches a write that went through a link
// instead of replacing it.
TEST(OutputTargetTest, ExistingNamesRefuseOrAreReplacedNeverFollowed) {
  struct Case {
    const char* name;
    // setup gets the output folder and a sibling folder beside it; every link points into the
    // sibling, so following a link would show up there.
    std::function<void(const fs::path& out, const fs::path& outside)> setup;
  } cases[] = {
      {"page file exists", [](auto& out, auto&) { WriteFileBytes(out / "p.htm", "old"); }},
      {"page folder exists",
       [](auto& out, auto&) {
         fs::create_directory(out / "p.files");
         WriteFileBytes(out / "p.files" / "old.css", "old");
       }},
      {"dangling link",
       [](auto& out, auto& outside) { fs::create_symlink(outside / "new", out / "p.htm"); }},
      {"link to a file outside",
       [](auto& out, auto& outside) { fs::create_symlink(outside / "keep.txt", out / "p.htm"); }},
      {"link to a folder outside",
       [](auto& out, auto& outside) {
         // A folder link under the staged folder's name: placing through it would put a.css into
         // outside/d, which must stay empty.
         fs::create_directory_symlink(outside / "d", out / "p.files");
       }},
  };
  for (const Case& c : cases) {
    for (const Overwrite overwrite : {Overwrite::kRefuse, Overwrite::kReplace}) {
      SCOPED_TRACE(std::string(c.name) + (overwrite == Overwrite::kReplace ? " (replace)" : ""));
      // Each case and mode gets its own temporary folder, so one placement can't change the state
      // the next case starts from.
      TempDir dir;
      const fs::path out = dir / "out";
      const fs::path outside = dir / "outside";
      fs::create_directories(out);
      fs::create_directories(outside / "d");
      WriteFileBytes(outside / "keep.txt", "keep");
      c.setup(out, outside);
      {
        // The staging lives only in this block, so by the checks after it the staging has ended
        // and its folder must already be gone.
        Result<OutputStaging> staging = OutputStaging::Create(out);
        ASSERT_TRUE(staging.ok());
        StagePage(*staging);
        const Status placed = staging->Place(kPage, overwrite);
        if (overwrite == Overwrite::kRefuse) {
          EXPECT_TRUE(placed.IsRefused());
          // Nothing took a name: the one existing entry is all there is.
          EXPECT_NE(fs::exists(fs::symlink_status(out / "p.htm")),
                    fs::exists(fs::symlink_status(out / "p.files")));
        } else {
          ASSERT_TRUE(placed.ok()) << placed.message();
          // is_symlink does not follow the last component, so these show that the links setup made
          // were replaced by real entries rather than written through.
          EXPECT_FALSE(fs::is_symlink(out / "p.htm"));
          EXPECT_FALSE(fs::is_symlink(out / "p.files"));
          EXPECT_EQ(ReadFileBytes(out / "p.htm"), "new page");
          EXPECT_EQ(ReadFileBytes(out / "p.files" / "a.css"), "new css");
          // The folder is replaced whole: a file the old folder held does not survive next to the
          // new one.
          EXPECT_FALSE(fs::exists(out / "p.files" / "old.css"));
        }
      }
      // These checks run for both modes: no way of placing may create, fill or change anything in
      // the outside folder.
      EXPECT_EQ(ReadFileBytes(outside / "keep.txt"), "keep");
      EXPECT_TRUE(fs::is_empty(outside / "d"));
      EXPECT_FALSE(fs::exists(outside / "new"));
      // The staging folder is gone with whatever it still held.
      for (const auto& entry : fs::directory_iterator(out)) {
        // rfind at position 0 tests for a prefix only, so any entry still named like a staging
        // folder fails here.
        EXPECT_NE(entry.path().filename().string().rfind(".mzs-output-", 0), 0u) << entry.path();
      }
    }
  }
}

TEST(OutputTargetTest, PlacesUnderNewNamesIntoAFolderItCreates) {
  TempDir dir;
  // Create makes the missing folders a and b, as the read of named.txt below shows.
  Result<OutputStaging> staging = OutputStaging::Create(dir / "a" / "b");
  ASSERT_TRUE(staging.ok());
  WriteFileBytes(staging->path() / "doc", "text");
  EXPECT_EQ(*staging->StagedNames(), std::vector<std::string>{"doc"});
  // Place can rename on the way out: the staged "doc" ends up as "named.txt".
  ASSERT_TRUE(staging->Place({{"doc", "named.txt"}}, Overwrite::kRefuse).ok());
  EXPECT_EQ(ReadFileBytes(dir / "a" / "b" / "named.txt"), "text");
  // A target name that climbs out of the output folder is refused as an invalid argument, even
  // though no staged "x" was ever written.
  EXPECT_TRUE(staging->Place({{"x", "../escape"}}, Overwrite::kReplace).IsInvalidArgument());
}

}  // namespace
}  // namespace mz
