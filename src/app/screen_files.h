// The start and end screens of a published book: the files chosen in the book settings
// dialog, kept in the settings folder's "inifile" folder, copied into a browse-mode
// book's resource folder when it is saved, and found there again when it is opened.
//
// A screen is a picture, Flash movie or web page ("qdfile" + ".gif", ".jpg", ".bmp",
// ".swf" or ".htm"; the end screen "qdfile2"), or a text ("qdfile.txt"). A web page
// keeps the files it references in its files folder (".files" or "_files" beside it).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/status.h"
#include "storage/book_settings_record.h"

namespace mz {

enum class Screen { kStart, kEnd };

// The preview of a screen with neither a file nor a text.
inline constexpr std::string_view kNoStartScreenMessage = "必须先导入启动封面图片或设置显示文字!!";
inline constexpr std::string_view kNoEndScreenMessage = "必须先导入结束图片或设置显示的文字!!";
// The file dialog of "导入文件".
inline constexpr std::string_view kScreenFileFilter =
    "All (*.bmp,*.jpg,*.gif,*.swf,*.htm)|*.bmp;*.jpg;*.gif;*.swf;*.htm|BMP位图 (*.bmp)|*.BMP|"
    "JPEG图 (*.jpg)|*.jpg|GIF图 (*.gif)|*.gif|动画(*.swf)|*.swf|网页(*.htm)|*.htm";

// What a screen shows.
struct ScreenContent {
  std::filesystem::path file;  // the picture, movie or page; empty: none
  std::string text;            // GBK; the text screen when not empty
  bool empty() const { return file.empty() && text.empty(); }
};

// The settings folder's "inifile" folder.
std::filesystem::path ScreenFolder(const std::filesystem::path& settings_folder);

// The screen as the dialog loads it: the first file of ".gif", ".jpg", ".bmp", ".swf",
// ".htm" found, and the text of the text file.
ScreenContent FindScreen(const std::filesystem::path& folder, Screen screen);

// The dialog's OK: removes every file of the screen that is not `content.file` itself
// (a page with its files folder), then copies `content.file` in under the screen's name
// and the lower-cased extension, and writes the text when it is not empty. A file of
// another kind than the five is refused (InvalidArgument) before anything is removed.
Status StoreScreen(const std::filesystem::path& folder, Screen screen,
                   const ScreenContent& content);

// The save of a browse-mode book: replaces the screen files of `resource_folder` with
// those of `screen_folder` (a file screen wins over a text screen) and records their
// forms in `settings`. A screen without a file leaves its form untouched and its field
// says nothing: FindBookScreen looks for the file itself.
Status CopyScreensInto(const std::filesystem::path& screen_folder,
                       const std::filesystem::path& resource_folder, BookSettingsRecord& settings);

// The text screen's file in `folder` ("qdfile.txt", the end screen "qdfile2.txt").
std::filesystem::path ScreenTextFile(const std::filesystem::path& folder, Screen screen);

// The screen a browse-mode book carries in its resource folder, by the form its
// settings record gives; none when the file is missing or empty.
std::optional<ScreenContent> FindBookScreen(const std::filesystem::path& resource_folder,
                                            const BookSettingsRecord& settings, Screen screen);

}  // namespace mz
