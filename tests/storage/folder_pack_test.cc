// Folder packs: pages with their files folder, and what a hostile pack cannot do.
#include "storage/folder_pack.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "base/coding.h"
#include "storage/block_codec.h"
#include "support/bytes.h"
#include "support/scripted_random.h"
#include "support/temp_dir.h"

namespace mz {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::ScriptedRandom;
using testing::TempDir;
using testing::U32;
using testing::WriteFileBytes;

// Every regular file below `root`, by relative path, with its bytes.
std::map<std::string, std::string> Tree(const fs::path& root) {
  // Both directories and regular files are visited. A directory maps to "<dir>" so that an empty
  // or missing folder changes the map. A file maps to all of its bytes, keyed by its path relative
  // to root.
  std::map<std::string, std::string> tree;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string name = entry.path().lexically_relative(root).string();
    tree[name] = entry.is_directory() ? "<dir>" : ReadFileBytes(entry.path());
  }
  return tree;
}

std::string Pack(const fs::path& main_file) {
  // The random source is scripted with the single value 4, so two packs of the same tree come out
  // alike. A failed encode is only a non-fatal expectation, and whatever the sink holds is still
  // returned.
  ScriptedRandom random({4});
  StringSink sink;
  const Status status = EncodePagePack(main_file, random, sink);
  EXPECT_TRUE(status.ok()) << status.message();
  return sink.data();
}

// A hand-made record, as a hostile book would hold it.
std::string Record(uint8_t type, std::string_view name, std::string_view data = {}) {
  // The layout is a 10-byte tag whose first byte is the type, the name length as U32, and the
  // name. Type 2 alone then adds a U32 block length and the block. Empty data gives length zero
  // and no block at all.
  std::string record(10, '\0');
  record[0] = static_cast<char>(type);
  record += U32(static_cast<uint32_t>(name.size()));
  record += name;
  if (type == 2) {
    ScriptedRandom random({0});
    const std::string block =
        data.empty() ? "" : EncodeChunked(data, Compression::kDefault, random);
    record += U32(static_cast<uint32_t>(block.size())) + block;
  }
  return record;
}

// This is the end tag: type byte 0x64 (100) followed by nine zero bytes, the same 10-byte shape as
// a record tag.
const std::string kEnd = std::string(1, '\x64') + std::string(9, '\0');

TEST(FolderPackTest, PageWithItsFolderRoundTripsByteForByte) {
  TempDir source;
  WriteFileBytes(source / "page.htm", "<html><img src=page.files/pic.jpg></html>");
  fs::create_directories(source / "page.files" / "sub" / "deeper");
  WriteFileBytes(source / "page.files" / "pic.jpg", std::string(5000, '\xD8'));
  WriteFileBytes(source / "page.files" / "empty.txt", "");
  WriteFileBytes(source / "page.files" / "z.css", "body{}");
  WriteFileBytes(source / "page.files" / "sub" / "big.bin", std::string(kChunkSize + 7, 'b'));
  WriteFileBytes(source / "page.files" / "sub" / "deeper" / "x.gif", "GIF89a");
  // The expected tree drops this draft, so the encoder must leave out a file with this name while
  // keeping the empty file and both nested directories.
  WriteFileBytes(source / "page.files" / "draft_nomzsave.htm", "left out");

  TempDir target;
  auto main_file = DecodePack(StringSource(Pack(source / "page.htm")), target / "out");
  ASSERT_TRUE(main_file.ok()) << main_file.status().message();
  EXPECT_EQ(*main_file, target / "out" / "page.htm");

  auto expected = Tree(source.path());
  expected.erase("page.files/draft_nomzsave.htm");
  // Comparing whole trees checks file bytes, the empty file and the directory structure at once.
  EXPECT_EQ(Tree(target / "out"), expected);
}

TEST(FolderPackTest, FallsBackToTheUnderscoreFolderAndRenamesTemporaryPages) {
  TempDir source;
  WriteFileBytes(source / "news_mtmpf12.htm", "page");
  fs::create_directory(source / "news_mtmpf12_files");
  WriteFileBytes(source / "news_mtmpf12_files" / "a.png", "png");
  TempDir target;
  auto main_file = DecodePack(StringSource(Pack(source / "news_mtmpf12.htm")), target.path());
  ASSERT_TRUE(main_file.ok()) << main_file.status().message();
  // The main page loses its _mtmpf12 part, but the folder keeps its full source name
  // news_mtmpf12_files.
  EXPECT_EQ(main_file->filename(), "news.htm");
  EXPECT_EQ(ReadFileBytes(target / "news_mtmpf12_files" / "a.png"), "png");
}

TEST(FolderPackTest, APageWithoutFolderPacksAlone) {
  TempDir source;
  WriteFileBytes(source / "solo.htm", "solo");
  TempDir target;
  auto main_file = DecodePack(StringSource(Pack(source / "solo.htm")), target.path());
  ASSERT_TRUE(main_file.ok());
  // Only the page comes out; no folder is created when the source had none.
  EXPECT_EQ(Tree(target.path()), (std::map<std::string, std::string>{{"solo.htm", "solo"}}));
}

TEST(FolderPackTest, RefusesAFolderNameLongerThan255Bytes) {
  TempDir source;
  WriteFileBytes(source / "p.htm", "p");
  // Each component is short, but the folder path p.files, 240 d's and 20 e's with two separators
  // is 7 + 1 + 240 + 1 + 20 = 269 bytes, over 255.
  fs::create_directories(source / "p.files" / std::string(240, 'd') / std::string(20, 'e'));
  ScriptedRandom random({1});
  StringSink sink;
  const Status status = EncodePagePack(source / "p.htm", random, sink);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.message(), kFolderNameTooLongMessage);
}

TEST(FolderPackTest, PacksAFolderAlone) {
  TempDir source;
  fs::create_directory(source / "res");
  WriteFileBytes(source / "res" / "bookset.ini", "[PDF]");
  ScriptedRandom random({1});
  StringSink sink;
  ASSERT_TRUE(EncodeFolderPack(source / "res", random, sink).ok());
  TempDir target;
  auto main_file = DecodePack(StringSource(sink.data()), target.path());
  ASSERT_TRUE(main_file.ok());
  // A folder-only pack has no main file, so the returned path is empty while the folder is
  // recreated under its own name inside the target.
  EXPECT_TRUE(main_file->empty());
  EXPECT_EQ(ReadFileBytes(target / "res" / "bookset.ini"), "[PDF]");
}

TEST(FolderPackTest, HostileNamesAreRefusedAndNothingIsWritten) {
  const std::string zero = U32(0);
  const std::string main = Record(2, "index.htm", "ok");
  // The hostile name sits in the first file record, or after a valid main file in a folder record
  // or a later file record. The cases cover slash and backslash climbs, absolute and drive paths,
  // and a name with an embedded NUL.
  const std::string cases[] = {
      zero + Record(2, "../x", "evil") + kEnd,
      zero + Record(2, "..\\x", "evil") + kEnd,
      zero + Record(2, "/abs", "evil") + kEnd,
      zero + Record(2, "C:\\x", "evil") + kEnd,
      zero + main + Record(1, "..") + Record(2, "x", "evil") + kEnd,
      zero + main + Record(1, "a\\..\\..") + Record(2, "x", "evil") + kEnd,
      zero + main + Record(1, "ok.files") + Record(2, "..\\..\\x", "evil") + kEnd,
      zero + main + Record(2, std::string("a\0b", 3), "evil") + kEnd,
  };
  for (const std::string& pack : cases) {
    TempDir temp;
    // Decoding into a subfolder lets a write that climbs one level show up in the tree of temp.
    // The valid main file ahead of the hostile record must not be left behind either.
    fs::create_directory(temp / "inside");
    auto result = DecodePack(StringSource(pack), temp / "inside");
    EXPECT_FALSE(result.ok());
    EXPECT_FALSE(result.status().message().empty());
    EXPECT_EQ(Tree(temp.path()), (std::map<std::string, std::string>{{"inside", "<dir>"}}))
        << "nothing written, inside or out";
  }
}

TEST(FolderPackTest, DamagedPacksAreReportedAsDamaged) {
  const std::string zero = U32(0);
  const std::string good = zero + Record(2, "a.htm", "text") + kEnd;
  // A file record whose block does not inflate (its stream bytes overwritten).
  std::string bad_stream = Record(2, "a.htm", std::string(4000, 'z'));
  bad_stream.replace(bad_stream.size() - 20, 6, "XXXXXX");
  // The cut at 25 bytes keeps the 10-byte tag, the 4-byte name length, the 5-byte name a.htm and
  // the 4-byte block length, leaving only 2 bytes of the block. The name-length case claims
  // 0xFFFFFFFF bytes but supplies one.
  const std::string cases[] = {
      "",
      zero,
      zero + Record(7, "odd") + kEnd,                   // unknown record type
      good.substr(0, good.size() - 1),                  // end tag cut
      zero + Record(2, "a.htm", "text").substr(0, 25),  // data cut
      zero + std::string(1, '\x02') + std::string(9, '\0') + U32(0xFFFFFFFF) + "x",  // name length
      zero + bad_stream + kEnd,
  };
  for (const std::string& pack : cases) {
    TempDir temp;
    Result<std::filesystem::path> unpacked = DecodePack(StringSource(pack), temp.path());
    ASSERT_FALSE(unpacked.ok());
    EXPECT_TRUE(unpacked.status().IsDamaged()) << unpacked.status().message();
  }
  // The same records decode when intact, so each failure above comes from its damage.
  TempDir temp;
  EXPECT_TRUE(DecodePack(StringSource(good), temp.path()).ok());
}

TEST(FolderPackTest, ShortensOnlyComponentsTheFileSystemCannotHold) {
  const std::string long_name = std::string(300, 'n') + ".htm";
  const std::string pack = U32(0) + Record(2, long_name, "long") + kEnd;
  TempDir temp;
  auto main_file = DecodePack(StringSource(pack), temp.path());
  ASSERT_TRUE(main_file.ok()) << main_file.status().message();
  // The 304-byte name is cut to 253 bytes plus the suffix ~1, 255 bytes in all, losing its .htm.
  // The file must still be readable at the returned path.
  EXPECT_EQ(main_file->filename(), std::string(253, 'n') + "~1");
  EXPECT_EQ(ReadFileBytes(*main_file), "long");
}

}  // namespace
}  // namespace mz
