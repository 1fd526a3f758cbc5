// The sample book of examples/, made by the real mzs for the window tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace mz::testing {

// Makes the sample book at `book` with examples/make-sample-book.
inline ::testing::AssertionResult MakeSampleBook(const std::filesystem::path& book) {
  const std::string command = std::string(MZ_EXAMPLES_FOLDER) + "/make-sample-book '" +
                              MZ_MZS_BINARY + "' '" + book.string() + "' > /dev/null";
  if (std::system(command.c_str()) != 0) {
    return ::testing::AssertionFailure() << command;
  }
  return ::testing::AssertionSuccess();
}

}  // namespace mz::testing
