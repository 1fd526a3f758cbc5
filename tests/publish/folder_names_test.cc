/*
 * Tests FolderNames, which hands out one file name per claim that is unique within its folder. The
 * first claim of a stem gets the stem bare, a later clash adds the entry index in brackets, and
 * reserved names block matching claims.
 */
#include "publish/folder_names.h"

#include <gtest/gtest.h>

#include <string>

namespace mz {
namespace {

TEST(FolderNames, GivesEveryClaimItsOwnNameInItsFolder) {
  FolderNames names;
  names.Reserve("site", "mzblank.htm");
  const struct {
    std::string folder;
    std::string stem;
    size_t index;
    std::string expected;
  } claims[] = {
      {"site", "同名", 1, "同名.htm"},
      {"site", "同名", 2, "同名 (2).htm"},
      {"site", "同名 (3)", 4, "同名 (3).htm"},
      {"site", "同名", 3, "同名 (3-2).htm"},  // " (3)" was taken by a caption
      {"site", "Name", 5, "Name.htm"},
      {"site", "name", 6, "name (6).htm"},  // ASCII letter case does not tell names apart
      {"site", "mzblank", 7, "mzblank (7).htm"},
      {"site/sub", "同名", 8, "同名.htm"},  // another folder
      {"site", "../..", 9, "9.htm"},        // nothing safe left: the number
  };
  // Claims are checked in this order because each answer depends on the names already handed out
  // in that folder.
  for (const auto& one : claims) {
    EXPECT_EQ(names.Claim(one.folder, one.stem, ".htm", one.index), one.expected) << one.stem;
  }
}

TEST(FolderNames, KeepsTheMarkWholeInALongName) {
  FolderNames names;
  std::string stem;
  for (int i = 0; i < 100; ++i) {
    stem += "长";  // 300 bytes
  }
  const std::string first = names.Claim("", stem, ".htm", 12);
  const std::string second = names.Claim("", stem, ".htm", 12);
  EXPECT_LE(first.size(), 255u);
  EXPECT_LE(second.size(), 255u);
  EXPECT_NE(first, second);
  // The stem is cut in whole characters so that the " (12)" mark and the extension still fit.
  EXPECT_TRUE(second.ends_with("长 (12).htm")) << second;
}

}  // namespace
}  // namespace mz
