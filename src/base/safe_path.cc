#include "base/safe_path.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <vector>

#include "base/gbk.h"

namespace mz {
namespace {

namespace fs = std::filesystem;

bool IsSeparator(char c) {
  return c == '/' || c == '\\';
}

// "C:" as a Windows name would start with it: a drive ("C:\x") or a drive-relative
// name ("C:x"). A colon anywhere else is an ordinary character on Linux, and captions
// such as "第一章: 概述" use it.
bool StartsWithDrive(std::string_view component) {
  return component.size() >= 2 && component[1] == ':' &&
         ((component[0] >= 'A' && component[0] <= 'Z') ||
          (component[0] >= 'a' && component[0] <= 'z'));
}

// The name as the user should see it in a message; a NUL would cut the text short.
std::string Shown(std::string_view name) {
  std::string shown;
  for (char c : name) {
    if (c == '\0') {
      shown += "\\0";
    } else {
      shown += c;
    }
  }
  return shown;
}

Status Refuse(std::string_view name, std::string_view reason) {
  return Status::Error("文件名不安全: " + Shown(name) + "（" + std::string(reason) + "）");
}

// The components of name between separators, without empty and "." components.
std::vector<std::string_view> Components(std::string_view name) {
  std::vector<std::string_view> components;
  size_t begin = 0;
  while (begin <= name.size()) {
    size_t end = begin;
    while (end < name.size() && !IsSeparator(name[end])) {
      ++end;
    }
    std::string_view component = name.substr(begin, end - begin);
    if (!component.empty() && component != ".") {
      components.push_back(component);
    }
    begin = end + 1;
  }
  return components;
}

// Whether joined lies strictly below base, judged on the path text alone.
bool LiesInside(const fs::path& base, const fs::path& joined) {
  const fs::path relative = joined.lexically_normal().lexically_relative(base.lexically_normal());
  return !relative.empty() && relative != "." && *relative.begin() != "..";
}

// Refuses when a component of the path below base that exists is a symbolic link:
// writing through it could land anywhere. Components after the first missing one
// cannot exist and need no look; nor can a component too long for the file system.
Status CheckNoLinks(const fs::path& base, const std::vector<std::string_view>& components,
                    std::string_view name) {
  fs::path current = base;
  for (std::string_view component : components) {
    current /= fs::path(component);
    struct stat info;
    if (::lstat(current.c_str(), &info) != 0) {
      if (errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG) {
        return Status::Ok();
      }
      return Refuse(name, "无法检查路径");
    }
    if (S_ISLNK(info.st_mode)) {
      return Refuse(name, "路径经过符号链接");
    }
  }
  return Status::Ok();
}

}  // namespace

Result<fs::path> SafeJoinUtf8(const fs::path& base, std::string_view name_utf8) {
  if (name_utf8.find('\0') != std::string_view::npos) {
    return Refuse(name_utf8, "含有NUL字符");
  }
  if (!name_utf8.empty() && IsSeparator(name_utf8.front())) {
    return Refuse(name_utf8, "绝对路径");
  }
  const std::vector<std::string_view> components = Components(name_utf8);
  if (components.empty()) {
    return Refuse(name_utf8, "文件名为空");
  }
  if (StartsWithDrive(components.front())) {
    return Refuse(name_utf8, "含有盘符");
  }
  fs::path joined = base;
  for (std::string_view component : components) {
    if (component == "..") {
      return Refuse(name_utf8, "含有“..”");
    }
    joined /= fs::path(component);
  }
  if (!LiesInside(base, joined)) {
    return Refuse(name_utf8, "超出目标文件夹");
  }
  Status links = CheckNoLinks(base, components, name_utf8);
  if (!links.ok()) {
    return links;
  }
  return joined;
}

Result<fs::path> SafeJoin(const fs::path& base, std::string_view stored_name_gbk) {
  Result<std::string> name = gbk::ToUtf8(stored_name_gbk);
  if (!name.ok()) {
    return Refuse(gbk::ToUtf8Lossy(stored_name_gbk), "不是有效的GBK文本");
  }
  return SafeJoinUtf8(base, *name);
}

}  // namespace mz
