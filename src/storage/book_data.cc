#include "storage/book_data.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace mz {

Result<FileIdentity> IdentifyFile(const std::filesystem::path& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    return Status::Error("无法读取文件 " + path.string() + ": " + std::strerror(errno));
  }
  return IdentityOf(info);
}

FileIdentity IdentityOf(const struct stat& info) {
  FileIdentity identity;
  identity.device = static_cast<uint64_t>(info.st_dev);
  identity.inode = static_cast<uint64_t>(info.st_ino);
  identity.size = static_cast<uint64_t>(info.st_size);
  identity.modified_ns =
      static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  return identity;
}

std::string FormatCatalogueText(const std::vector<CatalogueLine>& lines) {
  std::string text;
  for (const CatalogueLine& line : lines) {
    text.append(line.depth, '\t');
    text += line.name;
    text += "\r\n";
  }
  return text;
}

std::vector<std::pair<uint32_t, std::string>> ParseCatalogueText(std::string_view text,
                                                                 size_t max_lines) {
  std::vector<std::pair<uint32_t, std::string>> lines;
  uint32_t previous_depth = 0;
  while (!text.empty() && lines.size() < max_lines) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    uint32_t depth = 0;
    while (depth < line.size() && line[depth] == '\t') {
      ++depth;
    }
    line.remove_prefix(depth);
    if (lines.empty()) {
      depth = 0;
    } else if (depth > previous_depth + 1) {
      depth = previous_depth + 1;
    }
    previous_depth = depth;
    lines.emplace_back(depth, std::string(line));
  }
  return lines;
}

}  // namespace mz
