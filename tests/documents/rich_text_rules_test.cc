/*
 * Checks two rules on entry records and colours. ToggleWordWrap flips the word-wrap flag kept in
 * the tens digit of a byte it shares with the music location, and UserTextColour keeps a user's
 * text colour out of the colours reserved for links.
 */
#include "documents/rich_text_rules.h"

#include <gtest/gtest.h>

namespace mz {
namespace {

TEST(WordWrapToggleTest, FlipsTheTensDigitAndKeepsTheMusicLocation) {
  struct Case {
    uint8_t before;
    bool wrap_on_after;
    uint8_t after;
  };
  // The ones digit (music location) never changes. A tens digit of 0 means wrapping on, and a tens
  // digit of 2 also counts as on, so 20 turns into 10.
  const Case cases[] = {
      {0, false, 10},  {1, false, 11},   // wrapping on -> off; music in book / in store
      {10, true, 0},   {11, true, 1},    // wrapping off -> on
      {20, false, 10}, {21, false, 11},  // a damaged tens digit counts as wrapping on
  };
  for (const Case& c : cases) {
    EntryRecord record;
    record.set_music_location_and_word_wrap(c.before);
    EXPECT_EQ(ToggleWordWrap(&record), c.wrap_on_after) << int{c.before};
    EXPECT_EQ(record.music_location_and_word_wrap(), c.after) << int{c.before};
  }
}

TEST(WordWrapToggleTest, TogglingTwiceRestoresEveryValidByte) {
  // Only these four are restored: 20 would go to 10 and then to 0.
  for (uint8_t byte : {0, 1, 10, 11}) {
    EntryRecord record;
    record.set_music_location_and_word_wrap(byte);
    ToggleWordWrap(&record);
    ToggleWordWrap(&record);
    EXPECT_EQ(record.music_location_and_word_wrap(), byte);
  }
}

TEST(WordWrapToggleTest, TouchesNoOtherByte) {
  EntryRecord record;
  record.set_music_pos(77);
  record.set_music_kind(MusicKind::kMp3);
  record.set_plain_text_length(5);
  EntryRecord expected = record;
  expected.set_word_wrap_off(true);
  ToggleWordWrap(&record);
  EXPECT_EQ(record, expected);
}

TEST(UserTextColourTest, ReservedColoursBecomeTheStandIn) {
  struct Case {
    rich::Colour chosen;
    rich::Colour applied;
  };
  // The three link colours and {3, 5, 250} all become {0, 0, 253}; colours a step away, such as
  // {3, 3, 252}, pass unchanged.
  const Case cases[] = {
      {{3, 3, 253}, {0, 0, 253}},         {{3, 4, 252}, {0, 0, 253}}, {{3, 5, 250}, {0, 0, 253}},
      {{2, 3, 253}, {0, 0, 253}},         {{3, 3, 252}, {3, 3, 252}}, {{2, 3, 252}, {2, 3, 252}},
      {{253, 3, 3}, {253, 3, 3}},         {{0, 0, 253}, {0, 0, 253}}, {{0, 0, 0}, {0, 0, 0}},
      {{255, 255, 255}, {255, 255, 255}},
  };
  for (const Case& c : cases) {
    const rich::Colour applied = UserTextColour(c.chosen);
    EXPECT_EQ(applied, c.applied) << int{c.chosen.red} << "," << int{c.chosen.green} << ","
                                  << int{c.chosen.blue};
    EXPECT_FALSE(IsReservedLinkColour(applied));
  }
}

}  // namespace
}  // namespace mz
