// The e-book executable generator: a copy of the reader program with a book appended.
//
// The reader program is the `mzbook` binary (the running one through /proc/self/exe, or
// a given file). The generator never changes it: the book writer copies its program
// part into a new file in the target's folder, appends the book after it, patches the
// carried-book slot of that copy (carried_book.h) with the locator, the icon and the
// version information, flushes it to disk and renames it over the target. Only then is
// the finished file made executable. A failure leaves the target as it was.
//
// A reader program that itself carries a book gives only its program part (the bytes
// before that book).
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "base/status.h"
#include "storage/book_writer.h"
#include "storage/carried_book.h"

namespace mz {

// The running program's own file.
inline constexpr std::string_view kRunningProgram = "/proc/self/exe";

inline constexpr std::string_view kTargetIsProgramMessage =
    "不能生成应用程序本身，请另存一文件!";
inline constexpr std::string_view kTargetBusyMessage =
    "该文件已打开或正被使用或属性是只读或不可写！请另存一文件!";
inline constexpr std::string_view kNoSlotMessage = "阅读程序中没有存放图书的位置，不能生成可执行文件";
inline constexpr std::string_view kIconNotPngMessage = "图标必须是PNG图片";

struct ExecutableOptions {
  std::filesystem::path reader{kRunningProgram};
  VersionInformation version;
  std::string icon_png;  // empty: the program's own icon
  // Only the branch whose root is this entry of request.entries (branch_writer.h);
  // none: the whole book.
  std::optional<size_t> branch_first;
};

// The program part of `reader`: its whole file, or the bytes before the book it
// carries. Refused when the reader has no carried-book slot or its locator is damaged.
struct ReaderProgram {
  std::filesystem::path file;
  uint64_t length = 0;  // S of the new executable
  Extent slot;          // where the slot lies in the program part
};
Result<ReaderProgram> FindReaderProgram(const std::filesystem::path& reader);

// Writes `request` (its mode becomes WriterMode::kExecutable; its opening mode is the
// mode the executable opens in) after the program part of options.reader, as
// request.target. It is not the book's own save: the working backup and the save log
// are left alone. A target that is the reader itself, or exists and cannot be written,
// is refused (Status::Refused) before anything is written; an icon that is no PNG is
// Status::InvalidArgument, one above kMaxIconBytes Status::TooLarge.
Result<WrittenBook> WriteExecutable(WriteRequest& request, const ExecutableOptions& options);

}  // namespace mz
