/*
 * Builds an executable book: it checks the target, finds the program part of the reader binary,
 * and hands the WriteRequest to the book or branch writer together with a ProgramPart. That
 * ProgramPart's seal callback patches the copied carried slot once the book's length is known.
 * FindReaderProgram opens the reader, then finds and decodes its slot; when that slot already
 * carries a book, it trims the program length to that book's start. WriteExecutable sets
 * request.mode, program and records_save before writing, clears request.program afterwards, and
 * only on success adds execute bits to the target.
 */
#include "storage/executable_writer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

#include "base/same_file.h"
#include "storage/branch_writer.h"
#include "storage/byte_io.h"

namespace mz {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPngSignature{"\x89PNG\r\n\x1a\n", 8};

// An existing target must be a file we may replace.
Status CheckTarget(const fs::path& target, const fs::path& reader) {
  std::error_code error;
  if (!fs::exists(target, error)) {
    return Status::Ok();
  }
  // Both the given reader and the running program are refused as targets, so the file being copied
  // from is never replaced.
  if (SameFile(target, reader) || SameFile(target, kRunningProgram)) {
    return Status::Refused(std::string(kTargetIsProgramMessage));
  }
  // The folder must be writable as well as the file, because the finished file is created there
  // and renamed over the target.
  if (!fs::is_regular_file(target, error) || IsReadOnlyFile(target) ||
      ::access(FolderOf(target).c_str(), W_OK) != 0) {
    return Status::Refused(std::string(kTargetBusyMessage));
  }
  return Status::Ok();
}

// Adds an execute bit wherever the finished file has a read bit.
Status MakeExecutable(const fs::path& file) {
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) {
    return Status::IoError("无法设置可执行属性：" + file.string());
  }
  // Only the permission, setuid, setgid and sticky bits are kept, so the file-type bits of st_mode
  // do not reach chmod.
  const mode_t mode = info.st_mode & 07777;
  // Each read bit shifted right by two becomes the execute bit of the same class: 0644 gives 0444
  // >> 2 = 0111, so 0755; 0600 gives 0700.
  if (::chmod(file.c_str(), mode | ((mode & 0444) >> 2)) != 0) {
    return Status::IoError("无法设置可执行属性：" + file.string());
  }
  return Status::Ok();
}

}  // namespace

Result<ReaderProgram> FindReaderProgram(const fs::path& reader) {
  Result<FileRegion> file = FileRegion::Open(reader);
  if (!file.ok()) {
    return file.status();
  }
  Result<std::optional<CarriedSlotPlace>> place = FindCarriedSlot(*file);
  if (!place.ok()) {
    return place.status();
  }
  if (!place->has_value()) {
    return Status::Refused(std::string(kNoSlotMessage));
  }
  ReaderProgram program{reader, file->size(), (*place)->slot};
  std::string bytes;
  // The slot is read in full, kCarriedSlotSize bytes, starting at the offset that FindCarriedSlot
  // reported.
  if (Status read = file->ReadAt(program.slot.offset, kCarriedSlotSize, &bytes); !read.ok()) {
    return read;
  }
  Result<CarriedSlot> slot = DecodeCarriedSlot(bytes);
  if (!slot.ok()) {
    return slot.status();
  }
  // A reader that already carries a book has its locator checked against the slot place and the
  // file size. Its program part then ends where that book starts; otherwise the whole file is the
  // program part.
  if (slot->locator.carries_book()) {
    if (Status checked = CheckCarriedLocator(slot->locator, **place, file->size()); !checked.ok()) {
      return checked;
    }
    program.length = slot->locator.start;
  }
  return program;
}

Result<WrittenBook> WriteExecutable(WriteRequest& request, const ExecutableOptions& options) {
  if (!options.icon_png.empty() && !options.icon_png.starts_with(kPngSignature)) {
    return Status::InvalidArgument(std::string(kIconNotPngMessage));
  }
  if (Status target = CheckTarget(request.target, options.reader); !target.ok()) {
    return target;
  }
  Result<ReaderProgram> reader = FindReaderProgram(options.reader);
  if (!reader.ok()) {
    return reader.status();
  }
  // The book's start is stored as a 32-bit value in the locator, so a longer program part cannot
  // be addressed.
  if (reader->length > UINT32_MAX) {
    return Status::TooLarge("阅读程序太大");
  }
  CarriedSlot slot{{}, options.version, options.icon_png};
  if (Result<std::string> check = EncodeCarriedSlot(slot); !check.ok()) {
    return check.status();  // an icon too large, before anything is written
  }
  RandomSource& random = request.random != nullptr ? *request.random : SystemRandom();
  const uint64_t slot_at = reader->slot.offset;
  const auto start = static_cast<uint32_t>(reader->length);
  ProgramPart program;
  program.file = reader->file;
  program.length = reader->length;
  // The lambda captures slot and random by reference. It may only run while this function is
  // active, which holds because request.program is reset right after the write.
  program.seal = [&slot, &random, slot_at, start](ReplacingFile& out, uint64_t book_length) {
    // Checked as a subtraction so the sum cannot overflow. With start = 4,000,000,000, the book
    // may be at most 294,967,295 bytes.
    if (book_length > UINT32_MAX - start) {
      return Status::TooLarge("图书太大，不能生成可执行文件");
    }
    slot.locator = MakeCarriedLocator(start, static_cast<uint32_t>(book_length), random);
    Result<std::string> bytes = EncodeCarriedSlot(slot);
    if (!bytes.ok()) {
      return bytes.status();
    }
    return out.Patch(slot_at, *bytes);
  };
  request.mode = WriterMode::kExecutable;
  request.program = &program;
  request.records_save = false;
  Result<WrittenBook> written =
      options.branch_first ? WriteBranch(request, *options.branch_first) : WriteBook(request);
  // The local ProgramPart is unhooked so the caller's request never points at it after return.
  request.program = nullptr;
  if (!written.ok()) {
    return written;
  }
  if (Status executable = MakeExecutable(request.target); !executable.ok()) {
    return executable;
  }
  return written;
}

}  // namespace mz
