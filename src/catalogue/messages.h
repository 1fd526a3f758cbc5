// The texts the catalogue module puts in front of the user. UTF-8, in the interface
// language. A text that names a file or a number is built by a function here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace mz {

// --- The tree ---
inline constexpr std::string_view kNoParentToInsertUnder = "要插入到其下的目录不存在";
inline constexpr std::string_view kInsertPastTheEnd = "插入位置超出目录列表";
inline constexpr std::string_view kNoNodeToMove = "要移动的目录不存在";
inline constexpr std::string_view kNoParentToMoveUnder = "要移到其下的目录不存在";
inline constexpr std::string_view kMovePastTheEnd = "移动位置超出目录列表";
inline constexpr std::string_view kNotIntoItselfMessage = "目录不能移到它自己或它的子目录中";
inline constexpr std::string_view kNoListToReorder = "要排序的目录不存在";
inline constexpr std::string_view kOrderNotOfTheList = "新的顺序必须恰好包含列表中的目录";
inline constexpr std::string_view kOnlyCatalogueEntriesDeleted = "只能删除目录树中的目录";

inline std::string EntryCountsText(size_t total, size_t descendants, size_t before) {
  return "目录总数：" + std::to_string(total) + "\n当前目录的子目录数：" +
         std::to_string(descendants) + "\n当前目录前面的目录数：" + std::to_string(before);
}

// --- Entry properties ---
// The data size shown on the information page.
inline std::string DataSizeText(long kilobytes, uint32_t bytes) {
  return std::to_string(kilobytes) + "KB(" + std::to_string(bytes) + "字节)";
}
inline std::string UnsavableLinkPathMessage(const std::string& path) {
  return "链接路径含有无法保存的字符: " + path;
}

// --- Entry templates ---
inline std::string TemplateKindMessage(const std::string& file) {
  return "目录模板文件只能是txt、htm、doc或xls文件: " + file;
}
inline std::string TemplateMissingMessage(const std::string& file) {
  return "文件不存在: " + file;
}
inline std::string TemplateCopyFailedMessage(const std::string& file) {
  return "复制目录模板文件出错: " + file;
}
inline std::string TemplateRemoveFailedMessage(const std::string& file) {
  return "删除目录模板文件出错: " + file;
}

}  // namespace mz
