// The automatic save waits while the book is owned and runs once when it is free.
#include "app/auto_save_turn.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>

namespace mz {
namespace {

TEST(AutoSaveTurnTest, SavesAtOnceWhenTheBookIsFree) {
  AutoSaveTurn turn;
  EXPECT_TRUE(turn.TimerFired(true));
  EXPECT_FALSE(turn.waiting());
  EXPECT_FALSE(turn.Check(true));  // nothing waits: no second save
}

TEST(AutoSaveTurnTest, WaitsWhileASearchHoldsTheBookAndSavesOnceAfter) {
  BookHolds holds;
  AutoSaveTurn turn;
  std::optional<BookHolds::Hold> search(holds.Take());
  EXPECT_FALSE(turn.TimerFired(!holds.held()));
  EXPECT_TRUE(turn.waiting());
  EXPECT_FALSE(turn.Check(!holds.held()));
  EXPECT_FALSE(turn.TimerFired(!holds.held()));  // fired again meanwhile
  search.reset();
  EXPECT_FALSE(holds.held());
  EXPECT_TRUE(turn.Check(!holds.held()));
  EXPECT_FALSE(turn.waiting());
  EXPECT_FALSE(turn.Check(!holds.held()));  // once, however often the timer fired
}

TEST(AutoSaveTurnTest, HoldsNestAndAMovedHoldEndsOnce) {
  BookHolds holds;
  {
    BookHolds::Hold outer = holds.Take();
    {
      BookHolds::Hold inner = holds.Take();
      BookHolds::Hold moved(std::move(inner));
      EXPECT_TRUE(holds.held());
    }
    EXPECT_TRUE(holds.held());  // the outer hold still owns the book
  }
  EXPECT_FALSE(holds.held());
}

}  // namespace
}  // namespace mz
