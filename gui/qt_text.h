// Texts at the Qt boundary: the core speaks UTF-8 (and GBK for book texts), Qt QString.
#pragma once

#include <QString>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/gbk.h"

namespace mz::gui {

inline QString ToQString(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

inline std::string ToUtf8(const QString& text) { return text.toUtf8().toStdString(); }

// A book text (GBK) for display; bytes that are not GBK show as replacement marks.
inline QString FromGbk(std::string_view gbk) { return ToQString(gbk::ToUtf8Lossy(gbk)); }

inline QString ToQString(const std::string& utf8) { return ToQString(std::string_view(utf8)); }

inline QString ToQString(const char* utf8) { return ToQString(std::string_view(utf8)); }

inline QString PathText(const std::filesystem::path& path) {
  return QString::fromStdString(path.string());
}

inline std::filesystem::path ToPath(const QString& text) {
  return std::filesystem::path(text.toStdString());
}

}  // namespace mz::gui
