// Tables of commands that must fail: what each failure tells its caller.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <span>

#include "base/status.h"
#include "support/scripted_platform.h"

namespace mz::testing {

// One command and the failure it must give: its code, and whether the user has been
// told already (shown()).
struct FailureCase {
  const char* label;
  std::function<Status()> act;
  StatusCode code;
  bool shown;
};

// How many plain notices (one OK button) the prompts have shown: questions the
// command asked on its way do not tell the user of a failure.
inline size_t NoticeCount(const ScriptedPrompts& prompts) {
  size_t count = 0;
  for (const Message& message : prompts.shown()) {
    count += message.buttons == MessageButtons::kOk ? 1 : 0;
  }
  return count;
}

// Runs the cases in order and checks each failure's code and shown() mark, and that a
// notice told the user of it exactly when the failure says it was shown.
inline void ExpectFailures(std::span<const FailureCase> cases, const ScriptedPrompts& prompts) {
  for (const FailureCase& c : cases) {
    const size_t told = NoticeCount(prompts);
    const Status status = c.act();
    EXPECT_EQ(status.code(), c.code) << c.label << ": " << status.message();
    EXPECT_EQ(status.shown(), c.shown) << c.label;
    EXPECT_EQ(NoticeCount(prompts) > told, c.shown) << c.label << ": told exactly when shown";
  }
}

}  // namespace mz::testing
