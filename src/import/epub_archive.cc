/*
 * Unpacks a ZIP in two phases. Plan stats every entry, checks its name with SafeJoinUtf8 and keeps
 * a running total of declared sizes against the limits. Only when the whole plan passes does
 * UnpackEpub hand each entry to Extract, which makes folders and streams the entry's bytes into a
 * new file. A refusal while planning leaves the folder untouched. A failure while extracting
 * returns at once and leaves what was already written.
 */
#include "import/epub_archive.h"

#include <fcntl.h>
#include <zip.h>

#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "base/posix_file.h"
#include "base/safe_path.h"

namespace mz {
namespace {

namespace fs = std::filesystem;

struct ArchiveClose {
  // zip_discard closes the archive without writing anything back, which fits an archive opened
  // read-only.
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct FileClose {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

constexpr std::string_view kNotAnEpub = "不是有效的EPUB电子书（ZIP压缩包）";

struct PlannedEntry {
  zip_uint64_t index = 0;
  fs::path target;
  bool folder = false;
  uint64_t size = 0;
};

// Every entry's place on disk, or the reason the archive is refused.
Result<std::vector<PlannedEntry>> Plan(zip_t* archive, const fs::path& folder,
                                       uint64_t archive_size) {
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  if (count < 0) {
    return Status::Damaged(std::string(kNotAnEpub));
  }
  if (static_cast<uint64_t>(count) > kEpubEntryLimit) {
    return Status::TooLarge("EPUB电子书中的文件太多（" + std::to_string(count) + "个，最多" +
                            std::to_string(kEpubEntryLimit) + "个），可能是恶意压缩包，已拒绝");
  }
  std::vector<PlannedEntry> entries;
  uint64_t declared = 0;
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    // Without a valid name and size an entry can be neither placed nor counted toward the limits,
    // so the whole archive is refused.
    if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) != 0 ||
        !(stat.valid & ZIP_STAT_NAME) || !(stat.valid & ZIP_STAT_SIZE)) {
      return Status::Damaged(std::string(kNotAnEpub));
    }
    const std::string name = stat.name;
    if (name.empty() || name.front() == '/' || name.front() == '\\') {
      return Status::Refused("EPUB电子书中的文件名不安全，已拒绝：" + name);
    }
    Result<fs::path> target = SafeJoinUtf8(folder, name);
    if (!target.ok()) {
      return Status::Refused("EPUB电子书中的文件名不安全，已拒绝：" + name);
    }
    // The total only counts sizes the archive declares, checked as each entry is added. Example: a
    // 1 MiB archive may declare up to 200 MiB plus the 16 MiB allowance, 216 MiB in all, and never
    // more than 4 GiB.
    declared += stat.size;
    if (declared > kEpubSizeLimit ||
        declared > archive_size * kEpubSizeRatio + kEpubSizeAllowance) {
      return Status::TooLarge("EPUB电子书解压后的大小（" + std::to_string(declared >> 20) +
                              " MB以上）远大于文件本身，可能是恶意压缩包，已拒绝");
    }
    // A name ending in '/' is taken as a folder; any other name becomes a regular file.
    entries.push_back({static_cast<zip_uint64_t>(i), *target, name.back() == '/', stat.size});
  }
  return entries;
}

Status Extract(zip_t* archive, const PlannedEntry& entry) {
  std::error_code error;
  if (entry.folder) {
    fs::create_directories(entry.target, error);
    return error ? Status::IoError("无法建立文件夹：" + error.message()) : Status::Ok();
  }
  fs::create_directories(entry.target.parent_path(), error);
  if (error) {
    return Status::IoError("无法建立文件夹：" + error.message());
  }
  std::unique_ptr<zip_file_t, FileClose> file(zip_fopen_index(archive, entry.index, 0));
  if (!file) {
    return Status::Damaged(std::string(kNotAnEpub) + "：" + zip_strerror(archive));
  }
  Result<PosixFile> out =
      PosixFile::Open(entry.target, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0644);
  if (!out.ok()) {
    return out.status();
  }
  std::vector<char> buffer(1 << 16);
  uint64_t written = 0;
  for (;;) {
    const zip_int64_t read = zip_fread(file.get(), buffer.data(), buffer.size());
    if (read < 0) {
      return Status::Damaged(std::string(kNotAnEpub) + "：" + zip_file_strerror(file.get()));
    }
    if (read == 0) {
      break;
    }
    // Only the first four bytes of the first chunk are compared with the ZIP local file header
    // signature.
    if (written == 0 && read >= 4 && std::string_view(buffer.data(), 4) == "PK\x03\x04") {
      return Status::Refused("EPUB电子书中含有另一个压缩包，可能是恶意压缩包，已拒绝");
    }
    written += static_cast<uint64_t>(read);
    // Checked before the chunk is written, so bytes past the declared size, the size the planning
    // limits counted, never reach the file.
    if (written > entry.size) {
      return Status::Damaged("EPUB电子书中的文件比它声明的大，已拒绝");
    }
    if (Status put = out->Write(std::string_view(buffer.data(), static_cast<size_t>(read)));
        !put.ok()) {
      return put;
    }
  }
  return Status::Ok();
}

}  // namespace

Status UnpackEpub(const fs::path& epub, const fs::path& folder) {
  std::error_code error;
  const uintmax_t archive_size = fs::file_size(epub, error);
  if (error) {
    return Status::NotFound("无法读取 " + epub.string() + "：" + error.message());
  }
  int code = 0;
  std::unique_ptr<zip_t, ArchiveClose> archive(zip_open(epub.c_str(), ZIP_RDONLY, &code));
  if (!archive) {
    return Status::NotABook(epub.string() + "：" + std::string(kNotAnEpub));
  }
  // Every name and size is checked before the first Extract, so a refused archive writes nothing.
  Result<std::vector<PlannedEntry>> entries = Plan(archive.get(), folder, archive_size);
  if (!entries.ok()) {
    return entries.status();
  }
  for (const PlannedEntry& entry : *entries) {
    if (Status done = Extract(archive.get(), entry); !done.ok()) {
      return done;
    }
  }
  return Status::Ok();
}

}  // namespace mz
