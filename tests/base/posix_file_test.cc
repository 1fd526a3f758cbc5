// PosixFile: reads and writes at offsets, the end of a file, the codes of failures and
// the single retry rule for calls a signal interrupts.
#include "base/posix_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <string>

#include "support/temp_dir.h"

namespace mz {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

// RetryOnInterrupt repeats the call only while it fails with EINTR; any other result, success or
// failure, is returned as it is.
TEST(PosixFileTest, InterruptedCallsAreRetriedAndOtherFailuresReturned) {
  struct Case {
    int interruptions;  // times the call fails with EINTR first
    int final_result;
    int final_errno;
  };
  // {0,5,0} needs one call. {3,7,0} returns 7 after four calls. {2,-1,EIO} takes three calls and
  // returns the real failure, -1.
  for (const Case& c : {Case{0, 5, 0}, Case{3, 7, 0}, Case{2, -1, EIO}}) {
    int calls = 0;
    const int result = RetryOnInterrupt([&] {
      ++calls;
      if (calls <= c.interruptions) {
        errno = EINTR;
        return -1;
      }
      // errno is set on every return, so the last call leaves the case's own errno rather than the
      // EINTR from the retries.
      errno = c.final_errno;
      return c.final_result;
    });
    EXPECT_EQ(calls, c.interruptions + 1);
    EXPECT_EQ(result, c.final_result);
  }
}

TEST(PosixFileTest, WritesAndReadsAtOffsetsAndStopsAtTheEnd) {
  TempDir dir;
  Result<PosixFile> file = PosixFile::Open(dir / "f", O_RDWR | O_CREAT, 0600);
  ASSERT_TRUE(file.ok()) << file.status().message();
  ASSERT_TRUE(file->Write("abcdef").ok());
  // Bytes 2 and 3 are overwritten, giving "abXYef". ReadAt(4) then returns only the 2 bytes left,
  // "ef", not the full buffer.
  ASSERT_TRUE(file->WriteAt(2, "XY").ok());
  ASSERT_TRUE(file->Sync().ok());

  char buffer[16];
  Result<size_t> got = file->ReadAt(4, buffer, sizeof buffer);
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(std::string(buffer, *got), "ef");
  // Reading past the end is not an error: it returns 0 bytes.
  got = file->ReadAt(10, buffer, sizeof buffer);
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(*got, 0u);

  // Truncating leaves "abX". Writing "!" at offset 3 makes "abX!", so the size is 4.
  ASSERT_TRUE(file->Truncate(3).ok());
  ASSERT_TRUE(file->Seek(3).ok());
  ASSERT_TRUE(file->Write("!").ok());
  EXPECT_EQ(file->Stat()->st_size, 4);
  ASSERT_TRUE(file->Close().ok());
  EXPECT_FALSE(file->is_open());
  EXPECT_EQ(ReadFileBytes(dir / "f"), "abX!");
}

TEST(PosixFileTest, FailuresCarryTheirCodeAndThePath) {
  TempDir dir;
  Result<PosixFile> missing = PosixFile::Open(dir / "none", O_RDONLY);
  ASSERT_FALSE(missing.ok());
  EXPECT_TRUE(missing.status().IsNotFound());
  EXPECT_NE(missing.status().message().find((dir / "none").string()), std::string::npos);

  // Opening a folder for writing fails with something other than not-found, and that failure is
  // reported as an I/O error.
  Result<PosixFile> folder = PosixFile::Open(dir.path(), O_WRONLY);
  ASSERT_FALSE(folder.ok());
  EXPECT_TRUE(folder.status().IsIoError()) << folder.status().message();

  WriteFileBytes(dir / "ro", "x");
  Result<PosixFile> read_only = PosixFile::Open(dir / "ro", O_RDONLY);
  ASSERT_TRUE(read_only.ok());
  // Opening succeeds, but a write through a read-only descriptor comes back as an I/O error.
  EXPECT_TRUE(read_only->Write("y").IsIoError());
}

}  // namespace
}  // namespace mz
