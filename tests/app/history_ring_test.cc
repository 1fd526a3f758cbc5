// The history ring of shown entries: recording, back and forward with their wrap-around,
// and a step that is looked at but not taken.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "app/entry_marks.h"

namespace mz {
namespace {

NodeHandle N(uint32_t value) {
  return NodeHandle{value};
}

// Takes one step (back when `back`), as the window does once the entry could be shown;
// the step's entry, or nullopt when there was nowhere to go.
std::optional<NodeHandle> Step(HistoryRing& ring, bool back) {
  const std::optional<HistoryRing::Step> step = back ? ring.PeekBack() : ring.PeekForward();
  if (!step) {
    return std::nullopt;
  }
  ring.MoveTo(*step);
  return step->entry;
}

TEST(HistoryRingTest, BackAndForwardWalkTheRecordedEntriesAndWrap) {
  const NodeHandle a = N(11), b = N(12), c = N(13);
  HistoryRing ring;
  for (NodeHandle node : {a, b, c}) {
    ring.Record(node);
  }
  EXPECT_EQ(ring.entries[1], a);
  EXPECT_EQ(ring.entries[3], c);

  const struct {
    bool back;
    NodeHandle expected;  // invalid: slot 0, never written, names no entry
    int position;
  } steps[] = {
      {true, b, 2},
      {true, a, 1},
      {true, NodeHandle{}, 0},
      {true, c, 3},              // back from slot 0 wraps to the newest slot
      {false, NodeHandle{}, 0},  // forward from the newest slot continues at slot 0
      {false, a, 1},
      {false, b, 2},
      {false, c, 3},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    EXPECT_EQ(Step(ring, steps[i].back), std::optional(steps[i].expected)) << "step " << i;
    EXPECT_EQ(ring.position, steps[i].position) << "step " << i;
  }
}

TEST(HistoryRingTest, NothingRecordedGoesNowhere) {
  HistoryRing ring;
  EXPECT_FALSE(ring.PeekBack());
  EXPECT_FALSE(ring.PeekForward());
}

TEST(HistoryRingTest, PeekingDoesNotMoveAndRecordingAfterBackWritesTheNextSlot) {
  HistoryRing ring;
  for (uint32_t value : {1u, 2u, 3u}) {
    ring.Record(N(value));
  }
  ASSERT_TRUE(ring.PeekBack());
  EXPECT_EQ(ring.position, 3) << "a step not taken leaves the ring as it was";
  (void)Step(ring, true);
  (void)Step(ring, true);
  ring.Record(N(9));
  EXPECT_EQ(ring.position, 2);
  EXPECT_EQ(ring.entries[2], N(9));
  EXPECT_EQ(ring.high_water, 3) << "the high-water mark never goes down";
}

TEST(HistoryRingTest, FiftyTwoRecordingsWrapIntoSlotZeroAndThenSlotOne) {
  HistoryRing ring;
  for (uint32_t value = 1; value <= 52; ++value) {
    ring.Record(N(value));
  }
  EXPECT_EQ(ring.entries[0], N(51));
  EXPECT_EQ(ring.entries[1], N(52));
  EXPECT_EQ(ring.position, 1);
  EXPECT_EQ(ring.high_water, 50);
  EXPECT_EQ(Step(ring, true), std::optional(N(51)));
  EXPECT_EQ(Step(ring, true), std::optional(N(50))) << "wraps from slot 0 to slot 50";
}

}  // namespace
}  // namespace mz
