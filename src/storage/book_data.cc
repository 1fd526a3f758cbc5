/*
 * Builds file identities from stat() results and converts the catalogue between lines and its text
 * form, with one tab per depth level and CR LF after each name.
 */
#include "storage/book_data.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "storage/catalogue_text.h"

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
  // Seconds and nanoseconds fold into one count, so 5 s and 250 ns give 5000000250, and two
  // identities compare on a single time field.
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
  CatalogueTextReader reader(text);
  uint32_t depth = 0;
  std::string_view name;
  // Reading stops at `max_lines` or when the reader has no more lines. Each name is copied into an
  // owned string because `name` is only a view.
  while (lines.size() < max_lines && reader.Next(&depth, &name)) {
    lines.emplace_back(depth, std::string(name));
  }
  return lines;
}

}  // namespace mz
