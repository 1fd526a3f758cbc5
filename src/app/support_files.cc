#include "app/support_files.h"

#include <system_error>

namespace mz {

namespace fs = std::filesystem;

fs::path RunningProgramFolder() {
  std::error_code error;
  const fs::path binary = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::path() : binary.parent_path();
}

fs::path FindSupportFile(const fs::path& program_folder, std::string_view name) {
  if (program_folder.empty() || name.empty()) {
    return {};
  }
  for (const fs::path& candidate :
       {program_folder / kSupportFolder / name, program_folder / name}) {
    std::error_code error;
    if (fs::is_regular_file(candidate, error)) {
      return candidate.lexically_normal();
    }
  }
  return {};
}

}  // namespace mz
