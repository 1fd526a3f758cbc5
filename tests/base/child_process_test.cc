// Child processes: lines of both outputs as they come, the folder, the exit status, a
// program that is not there, and a time limit that ends the child's helpers too.
#include "base/child_process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace mz {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;

TEST(RunChildTest, HandsOnEveryLineOfBothOutputsAndRunsInTheFolder) {
  TempDir folder;
  std::vector<std::string> lines;
  ChildRun run;
  run.arguments = {"sh", "-c",
                   "pwd; printf 'crlf\\r\\n\\nerror\\n' >&2; printf 'last without end'; exit 3"};
  run.folder = folder.path();
  run.line = [&lines](std::string_view text) { lines.emplace_back(text); };
  Result<int> status = RunChild(run);
  ASSERT_TRUE(status.ok()) << status.status().message();
  EXPECT_EQ(*status, 3);
  const std::vector<std::string> expected = {std::filesystem::canonical(folder.path()).string(),
                                             "crlf", "error", "last without end"};
  EXPECT_EQ(lines, expected);
}

TEST(RunChildTest, GivesTheExitStatusAndDiscardsOutputWithoutALineReader) {
  for (const auto& [script, expected] :
       {std::pair{"echo chatter; exit 0", 0}, std::pair{"echo chatter >&2; exit 7", 7},
        std::pair{"kill -TERM $$", 128 + 15}}) {
    ChildRun run;
    run.arguments = {"sh", "-c", script};
    Result<int> status = RunChild(run);
    ASSERT_TRUE(status.ok()) << script;
    EXPECT_EQ(*status, expected) << script;
  }
}

TEST(RunChildTest, AProgramThatIsNotThereIsNotFound) {
  ChildRun run;
  run.arguments = {"mz-no-such-program"};
  Result<int> status = RunChild(run);
  ASSERT_FALSE(status.ok());
  EXPECT_TRUE(status.status().IsNotFound());
}

// The child starts a helper that would run for ten minutes and then waits for it. At
// the limit both are ended, whichever of them had started by then.
TEST(RunChildTest, ATimeLimitEndsTheChildAndItsHelpers) {
  TempDir folder;
  ChildRun run;
  run.arguments = {"sh", "-c", "sleep 600 & echo $! > helper; wait"};
  run.folder = folder.path();
  run.time_limit = std::chrono::seconds(2);
  Result<int> status = RunChild(run);
  ASSERT_FALSE(status.ok());
  EXPECT_FALSE(status.status().IsNotFound());
  const std::string helper = ReadFileBytes(folder / "helper");
  if (!helper.empty()) {
    // Gone, or a zombie waiting for a parent to reap it: no longer running either way.
    std::ifstream stat("/proc/" + std::to_string(std::stoi(helper)) + "/stat");
    std::string pid, name, state;
    stat >> pid >> name >> state;
    EXPECT_TRUE(!stat || state == "Z") << "the helper still runs: " << state;
  }
}

}  // namespace
}  // namespace mz
