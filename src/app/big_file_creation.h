// A new, empty big-file book: the index file and its data folder beside it, opened in
// the workbench. It is written as an empty ordinary book and switched into big-file
// mode, so there is one way into that mode.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "app/workbench.h"
#include "base/status.h"
#include "platform/file_dialogs.h"

namespace mz {

inline constexpr std::string_view kBigFileBookExistsMessage =
    "该文件已经存在，不能进行覆盖！请重新输入文件名";
inline constexpr std::string_view kNewBigFileBookTitle = "输入文件名－－大文件方式管理数据";
inline constexpr std::string_view kBigFileBookFilter = "墨舟格式文件(*.mzs)|*.mzs";
// An existing file of at most this many bytes is an empty index and may be replaced.
inline constexpr uint64_t kEmptyIndexLimit = 260;

// Creates the book at `path` and opens it. Refused (kBigFileBookExistsMessage, shown)
// over an existing file longer than kEmptyIndexLimit, so that an ordinary book is never
// overwritten. The open book is reset to a new book first; every failure is shown.
Status CreateBigFileBook(Workbench& workbench, const std::filesystem::path& path);

// The window's command: offers to save the open book's changes, asks for the file
// (again after a refusal) and creates it. Cancelled when the user cancels.
Status NewBigFileBookCommand(Workbench& workbench, FileDialogs& dialogs);

}  // namespace mz
