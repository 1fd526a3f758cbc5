/*
 * Makes and removes the per-test folders and reads or writes whole files; TempDir makes a unique
 * folder under the system temporary folder (the program's own one when TMPDIR was set at startup),
 * and its destructor empties it through RemoveFolderTree.
 */
#include "support/temp_dir.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace mz::testing {

TempDir::TempDir() {
  std::filesystem::path base = std::filesystem::temp_directory_path();
  std::string pattern = (base / "mztest-XXXXXX").string();
  // mkdtemp rewrites the trailing XXXXXX of `pattern` in place, so `path_` takes the changed
  // string; failure throws, since the test would have nowhere to write.
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot create a temporary folder under " + base.string());
  }
  path_ = pattern;
}

TempDir::~TempDir() {
  RemoveFolderTree(path_);
}

void RemoveFolderTree(const std::filesystem::path& path) {
  std::error_code ignored;
  // Tests may leave read-only folders behind; make them writable before removal.
  for (auto it = std::filesystem::recursive_directory_iterator(path, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    // Without owner write and search rights on a folder, remove_all cannot delete its entries;
    // errors are dropped so the rest is still removed.
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
  }
  std::filesystem::remove_all(path, ignored);
}

std::string ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  // A file that cannot be opened yields an empty string.
  content << in.rdbuf();
  return content.str();
}

void WriteFileBytes(const std::filesystem::path& path, std::string_view bytes) {
  // trunc discards earlier content; write errors are not reported.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace mz::testing
