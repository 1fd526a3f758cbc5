// The order of version texts: as text, byte by byte, as older writers compared them.
#include "base/version_text.h"

#include <gtest/gtest.h>

namespace mz {
namespace {

TEST(VersionTextTest, OrdersAsTextNotAsNumbers) {
  struct Case {
    const char* version;
    const char* than;
    bool below;
    bool above;
  } cases[] = {
      {"8.9.52", "8.9.6", true, false},  // text order: '5' < '6'
      {"8.9.6", "8.9.52", false, true},
      {"5.2.4", "5.2.4.8", true, false},  // a prefix comes first
      {"8.9.6", "8.9.6", false, false},
      {"10.0", "9.0", true, false},  // as the stored texts were always compared
      {"", "1.5", true, false},      // an empty field is older than every version
      {"4.9.7", "4.9.6", false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VersionBelow(c.version, c.than), c.below) << c.version << " vs " << c.than;
    EXPECT_EQ(VersionAbove(c.version, c.than), c.above) << c.version << " vs " << c.than;
  }
}

}  // namespace
}  // namespace mz
