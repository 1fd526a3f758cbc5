// The book configuration file "inipzs": the ini file a book carries beside its settings
// record (packed into the book with its folder "inipzs.files" on save, unpacked into
// the working folder on open). It holds the texts of the book settings that are not
// fixed-width: the comment page address, the about page and the paths of the about
// pictures and of the e-book version information. Values cross this class as UTF-8.
//
// Reading a missing file or key gives an empty text; writing creates the file.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/status.h"

namespace mz {

// The about page's texts, as keys of section "wsabout".
struct AboutTexts {
  std::string book_name;  // "书名:"
  std::string author;     // "作者:"
  std::string contact;    // "联系:"
  std::string web_site;   // "主站："
  std::string copyright;  // "版权："

  friend bool operator==(const AboutTexts&, const AboutTexts&) = default;
};

class BookConfiguration {
 public:
  static constexpr std::string_view kFileName = "inipzs";

  explicit BookConfiguration(std::filesystem::path path) : path_(std::move(path)) {}
  const std::filesystem::path& path() const { return path_; }
  // The folder of the book's files: "inipzs.files" beside the file.
  std::filesystem::path files_folder() const;

  // "15.显示电子书评论 评论网址": the comment page address.
  std::string comment_address() const;
  Status set_comment_address(std::string_view address) const;

  AboutTexts about() const;
  Status set_about(const AboutTexts& texts) const;

  // Stored paths of the about background picture and logo, and of the e-book version
  // information file. Only their file names are used when reading them back.
  std::string about_background_path() const;
  Status set_about_background_path(std::string_view path) const;
  std::string about_logo_path() const;
  Status set_about_logo_path(std::string_view path) const;
  std::string version_information_path() const;
  Status set_version_information_path(std::string_view path) const;

 private:
  std::string Read(std::string_view section, std::string_view key) const;
  Status Write(std::string_view section, std::string_view key, std::string_view value) const;

  std::filesystem::path path_;
};

}  // namespace mz
