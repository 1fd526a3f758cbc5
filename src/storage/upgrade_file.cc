/*
 * Finds, writes, checks and loads upgrade files, the .wsj books that carry catalogue lines into a
 * main book. FindUpgradeFiles lists the candidates. ReadUpgradeFiles loads each one through
 * LoadUpgradeFile, checking it against the main book's upgrade password and the entry room left,
 * and hands it to the caller's append. AppendUpgradeLines then hangs the loaded lines below the
 * catalogue's last chain according to the upgrade level. WriteUpgradeFile makes the other side: a
 * copy of the write request switched to upgrade mode and given the main book's password field.
 */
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

// Only a regular file counts; a folder or an error reads as missing, and the error_code keeps the
// check from throwing.
bool Exists(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

// For example, stem notes with suffix -2 gives notes-2.wsj.
fs::path Numbered(const fs::path& stem, const std::string& suffix) {
  fs::path path = stem;
  path += suffix + ".wsj";
  return path;
}

bool IsUpgradeMarker(std::string_view marker) {
  // The current marker and four older ones are all accepted.
  static constexpr std::string_view kMarkers[] = {
      kUpgradeMarker, "!!!mzschina4!!@", "!!!mzschina3!!@", "!!!mzschina2!!@", "!!!mzschina!!!!"};
  return std::find(std::begin(kMarkers), std::end(kMarkers), marker) != std::end(kMarkers);
}

// A line of "filelist.txt" names a file in the list's own folder, nothing else: the
// list arrives with the upgrade files and may come from anyone.
bool IsPlainFileName(const std::string& line) {
  return !line.empty() && line != "." && line != ".." &&
         line.find_first_of("/\\") == std::string::npos;
}

bool HasUpgradePassword(const BookSettingsRecord& settings) {
  const auto field = settings.upgrade_password_field();
  return std::any_of(field.begin(), field.end(), [](uint8_t byte) { return byte != 0; });
}

}  // namespace

fs::path UpgradeStem(const fs::path& book, std::string_view notes_file_name) {
  std::string name(notes_file_name);
  // For example, a notes file named a.bj gives the stem a in the book's folder; any other name is
  // kept whole.
  if (name.size() >= 3 && name.ends_with(".bj")) {
    name.resize(name.size() - 3);
  }
  return book.parent_path() / name;
}

Result<fs::path> NextUpgradeFileName(const fs::path& stem) {
  // Returns the first free number from 1 upward: with -1 and -2 present, the result is stem-3.wsj.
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
  // A list in the stem's folder replaces the numbered search entirely, and an unreadable list
  // yields no files instead of falling back to that search.
  if (Exists(list)) {
    Result<std::vector<std::string>> lines = ReadLocalLines(list);
    for (const std::string& line : lines.ok() ? *lines : std::vector<std::string>{}) {
      if (files.size() >= kMostUpgradeFilesRead) {
        break;
      }
      if (const fs::path file = stem.parent_path() / line; IsPlainFileName(line) && Exists(file)) {
        files.push_back(file);
      }
    }
    return files;
  }
  // Without a list, the files are taken in this order: stem-1, stem-1-1, stem-1-2, and so on, then
  // stem-2 and its sub-files. The first missing main number ends the search, and the first missing
  // sub number ends that number's sub-files.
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
  // LoadUpgradeFile refuses every file when the main book has no upgrade password, so one is
  // required here as well.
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
  // Level 0 is written as 1, the same floor that LoadUpgradeFile applies when reading.
  upgrade.blocks.settings.set_upgrade_level(std::max<uint8_t>(level, 1));
  return WriteBook(upgrade);
}

Result<LoadedUpgrade> LoadUpgradeFile(const fs::path& file, const BookSettingsRecord& main,
                                      uint8_t source_number, const fs::path& scratch_folder,
                                      size_t entry_room) {
  Result<FileRegion> region = FileRegion::Open(file);
  if (!region.ok()) {
    return region.status();
  }
  std::string bytes;
  // The cheap checks come first. A file shorter than the header is not a book, and the marker and
  // header checksum are tested before the entry count and before the whole-file checksum, which
  // reads everything.
  if (Status read = region->ReadAt(0, std::min<uint64_t>(region->size(), kBookHeaderSize), &bytes);
      !read.ok() || bytes.size() < kBookHeaderSize) {
    return Status::NotABook(std::string(kNotABookMessage) + ": " + file.string());
  }
  const BookHeader header = BookHeader::FromBytes(
      std::span(reinterpret_cast<const uint8_t*>(bytes.data()), kBookHeaderSize));
  if (!IsUpgradeMarker(header.book_marker()) || !HeaderChecksumMatches(header)) {
    return Status::Refused("不是升级文件: " + file.string());
  }
  if (header.entry_count() > entry_room) {
    return Status::TooLarge("升级文件的目录太多，没有加载: " + file.string());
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
  // The password fields must match byte for byte, and the main book's field must also be non-zero,
  // so two empty fields never match.
  if (!HasUpgradePassword(main) || !std::equal(ours.begin(), ours.end(), theirs.begin())) {
    return Status::Refused(std::string(kUpgradePasswordMismatchMessage) + file.string());
  }
  LoadedUpgrade upgrade;
  upgrade.level = std::max<uint8_t>(loaded->blocks.settings.upgrade_level(), 1);
  upgrade.source = {file, loaded->layout};
  upgrade.lines = std::move(loaded->lines);
  for (CatalogueLine& line : upgrade.lines) {
    EntryRecord& record = line.record;
    // Content, attachments and summary are then pointed at this file's source number.
    record.ClearLocationFlags();  // link and music digit: the book file of the source
    record.set_content_location(source_number);
    record.set_attachment_location(source_number);
    record.set_summary_location(source_number);
  }
  return upgrade;
}

Status ReadUpgradeFiles(const std::vector<fs::path>& files, const BookSettingsRecord& main,
                        size_t book_entries, const fs::path& scratch_folder,
                        const std::function<Status(LoadedUpgrade&)>& append,
                        const std::function<void(const Status&)>& left_out) {
  size_t entries = book_entries;
  uint8_t source = kInAddedSource;
  for (const fs::path& file : files) {
    // The min keeps the subtraction from wrapping once the count passes the limit; the room is
    // then 0.
    const size_t room = kMostEntriesWithUpgrades - std::min(entries, kMostEntriesWithUpgrades);
    std::error_code error;
    // The scratch folder is made fresh for each file and removed afterwards, whether the load
    // succeeded or not.
    if (!scratch_folder.empty()) {
      fs::create_directories(scratch_folder, error);
    }
    Result<LoadedUpgrade> upgrade = LoadUpgradeFile(file, main, source, scratch_folder, room);
    if (!scratch_folder.empty()) {
      fs::remove_all(scratch_folder, error);
    }
    if (!upgrade.ok()) {
      left_out(upgrade.status());
      // A file too large for the room left stops the whole run; any other refusal is reported and
      // the file is skipped.
      if (upgrade.status().IsTooLarge()) {
        break;
      }
      continue;
    }
    entries += upgrade->lines.size();
    if (Status appended = append(*upgrade); !appended.ok()) {
      return appended;
    }
    // Source numbers advance only for appended files, so they stay contiguous from kInAddedSource.
    ++source;
  }
  return Status::Ok();
}

size_t UpgradeAttachSteps(size_t chain_length, uint8_t level) {
  // Level L attaches L - 1 steps down the chain when the chain is that deep, and at offset 0
  // otherwise. Level 3 with a chain of 5 gives 2, level 7 with a chain of 3 gives 0, and level 1
  // always gives 0.
  return level > 1 && size_t{level} - 1 <= chain_length ? size_t{level} - 1 : 0;
}

void AppendUpgradeLines(std::vector<CatalogueLine>& lines, std::vector<CatalogueLine> added,
                        uint8_t level) {
  // The chain of last children is as deep as the last line.
  const size_t chain_length = lines.empty() ? 0 : lines.back().depth + 1;
  // For example, a last line at depth 2 gives a chain of 3, and level 3 then adds 2 to the depth
  // of every added line.
  const auto offset = static_cast<uint32_t>(UpgradeAttachSteps(chain_length, level));
  for (CatalogueLine& line : added) {
    line.depth += offset;
    lines.push_back(std::move(line));
  }
}

}  // namespace mz
