// The subcommands of mzs. Each returns the tool's exit code.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace mz::cli {

int RunNew(const std::filesystem::path& book, bool force);
int RunInfo(const std::filesystem::path& book);
int RunTree(const std::filesystem::path& book);
int RunVerify(const std::filesystem::path& book);

// Where `mzs add` puts the new entries: at the end of the root level, as the last
// children of an entry, or before an entry (in the order the files are given).
struct AddPlace {
  enum class Kind { kEnd, kUnder, kBefore } kind = Kind::kEnd;
  size_t index = 0;
};
int RunAdd(const std::filesystem::path& book, const std::vector<std::filesystem::path>& files,
           AddPlace place);
int RunExtract(const std::filesystem::path& book, size_t index,
               const std::optional<std::filesystem::path>& output, bool force);

}  // namespace mz::cli
