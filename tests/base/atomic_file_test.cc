// Whole-file reads and atomic replacement: the old file survives every failed write.
#include "base/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <string>

#include "support/file_size_limit.h"
#include "support/temp_dir.h"

namespace mz {
namespace {

namespace fs = std::filesystem;
using testing::FileSizeLimit;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

// Tests for whole-file reads and atomic replacement through WriteFileAtomically, the streaming
// ReplacingFile and the read helpers. Each test works in its own TempDir. The tests compare the
// folder's name set from Names with the expected names, so a leftover temporary file shows up as
// an extra name. The ReplacingFile tests follow its call order: Create, then Write, Patch, Flush
// and Skip, then Commit or Abandon, or simply dropping the object. Before Commit the target keeps
// its old bytes.
std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

TEST(AtomicFileTest, WritesNewFileAndLeavesNoTemporary) {
  TempDir dir;
  // Building the string with an explicit length keeps the embedded NUL. A plain literal would stop
  // after 'x', so this checks that writes are byte-exact.
  ASSERT_TRUE(WriteFileAtomically(dir / "a.ini", std::string("x\0y", 3)).ok());
  EXPECT_EQ(ReadFileBytes(dir / "a.ini"), std::string("x\0y", 3));
  EXPECT_EQ(Names(dir.path()), std::set<std::string>{"a.ini"});
}

TEST(AtomicFileTest, ReplacesFileAndKeepsItsPermissions) {
  TempDir dir;
  // The old content is longer than the new. A write over the old file in place would leave "new
  // content that is longer", so reading back exactly "new" proves the file was replaced and not
  // overwritten.
  WriteFileBytes(dir / "a.ini", "old content that is longer");
  fs::permissions(dir / "a.ini", fs::perms(0640));
  ASSERT_TRUE(WriteFileAtomically(dir / "a.ini", "new").ok());
  EXPECT_EQ(ReadFileBytes(dir / "a.ini"), "new");
  // 0640 is not the mode a freshly created file gets here, so matching it shows the replacement
  // copied the old file's permissions.
  EXPECT_EQ(fs::status(dir / "a.ini").permissions(), fs::perms(0640));
  EXPECT_EQ(Names(dir.path()), std::set<std::string>{"a.ini"});
}

TEST(AtomicFileTest, WriteFailingMidwayLeavesOldFileAndNoTemporary) {
  TempDir dir;
  WriteFileBytes(dir / "a.ini", "old");
  Status status;
  {
    // The 4096-byte body exceeds the 16-byte limit, so the write fails partway. The limit exists
    // only inside this block, so the reads and the listing below run without it.
    FileSizeLimit limit(16);
    status = WriteFileAtomically(dir / "a.ini", std::string(4096, 'n'));
  }
  EXPECT_FALSE(status.ok());
  EXPECT_EQ(ReadFileBytes(dir / "a.ini"), "old");
  EXPECT_EQ(Names(dir.path()), std::set<std::string>{"a.ini"});
}

TEST(AtomicFileTest, RenameFailureLeavesTargetAndNoTemporary) {
  TempDir dir;
  fs::create_directories(dir / "a.ini" / "inside");  // a folder cannot be replaced
  EXPECT_FALSE(WriteFileAtomically(dir / "a.ini", "new").ok());
  // The "inside" entry is checked to prove the folder was neither removed nor emptied by the
  // failed rename.
  EXPECT_TRUE(fs::is_directory(dir / "a.ini" / "inside"));
  EXPECT_EQ(Names(dir.path()), std::set<std::string>{"a.ini"});
}

TEST(AtomicFileTest, UnwritableFolderLeavesOldFile) {
  if (geteuid() == 0) {
    GTEST_SKIP() << "permissions do not stop root";
  }
  TempDir dir;
  fs::create_directory(dir / "locked");
  WriteFileBytes(dir / "locked" / "a.ini", "old");
  // Mode 0555 takes write permission away from the folder only. The target file keeps its own
  // mode, so the failure comes from being unable to create anything beside it.
  fs::permissions(dir / "locked", fs::perms(0555));
  EXPECT_FALSE(WriteFileAtomically(dir / "locked" / "a.ini", "new").ok());
  EXPECT_EQ(ReadFileBytes(dir / "locked" / "a.ini"), "old");
  EXPECT_EQ(Names(dir / "locked"), std::set<std::string>{"a.ini"});
}

TEST(AtomicFileTest, MissingFolderFailsUnlessAskedToCreateIt) {
  TempDir dir;
  const fs::path target = dir / "x" / "y" / "a.ini";
  EXPECT_FALSE(WriteFileAtomically(target, "1").ok());
  // A refused write must not leave behind even the first missing folder level.
  EXPECT_FALSE(fs::exists(dir / "x"));
  // With kCreate, both missing levels x and y are made before the file is written.
  ASSERT_TRUE(WriteFileAtomically(target, "1", MissingFolder::kCreate).ok());
  EXPECT_EQ(ReadFileBytes(target), "1");
}

TEST(AtomicFileTest, ReadTellsMissingFileFromReadError) {
  TempDir dir;
  WriteFileBytes(dir / "a", "abc");
  fs::create_directory(dir / "folder");

  // The outer Result reports read errors, and the inner optional reports whether the file exists.
  auto present = ReadFileIfExists(dir / "a");
  ASSERT_TRUE(present.ok());
  EXPECT_EQ(present->value(), "abc");

  // A missing file, a missing parent folder and a path below a regular file all count as absent
  // rather than as errors. ReadFile, by contrast, fails for each of them.
  for (const fs::path& missing : {dir / "nothing", dir / "no" / "file", dir / "a" / "b"}) {
    auto read = ReadFileIfExists(missing);
    ASSERT_TRUE(read.ok()) << missing;
    EXPECT_FALSE(read->has_value()) << missing;
    EXPECT_FALSE(ReadFile(missing).ok()) << missing;
  }
  // An existing folder is not a missing file, so reading it is an error.
  EXPECT_FALSE(ReadFileIfExists(dir / "folder").ok());
  EXPECT_EQ(*ReadFile(dir / "a"), "abc");
}

TEST(AtomicFileTest, MissingFileIsNotFoundAndAFailedWriteIsAnIoError) {
  TempDir dir;
  EXPECT_TRUE(ReadFile(dir / "nothing").status().IsNotFound());
  Status status;
  {
    FileSizeLimit limit(16);
    status = WriteFileAtomically(dir / "a.ini", std::string(4096, 'n'));
  }
  // A write cut short by the size limit is reported as an I/O error, not as not-found.
  EXPECT_TRUE(status.IsIoError()) << status.message();
}

TEST(ReplacingFileTest, StreamedFileTakesTheTargetsPlaceOnlyOnCommit) {
  TempDir dir;
  WriteFileBytes(dir / "book", "old book");
  fs::permissions(dir / "book", fs::perms(0604));
  Result<ReplacingFile> file = ReplacingFile::Create(dir / "book");
  ASSERT_TRUE(file.ok()) << file.status().message();
  // More than the buffer holds, a patch into what was written out, bytes added past
  // the buffer through the open file, and a buffered tail.
  const std::string body(600 * 1024, 'b');
  ASSERT_TRUE(file->Write(body).ok());
  ASSERT_TRUE(file->Patch(2, "PATCH").ok());
  ASSERT_TRUE(file->Flush().ok());
  // After the Flush, "direct" is written straight into the open file at the current position.
  // Skip(6) then moves past those bytes without writing, so the buffered "tail" lands after them.
  ASSERT_TRUE(file->file().WriteAt(file->position(), "direct").ok());
  ASSERT_TRUE(file->Skip(6).ok());
  ASSERT_TRUE(file->Write("tail").ok());
  // Worked position: body.size() + 6 skipped + 4 for "tail" = body.size() + 10.
  EXPECT_EQ(file->position(), body.size() + 10);

  // Until Commit the target still holds its old bytes, and the folder holds exactly it plus one
  // temporary file.
  EXPECT_EQ(ReadFileBytes(dir / "book"), "old book");
  EXPECT_EQ(Names(dir.path()).size(), 2u);  // the target and the temporary file
  struct stat identity {};
  // Commit fills identity with the stat of the file it put in place. The inode and size
  // comparisons below show that this stat describes the file now found at the target name.
  ASSERT_TRUE(file->Commit(&identity).ok());

  std::string expected = body;
  expected.replace(2, 5, "PATCH");
  EXPECT_TRUE(ReadFileBytes(dir / "book") == expected + "directtail");
  EXPECT_EQ(fs::status(dir / "book").permissions(), fs::perms(0604));
  EXPECT_EQ(Names(dir.path()), std::set<std::string>{"book"});
  struct stat now {};
  ASSERT_EQ(::stat((dir / "book").c_str(), &now), 0);
  EXPECT_EQ(identity.st_ino, now.st_ino);
  EXPECT_EQ(identity.st_size, now.st_size);
}

TEST(ReplacingFileTest, FileNotCommittedLeavesTheTargetAndNothingElse) {
  enum class End { kAbandon, kDestroy, kFullDisk };
  for (End end : {End::kAbandon, End::kDestroy, End::kFullDisk}) {
    // Failures are labelled with the enum's index: 0 abandon, 1 destroy, 2 full disk.
    SCOPED_TRACE(static_cast<int>(end));
    TempDir dir;
    WriteFileBytes(dir / "book", "old book");
    {
      Result<ReplacingFile> file = ReplacingFile::Create(dir / "book");
      ASSERT_TRUE(file.ok());
      ASSERT_TRUE(file->Write("new book").ok());
      // kDestroy calls nothing, so the ReplacingFile is simply destroyed uncommitted at the end of
      // the inner block.
      if (end == End::kAbandon) {
        file->Abandon();
        EXPECT_EQ(Names(dir.path()), std::set<std::string>{"book"});
      }
      if (end == End::kFullDisk) {
        FileSizeLimit limit(16);
        ASSERT_TRUE(file->Write(std::string(4096, 'n')).ok());  // still in the buffer
        // Commit has to push the buffered 4096 bytes past the 16-byte limit, so it fails with an
        // I/O error instead of replacing the target.
        const Status status = file->Commit();
        EXPECT_TRUE(status.IsIoError()) << status.message();
      }
    }
    EXPECT_EQ(ReadFileBytes(dir / "book"), "old book");
    EXPECT_EQ(Names(dir.path()), std::set<std::string>{"book"});
  }
}

TEST(ReplacingFileTest, RefusesAPatchOutsideWhatWasWritten) {
  TempDir dir;
  Result<ReplacingFile> file = ReplacingFile::Create(dir / "new");
  ASSERT_TRUE(file.ok());
  ASSERT_TRUE(file->Write("0123456789").ok());
  // Ten bytes have been written. "abc" at 8 would end at 11, past the end, so it is refused.
  EXPECT_TRUE(file->Patch(8, "abc").IsInvalidArgument());
  // Even an empty patch is refused when its offset, 11, lies beyond the 10 bytes written.
  EXPECT_TRUE(file->Patch(11, "").IsInvalidArgument());
  // "abc" at 7 ends exactly at 10, so it is allowed, giving "0123456abc".
  EXPECT_TRUE(file->Patch(7, "abc").ok());
  ASSERT_TRUE(file->Commit().ok());
  EXPECT_EQ(ReadFileBytes(dir / "new"), "0123456abc");
}

TEST(ReplacingFileTest, ReadOnlyFileIsToldApart) {
  TempDir dir;
  WriteFileBytes(dir / "ro", "x");
  WriteFileBytes(dir / "rw", "x");
  fs::permissions(dir / "ro", fs::perms(0444));
  EXPECT_TRUE(IsReadOnlyFile(dir / "ro"));
  EXPECT_FALSE(IsReadOnlyFile(dir / "rw"));
  // A missing file is reported as not read-only rather than as an error.
  EXPECT_FALSE(IsReadOnlyFile(dir / "missing"));
}

}  // namespace
}  // namespace mz
