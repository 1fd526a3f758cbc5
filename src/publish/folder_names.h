// The names an export gives in each folder it writes, so that no entry takes another
// entry's file or folder, nor a file the export writes itself.
//
// Names are safe path components (SafeFileName); they are compared without regard to
// ASCII letter case, so that a folder copied to a file system that ignores case keeps
// every file.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace mz {

class FolderNames {
 public:
  // Marks `name` as taken in `folder`.
  void Reserve(const std::filesystem::path& folder, std::string_view name);

  // SafeFileName(stem, extension, index) in `folder`; when that is taken, the stem gets
  // " (index)" and then " (index-2)", " (index-3)" ... until the name is free.
  std::string Claim(const std::filesystem::path& folder, std::string_view stem,
                    std::string_view extension, size_t index);

 private:
  bool Take(const std::filesystem::path& folder, const std::string& name);

  std::map<std::filesystem::path, std::set<std::string>> taken_;
};

}  // namespace mz
