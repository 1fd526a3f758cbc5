/*
 * Finds the running binary's folder through /proc/self/exe and, from a program folder, the first
 * regular file among the installed layout and the folder itself; an empty folder, an empty name or
 * no match gives an empty path.
 */
#include "app/support_files.h"

#include <initializer_list>
#include <system_error>

namespace mz {

namespace fs = std::filesystem;

fs::path RunningProgramFolder() {
  std::error_code error;
  const fs::path binary = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::path() : binary.parent_path();
}

namespace {

fs::path FirstRegularFile(std::initializer_list<fs::path> candidates) {
  for (const fs::path& candidate : candidates) {
    std::error_code error;
    // The error_code overload keeps a failed status check from throwing, and such a candidate
    // simply counts as absent.
    if (fs::is_regular_file(candidate, error)) {
      return candidate.lexically_normal();
    }
  }
  return {};
}

}  // namespace

fs::path FindSupportFile(const fs::path& program_folder, std::string_view name) {
  if (program_folder.empty() || name.empty()) {
    return {};
  }
  return FirstRegularFile({program_folder / kSupportFolder / name, program_folder / name});
}

fs::path FindHelperProgram(const fs::path& program_folder, std::string_view name) {
  if (program_folder.empty() || name.empty()) {
    return {};
  }
  return FirstRegularFile({program_folder / kHelperProgramFolder / name, program_folder / name});
}

}  // namespace mz
