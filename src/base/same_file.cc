/*
 * Decides whether two paths name one file: by file-system identity when both exist, else by their
 * normalised absolute spellings, so a target not yet created still matches itself.
 */
#include "base/same_file.h"

#include <system_error>

namespace mz {
namespace {

namespace fs = std::filesystem;

fs::path NormalAbsolute(const fs::path& path) {
  std::error_code error;
  const fs::path absolute = fs::absolute(path, error);
  return (error ? path : absolute).lexically_normal();
}

}  // namespace

bool SameFile(const fs::path& a, const fs::path& b) {
  if (a.empty() || b.empty()) {
    return false;
  }
  std::error_code error;
  if (fs::equivalent(a, b, error) && !error) {
    return true;
  }
  return NormalAbsolute(a) == NormalAbsolute(b);
}

}  // namespace mz
