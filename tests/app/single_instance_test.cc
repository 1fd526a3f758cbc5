// One instance per book, the open-book list and the sweep of dead instances' working
// folders; the hand-off is tested with real processes.
#include "app/single_instance.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/settings_folder.h"
#include "app/startup.h"
#include "base/line_file.h"
#include "storage/working_folder.h"
#include "support/temp_dir.h"

// Passed to posix_spawn so each player process inherits this test's environment.
extern char** environ;

namespace mz {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

// --- In one process ---

TEST(HandoffChannelTest, SecondClaimFailsAndTextArrivesInOriginalCase) {
  // A second TryClaim on a held key returns an empty optional rather than an error. Keys are
  // case-sensitive, so "book.mzs" gets a channel of its own. Poll returns the sent texts in order,
  // keeping non-ASCII and empty ones.
  TempDir dir;
  auto first = HandoffChannel::TryClaim(dir.path(), "/p /b/Book.mzs");
  ASSERT_TRUE(first.ok() && first->has_value());
  auto second = HandoffChannel::TryClaim(dir.path(), "/p /b/Book.mzs");
  ASSERT_TRUE(second.ok());
  EXPECT_FALSE(second->has_value());
  auto other = HandoffChannel::TryClaim(dir.path(), "/p /b/book.mzs");  // another file
  ASSERT_TRUE(other.ok());
  EXPECT_TRUE(other->has_value());

  EXPECT_TRUE((*first)->Poll().empty());
  ASSERT_TRUE(SendHandoff(dir.path(), "/p /b/Book.mzs", "Chapter Two 第二章").ok());
  ASSERT_TRUE(SendHandoff(dir.path(), "/p /b/Book.mzs", "").ok());
  EXPECT_EQ((*first)->Poll(), (std::vector<std::string>{"Chapter Two 第二章", ""}));
}

// When the block ends, the first channel is released. A send then fails within its 50 ms limit,
// and the key can be claimed again.
TEST(HandoffChannelTest, ReleasedChannelCanBeClaimedAgain) {
  TempDir dir;
  {
    auto first = HandoffChannel::TryClaim(dir.path(), "key");
    ASSERT_TRUE(first.ok() && first->has_value());
  }
  EXPECT_FALSE(SendHandoff(dir.path(), "key", "x", std::chrono::milliseconds(50)).ok());
  auto again = HandoffChannel::TryClaim(dir.path(), "key");
  ASSERT_TRUE(again.ok());
  EXPECT_TRUE(again->has_value());
}

// Both help-book command lines map to one key, although the program path, folder, "mzbook" prefix
// and extension case all differ. Different book files give different keys.
TEST(HandoffChannelTest, HelpBookStartsMeetByTitle) {
  EXPECT_EQ(ChannelKey("/opt/a/mzbook /x/mzbook使用帮助.mzs"),
            ChannelKey("/usr/bin/mzbook /y/使用帮助.MZS"));
  EXPECT_NE(ChannelKey("/p /x/a.mzs"), ChannelKey("/p /x/b.mzs"));
}

// IsInstanceAlive is true while the lock with that id is held and false after it is released. The
// id "../x" also reads as not alive.
TEST(InstanceLockTest, AliveWhileHeld) {
  TempDir dir;
  std::string id;
  {
    auto lock = InstanceLock::Acquire(dir.path());
    ASSERT_TRUE(lock.ok());
    id = lock->id();
    EXPECT_TRUE(IsInstanceAlive(dir.path(), id));
  }
  EXPECT_FALSE(IsInstanceAlive(dir.path(), id));
  EXPECT_FALSE(IsInstanceAlive(dir.path(), "../x"));
}

// Lines join path, id and date with ",,,,". FindOpenBook needs an exact path after trimming
// spaces, and it leaves the list without the dead instance's line and the line that has no
// separator. ForgetInstance matches the whole id, so removing "22" keeps "222".
TEST(OpenBookListTest, FindDropsDeadAndBrokenLinesAndForgetMatchesWholeIds) {
  TempDir dir;
  const fs::path list = dir / "opfileOneAfile";
  const LocalTime date{2024, 3, 5};
  ASSERT_TRUE(RecordOpenBook(list, "/b/dead.mzs", "11", date).ok());
  ASSERT_TRUE(line_file::Append(list, "no separator").ok());
  ASSERT_TRUE(RecordOpenBook(list, "/b/Live.mzs", "22", date).ok());
  ASSERT_TRUE(RecordOpenBook(list, "/b/other.mzs", "222", date).ok());
  auto alive = [](std::string_view id) { return id == "22" || id == "222"; };

  EXPECT_FALSE(FindOpenBook(list, "/b/live.mzs", alive).has_value());  // case differs
  EXPECT_EQ(FindOpenBook(list, " /b/Live.mzs ", alive), "22");
  EXPECT_EQ(*ReadLocalLines(list), (std::vector<std::string>{"/b/Live.mzs,,,,22,,,,2024-03-05",
                                                             "/b/other.mzs,,,,222,,,,2024-03-05"}));
  ASSERT_TRUE(ForgetInstance(list, "22").ok());
  EXPECT_EQ(*ReadLocalLines(list), (std::vector<std::string>{"/b/other.mzs,,,,222,,,,2024-03-05"}));
}

// --- Two processes ---

class Player {
 public:
  // The pipe is O_CLOEXEC, so the child holds only the dup2 copy on fd 1. The parent closes its
  // write end, and read then sees end of file once the child exits.
  Player(const std::vector<std::string>& arguments) {
    int pipe_fds[2];
    EXPECT_EQ(pipe2(pipe_fds, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
    std::vector<std::string> all = {MZ_INSTANCE_PLAYER};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : all) {
      argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    EXPECT_EQ(posix_spawn(&pid_, MZ_INSTANCE_PLAYER, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_fds[1]);
    out_ = pipe_fds[0];
  }
  ~Player() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      Wait();
    }
    close(out_);
  }

  // The first line the player prints (empty after 10 s without one).
  std::string FirstLine() {
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd waiting{out_, POLLIN, 0};
      if (poll(&waiting, 1, 100) <= 0) {
        continue;
      }
      char c;
      if (read(out_, &c, 1) != 1 || c == '\n') {
        break;
      }
      line += c;
    }
    return line;
  }

  // The exit code; -1 for a signal.
  int Wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    // Reset so the destructor neither kills nor waits on a process that has already been reaped.
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // SIGKILL gives the player no chance to clean up, which leaves its working folder and list lines
  // behind for the sweep tests.
  void Kill() { kill(pid_, SIGKILL); }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
};

class TwoProcessTest : public ::testing::Test {
 protected:
  TwoProcessTest() { fs::create_directories(work_root()); }

  // The player's arguments in order: the temp folder, the settings folder, the working root, the
  // channel key, the entry to hand off, the mode (default 2) and the output file's path.
  std::vector<std::string> Args(const std::string& key, const std::string& target,
                                const std::string& out, int mode = 2) {
    return {dir_.path().string(), settings_.path().string(), work_root().string(), key, target,
            std::to_string(mode), (dir_ / out).string()};
  }
  fs::path work_root() const { return dir_ / "work"; }
  // The player exits once a file named after its output plus ".stop" appears.
  void Stop(const std::string& out) { WriteFileBytes(dir_ / (out + ".stop"), ""); }

  // Checks every 20 ms for up to 10 s until the file exists with exactly `content`.
  bool WaitForFile(const fs::path& path, const std::string& content) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      if (fs::exists(path) && ReadFileBytes(path) == content) {
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  TempDir dir_;
  SettingsFolder settings_{dir_ / "settings"};
};

// The same key makes the second start hand its entry to the first, print "handed-off" and exit 0.
// The first then writes "got:" plus the entry to a.txt.
TEST_F(TwoProcessTest, SecondStartHandsTheEntryToTheFirstAndEndsWithZero) {
  Player first(Args("/usr/bin/mzbook /books/Guide.mzs", "", "a.txt"));
  ASSERT_EQ(first.FirstLine().rfind("running ", 0), 0u);
  Player second(Args("/usr/bin/mzbook /books/Guide.mzs", "Chapter Two", "b.txt"));
  EXPECT_EQ(second.FirstLine(), "handed-off");
  EXPECT_EQ(second.Wait(), 0);
  EXPECT_TRUE(WaitForFile(dir_ / "a.txt", "got:Chapter Two\n"));
  Stop("a.txt");
  EXPECT_EQ(first.Wait(), 0);
}

// Different books give different keys, so both players run, and a.txt is never written because no
// entry was handed to the first.
TEST_F(TwoProcessTest, DifferentBookStartsItsOwnInstance) {
  Player first(Args("/usr/bin/mzbook /books/a.mzs", "", "a.txt"));
  ASSERT_EQ(first.FirstLine().rfind("running ", 0), 0u);
  Player second(Args("/usr/bin/mzbook /books/b.mzs", "x", "b.txt"));
  EXPECT_EQ(second.FirstLine().rfind("running ", 0), 0u);
  Stop("a.txt");
  Stop("b.txt");
  EXPECT_EQ(first.Wait(), 0);
  EXPECT_EQ(second.Wait(), 0);
  EXPECT_FALSE(fs::exists(dir_ / "a.txt"));
}

TEST_F(TwoProcessTest, KilledInstanceIsSweptAndLiveOneIsNot) {
  Player dead(Args("/p /books/dead.mzs", "", "dead.txt"));
  const std::string dead_line = dead.FirstLine();
  Player live(Args("/p /books/live.mzs", "", "live.txt"));
  const std::string live_line = live.FirstLine();
  ASSERT_EQ(dead_line.rfind("running ", 0), 0u);
  ASSERT_EQ(live_line.rfind("running ", 0), 0u);
  // "running " is 8 characters, so the first space from index 8 ends the next word, and the rest
  // of the line is the working folder.
  const fs::path dead_folder = dead_line.substr(dead_line.find(' ', 8) + 1);
  const fs::path live_folder = live_line.substr(live_line.find(' ', 8) + 1);
  ASSERT_TRUE(fs::exists(dead_folder));
  dead.Kill();
  EXPECT_EQ(dead.Wait(), -1);

  // A new start of the dead instance's book claims its channel and sweeps.
  Player next(Args("/p /books/dead.mzs", "entry", "next.txt"));
  ASSERT_EQ(next.FirstLine().rfind("running ", 0), 0u);
  EXPECT_FALSE(fs::exists(dead_folder));
  EXPECT_TRUE(fs::exists(live_folder));
  const std::vector<std::string> journal = *ReadLocalLines(settings_.WorkingFolderJournal());
  const std::vector<std::string> books = *ReadLocalLines(settings_.OpenBookList());
  EXPECT_EQ(journal.size(), 2u);  // the live one's and the new one's
  ASSERT_EQ(books.size(), 2u);
  for (const std::string& line : journal) {
    EXPECT_EQ(line.find(dead_folder.string()), std::string::npos);
  }
  EXPECT_EQ(books[0].rfind("/p /books/live.mzs,,,,", 0), 0u);
  Stop("live.txt");
  Stop("next.txt");
  EXPECT_EQ(live.Wait(), 0);
  EXPECT_EQ(next.Wait(), 0);
}

}  // namespace
}  // namespace mz
