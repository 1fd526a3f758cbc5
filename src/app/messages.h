// The texts the application layer puts in front of the user: messages, questions,
// dialog titles and progress lines. UTF-8, in the interface language.
//
// A text that names a file, a number or an entry is built by a function here, so that
// the words around the inserted part stay in this one file too.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace mz {

// The caption of a plain message box.
inline constexpr std::string_view kNoticeCaption = "提示";

// --- Passwords ---
inline constexpr std::string_view kWrongPasswordMessage = "输入密码错误!!!";
inline constexpr std::string_view kPasswordsDifferMessage = "两次输入的密码不一致!";
inline constexpr std::string_view kWrongOldPasswordMessage = "输入打开文档密码错误!";
inline constexpr std::string_view kWrongEntryPasswordMessage = "密码错误";
inline constexpr std::string_view kPasswordTooLongMessage = "密码长度最多10位";
inline constexpr std::string_view kPasswordChangedMessage = "密码修改成功!";
inline constexpr std::string_view kNowReadableMessage = "现在可阅读了!";
inline constexpr std::string_view kNowEditableMessage = "现在可以修改文书";
// The edit password's prompt: the book's title + this.
inline constexpr std::string_view kEditPasswordTitleSuffix = "-修改文书";

// --- Changing the book ---
// What a command returns, without asking, in a read-only or browse-mode book.
inline constexpr std::string_view kReadOnlyCommandMessage = "只读或浏览模式下不能修改目录";
// The commands that need an entry, when there is none to work on.
inline constexpr std::string_view kCreateEntryFirstMessage = "请先新建目录!";
// A command given an entry that is not (or no longer) in the catalogue.
inline constexpr std::string_view kNoSuchEntryMessage = "目录不存在";
inline constexpr std::string_view kNoSuchBinEntryMessage = "回收站中没有该目录";
inline constexpr std::string_view kHiddenCannotMoveMessage = "隐藏的目录不能拖动";
inline constexpr std::string_view kNoRepeatedNamesMessage = "已没有重复的目录！";
inline constexpr std::string_view kDeleteBinNodeQuestion = "是否要删除选中的节点??";
inline constexpr std::string_view kEmptyBinQuestion = "是否要清空回收站??";
inline constexpr std::string_view kClearAllQuestion = "是否要清空所有目录内容??";
inline constexpr std::string_view kClearBranchQuestion = "是否清空当前目录及子目录内容??";

inline std::string EntryLimitMessage(size_t limit) {
  return "已达到最大目录数，" + std::to_string(limit) + "\n另新建一文件吧!";
}
inline std::string EntriesWithoutDataQuestion(size_t count) {
  return "共有" + std::to_string(count) + "个空文档的目录，是否把它们删除到回收站??";
}
inline std::string RepeatedNamesQuestion(size_t count) {
  return "共有" + std::to_string(count) + "个目录名重复的目录，是否把它们删除到回收站??";
}

// --- Entry properties ---
// The questions of options 61 and 62 when the entry holds a document, and the refusal
// of option 62 for an entry that links to an outside file.
inline constexpr std::string_view kOutsideFileQuestion =
    "数据文件不为空，是否设置目录文件链接，设置后数据将清空!";
inline constexpr std::string_view kWebAddressQuestion =
    "数据文件不为空，是否设置\"直接链接网址\"，设置后数据将清空!";
inline constexpr std::string_view kAlreadyOutsideFileMessage =
    "已经是外部链接文件，不能设置链接，新建一空目录后再设置!";

// --- Opening and saving ---
inline constexpr std::string_view kOpenFileTitle = "打开文件";
inline constexpr std::string_view kSaveFileTitle = "保存文件";
inline constexpr std::string_view kSaveAsTitle = "文件另存为";
inline constexpr std::string_view kBackupFilter = "备份文件(*.bak1)|*.bak1";
inline constexpr std::string_view kOpeningProgress = "正在打开文件";
inline constexpr std::string_view kSavedProgress = "数据保存成功";
inline constexpr std::string_view kUntitledBookName = "无标题";
inline constexpr std::string_view kNothingToSave = "没数据可保存，请先添加数据!";
inline constexpr std::string_view kNothingToSaveAs = "没数据可保存!";
inline constexpr std::string_view kLastSaveFailed =
    "数据出错不能进行保存，请另存为一个不同名的文件!";
inline constexpr std::string_view kLastSaveFailedSameTarget =
    "数据出错不能进行保存，请另存为一不同名的文件!\n另存的文件只有正确的数据才能打开!";
inline constexpr std::string_view kFileExists = "文件已存在，请另存一个不同名的文件!";
inline constexpr std::string_view kSaveChangesQuestion = "文件已修改，是否保存?";
inline constexpr std::string_view kPasswordNeedsSaveQuestion = "修改密码需要保存文件，是否保存?";
inline constexpr std::string_view kKeepBrowseModeQuestion =
    "您另存的文件为浏览模式,打开后是不可编辑的，确定要浏览模式吗？";

inline std::string BackupNameTakenMessage(const std::string& book) {
  return "同一目录下已经存在文件" + book + "\n请重命名名该文件后，再打开备份文件";
}
inline std::string BookChangedOutsideMessage(const std::string& book) {
  return "文件" + book + "已被修改过!可能是多次打开同一文件操作!\n" +
         "如果要多次打开同一文件，请复制个幅本文件再打开!";
}
inline std::string SaveUnderAnotherNameMessage(const std::string& book) {
  return "文件" + book + "已被修改，\n请另存为一不同名的文件!";
}
inline std::string SaveBookQuestion(const std::string& book) {
  return "文件\"" + book + "\"已修改，是否保存?";
}
// Reading entry `index` (0-based) failed; `detail` says why.
inline std::string EntryDataErrorMessage(size_t index, const std::string& detail) {
  return "取目录：" + std::to_string(index + 1) + "　数据出错\n" + detail;
}
// The detail of that message when the entry's stored data does not decode: it names
// the entry (`entry_name` in UTF-8) and says that its data is damaged.
inline std::string DamagedEntryDataDetail(std::string_view entry_name, const std::string& detail) {
  return "目录“" + std::string(entry_name) + "”的数据已损坏：" + detail;
}
inline std::string SaveEntryQuestion(const std::string& entry_name) {
  return "目录:\"" + entry_name + "\"的内容已修改，是否保存?";
}
// An error report's first line: "出错G", the step number and the operation's tag.
inline std::string ErrorReportHeading(int step, std::string_view tag) {
  return "出错G " + std::to_string(step) + " " + std::string(tag);
}

// --- Showing entries ---
inline constexpr std::string_view kOnlyWebAddresses = "只能打开以 http:// 或 https:// 开头的网址：";
inline constexpr std::string_view kNoCebViewerNotice = "本机未安装Apabi Reader,不能阅读CEB文档!";
inline constexpr std::string_view kNoGdViewerNotice = "本机未安装书生阅读器,不能阅读GD文档!";
inline constexpr std::string_view kNoFlashPlayerNotice =
    "本机不能播放Flash动画，可以将该文档导出后用其他软件打开。";
inline constexpr std::string_view kNoEntryShownText = "当前显示第0页";

inline std::string NoEntryAtIndexMessage(size_t index) {
  return "没有第 " + std::to_string(index + 1) + " 个目录";
}
inline std::string MissingLinkedFileMessage(const std::string& target) {
  return "!!!当前位置调用的文件" + target + "不存在!";
}
inline std::string NewerProgramNeededMessage(std::string_view book_version,
                                             std::string_view program_name) {
  return "该文书是用更高版本的软件制作!请用大等于" + std::string(book_version) + "版本的" +
         std::string(program_name) + "打开!";
}
// The shown entry's 0-based index as the status line says it.
inline std::string EntryNumberShownText(size_t index) {
  return "当前第 " + std::to_string(index + 1) + " 页目录";
}
inline std::string TidyingProgress(size_t done, size_t total) {
  return "正在整理文档：" + std::to_string(done) + "/" + std::to_string(total);
}

// --- Starting up ---
inline constexpr std::string_view kHelpDamaged = "帮助文件已损坏!";

inline std::string CannotMakeFolderMessage(const std::string& folder, const std::string& reason) {
  return "无法建立文件夹 " + folder + ": " + reason;
}
inline std::string CannotMakeSettingsFolderMessage(const std::string& folder,
                                                   const std::string& reason) {
  return "不能建立设置文件夹 " + folder + ": " + reason;
}

inline std::string MissingBookMessage(const std::string& path) {
  return "打开的文件不存在" + path + "!";
}

// --- Background music and video, bookmarks, notes ---
inline constexpr std::string_view kNothingToPlayMessage = "该目录没有视频或音乐文件!";
inline constexpr std::string_view kEntryHasNoMusicMessage = "该目录没有背景音乐或视频";
inline constexpr std::string_view kNotMusicFileMessage = "不是可作背景音乐或视频的文件: ";
inline std::string MusicFileMissingMessage(const std::string& path) {
  return "文件不存在: " + path;
}
inline constexpr std::string_view kSelectLineForPageBookmarkMessage = "请选中某行再添加页内书签!";
inline constexpr std::string_view kPageBookmarkAddedMessage = "页内书签添加成功";
inline constexpr std::string_view kPageBookmarkCaption = "页内书签";
inline constexpr std::string_view kBookHasNoIdentityMessage = "书没有标识，不能保存书签和笔记";

// --- In-book links and annotations ---
// An outside file a link names that is missing (or has no program to open it).
inline std::string OutsideFileMissingMessage(const std::string& path) {
  return "不存在文件 " + path + "\n或不存在打开程序";
}
inline constexpr std::string_view kLinkRefusedMessage =
    "链接指向书所在文件夹之外，不能打开: ";
inline constexpr std::string_view kAnnotationWebHint =
    "为了能与win7等系统兼容,注释的内容最好转换成网页格式后再注释!!";
inline constexpr std::string_view kAnnotationNotGbkMessage =
    "注释里有不能存入书中的字符（书用GBK编码）";
inline std::string NoSuchAnnotationMessage(const std::string& name) {
  return "没有这个注释: " + name;
}
inline constexpr std::string_view kRunLinkedProgramQuestion = "链接指向一个程序，是否运行它?\n";

// Big-file mode.
inline constexpr std::string_view kBigFileNeedsSavedBookMessage = "请先保存文件，再改变数据管理方式!";
inline constexpr std::string_view kCompactSpaceQuestion =
    "整理前请确保硬盘剩余空间是整理文件及文件大小总和的两位以上!确定有足够的空间？";
inline std::string CompactedSpaceMessage(uint64_t bytes) {
  return "大约整理出空间：" + std::to_string((bytes + 512 * 1024) / (1024 * 1024)) + "M";
}

}  // namespace mz
