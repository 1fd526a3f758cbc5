/*
 * Tests how a published page is finished. A transition effect is published only for the targets
 * that cover web pages, and FinishPage adds the title and the enter and exit effect tags right
 * after the head opens.
 */
#include "publish/page_finishing.h"

#include <gtest/gtest.h>

#include <string>

namespace mz {
namespace {

TEST(PublishedTransition, AppliesOnlyWhenTheEffectIsForWebPages) {
  const struct {
    uint8_t target;
    std::optional<int32_t> expected;
  } cases[] = {{0, std::nullopt}, {1, std::nullopt}, {2, 12}, {3, 12}, {4, std::nullopt}};
  // Targets 2 and 3 publish effect 12; targets 0, 1 and 4 publish none.
  for (const auto& one : cases) {
    BookSettingsRecord settings;
    settings.set_transition_target(one.target);
    settings.set_transition_effect(12);
    EXPECT_EQ(PublishedTransition(settings), one.expected) << int{one.target};
  }
}

TEST(FinishPage, AddsTheEnterAndExitEffectsToTheHead) {
  PageLook look;
  look.transition = 7;
  const std::string page = FinishPage("<html><head></head><body>x</body></html>", "T", look);
  // The title comes first, then CRLF, then the two META tags joined by a lone CR, all before the
  // closing head tag.
  EXPECT_EQ(page,
            "<html><head><title>T</title>\r\n"
            "<META http-equiv=\"Page-Enter\" content=revealTrans(Duration=\"3\",Transition=\"7\")>"
            "\r<META http-equiv=\"Page-Exit\" content=revealTrans(Duration=\"3\",Transition=\"7\")>"
            "</head><body>x</body></html>");
  look.transition.reset();
  EXPECT_EQ(FinishPage("<html><head></head><body>x</body></html>", "T", look),
            "<html><head><title>T</title>\r\n</head><body>x</body></html>");
}

}  // namespace
}  // namespace mz
