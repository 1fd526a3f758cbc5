#include "storage/upgrade_file.h"

#include <algorithm>
#include <system_error>

#include "base/line_file.h"
#include "storage/book_reader.h"
#include "storage/branch_writer.h"
#include "storage/byte_io.h"

namespace mz {
namespace {

namespace fs = std::filesystem;

bool Exists(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

fs::path Numbered(const fs::path& stem, const std::string& suffix) {
  fs::path path = stem;
  path += suffix + ".wsj";
  return path;
}

bool IsUpgradeMarker(std::string_view marker) {
  static constexpr std::string_view kMarkers[] = {
      kUpgradeMarker, "!!!mzschina4!!@", "!!!mzschina3!!@", "!!!mzschina2!!@", "!!!mzschina!!!!"};
  return std::find(std::begin(kMarkers), std::end(kMarkers), marker) != std::end(kMarkers);
}

bool HasUpgradePassword(const BookSettingsRecord& settings) {
  const auto field = settings.upgrade_password_field();
  return std::any_of(field.begin(), field.end(), [](uint8_t byte) { return byte != 0; });
}

}  // namespace

fs::path UpgradeStem(const fs::path& book, std::string_view notes_file_name) {
  std::string name(notes_file_name);
  if (name.size() >= 3 && name.ends_with(".bj")) {
    name.resize(name.size() - 3);
  }
  return book.parent_path() / name;
}

Result<fs::path> NextUpgradeFileName(const fs::path& stem) {
  for (int n = 1; n <= kMostUpgradeFilesMade; ++n) {
    const fs::path path = Numbered(stem, "-" + std::to_string(n));
    if (!Exists(path)) {
      return path;
    }
  }
  return Status::Refused(std::string(kTooManyUpgradeFilesMessage));
}

std::vector<fs::path> FindUpgradeFiles(const fs::path& stem) {
  std::vector<fs::path> files;
  const fs::path list = stem.parent_path() / "filelist.txt";
  if (Exists(list)) {
    Result<std::vector<std::string>> lines = ReadLocalLines(list);
    for (const std::string& line : lines.ok() ? *lines : std::vector<std::string>{}) {
      const fs::path file = stem.parent_path() / line;
      if (!line.empty() && Exists(file) && files.size() < kMostUpgradeFilesRead) {
        files.push_back(file);
      }
    }
    return files;
  }
  for (int n = 1; files.size() < kMostUpgradeFilesRead; ++n) {
    const fs::path main = Numbered(stem, "-" + std::to_string(n));
    if (!Exists(main)) {
      break;
    }
    files.push_back(main);
    for (int m = 1; files.size() < kMostUpgradeFilesRead; ++m) {
      const fs::path sub = Numbered(stem, "-" + std::to_string(n) + "-" + std::to_string(m));
      if (!Exists(sub)) {
        break;
      }
      files.push_back(sub);
    }
  }
  return files;
}

Result<WrittenBook> WriteUpgradeFile(const WriteRequest& book, const BookSettingsRecord& main,
                                     uint8_t level) {
  if (!HasUpgradePassword(main)) {
    return Status::Refused(std::string(kUpgradeMainWithoutPasswordMessage));
  }
  WriteRequest upgrade = book;
  upgrade.mode = WriterMode::kUpgrade;
  upgrade.records_save = false;
  upgrade.recycled.clear();
  upgrade.blocks.header.set_big_file_mode(false);
  const auto from = main.upgrade_password_field();
  std::copy(from.begin(), from.end(),
            upgrade.blocks.settings.mutable_upgrade_password_field().begin());
  upgrade.blocks.settings.set_upgrade_level(std::max<uint8_t>(level, 1));
  return WriteBook(upgrade);
}

Result<LoadedUpgrade> LoadUpgradeFile(const fs::path& file, const BookSettingsRecord& main,
                                      uint8_t source_number, const fs::path& scratch_folder) {
  Result<FileRegion> region = FileRegion::Open(file);
  if (!region.ok()) {
    return region.status();
  }
  std::string bytes;
  if (Status read = region->ReadAt(0, std::min<uint64_t>(region->size(), kBookHeaderSize), &bytes);
      !read.ok() || bytes.size() < kBookHeaderSize) {
    return Status::NotABook(std::string(kNotABookMessage) + ": " + file.string());
  }
  const BookHeader header = BookHeader::FromBytes(
      std::span(reinterpret_cast<const uint8_t*>(bytes.data()), kBookHeaderSize));
  if (!IsUpgradeMarker(header.book_marker()) || !HeaderChecksumMatches(header)) {
    return Status::Refused("不是升级文件: " + file.string());
  }
  Result<bool> sound = FileChecksumMatches(*region);
  if (!sound.ok() || !*sound) {
    return Status::Damaged(std::string(kChecksumMessage) + ": " + file.string());
  }
  LoadOptions options;
  options.working_folder = scratch_folder;
  Result<LoadedBook> loaded = LoadBook(*region, file, options);
  if (!loaded.ok()) {
    return loaded.status();
  }
  const auto ours = main.upgrade_password_field();
  const auto theirs = loaded->blocks.settings.upgrade_password_field();
  if (!HasUpgradePassword(main) || !std::equal(ours.begin(), ours.end(), theirs.begin())) {
    return Status::Refused(std::string(kUpgradePasswordMismatchMessage) + file.string());
  }
  LoadedUpgrade upgrade;
  upgrade.level = std::max<uint8_t>(loaded->blocks.settings.upgrade_level(), 1);
  upgrade.source = {file, loaded->layout};
  upgrade.lines = std::move(loaded->lines);
  for (CatalogueLine& line : upgrade.lines) {
    EntryRecord& record = line.record;
    record.ClearLocationFlags();  // link and music digit: the book file of the source
    record.set_content_location(source_number);
    record.set_attachment_location(source_number);
    record.set_summary_location(source_number);
  }
  return upgrade;
}

void AppendUpgradeLines(std::vector<CatalogueLine>& lines, std::vector<CatalogueLine> added,
                        uint8_t level) {
  // The chain of last children is as deep as the last line: the parent at level n lies
  // at depth n - 2 on it.
  const uint32_t chain_depth = lines.empty() ? 0 : lines.back().depth + 1;
  const uint32_t offset = level > 1 && !lines.empty() && level - 2u < chain_depth ? level - 1u : 0;
  for (CatalogueLine& line : added) {
    line.depth += offset;
    lines.push_back(std::move(line));
  }
}

}  // namespace mz
