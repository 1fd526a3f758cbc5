#include "publish/book_links.h"

#include <algorithm>
#include <array>

#include "base/gbk.h"
#include "documents/generated_pages.h"

namespace mz {
namespace {

// Compared as lower case; StartsWithNoCase folds only the text's ASCII capitals.
constexpr std::string_view kPrefix = "http://ml-";

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) {
    return false;
  }
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
    if (c != prefix[i]) {
      return false;
    }
  }
  return true;
}

std::string Decoded(std::string_view target) {
  std::string out;
  for (size_t i = 0; i < target.size(); ++i) {
    // Only %7b and %7d are turned back into braces, in either case, so an entry id still shows its
    // '{' and '}'. Every other percent sequence stays as written.
    if (target[i] == '%' && i + 2 < target.size()) {
      const std::string code{target[i + 1], target[i + 2]};
      if (code == "7b" || code == "7B") {
        out += '{';
        i += 2;
        continue;
      }
      if (code == "7d" || code == "7D") {
        out += '}';
        i += 2;
        continue;
      }
    }
    out += target[i];
  }
  return out;
}

bool OneOf(std::string_view word, std::initializer_list<std::string_view> words) {
  for (std::string_view one : words) {
    if (word == one) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::string RelativeUrl(std::string_view url, std::string_view folder) {
  // Drop the folders both share, then climb out of what is left of `folder`.
  while (!folder.empty()) {
    const size_t slash = folder.find('/');
    const std::string_view first = folder.substr(0, slash);
    // A shared folder must match a whole path part: "ab/x" does not share "a", because the byte
    // after "a" has to be '/'.
    if (!url.starts_with(first) || url.size() <= first.size() || url[first.size()] != '/') {
      break;
    }
    url.remove_prefix(first.size() + 1);
    folder = slash == std::string_view::npos ? std::string_view() : folder.substr(slash + 1);
  }
  std::string relative;
  // One "../" per folder left over: "d/e" is two parts, giving "../../".
  if (!folder.empty()) {
    relative = "../";
    for (char c : folder) {
      if (c == '/') {
        relative += "../";
      }
    }
  }
  return relative + std::string(url);
}

namespace {

std::string EncodedPath(std::string_view path, bool keep_beyond_ascii) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string url;
  for (char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    // With keep_beyond_ascii false, a space becomes "%20" and the two UTF-8 bytes of "é" become
    // "%C3%A9". With it true, those two bytes are kept as they are.
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
        c == '.' || c == '-' || c == '_' || (keep_beyond_ascii && byte >= 0x80)) {
      url += c;
    } else {
      url += '%';
      url += kHex[byte >> 4];
      url += kHex[byte & 15];
    }
  }
  return url;
}

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

std::string UrlOfPath(std::string_view path) {
  return EncodedPath(path, false);
}

std::string PageUrlOfPath(std::string_view path) {
  return EncodedPath(path, true);
}

BookLinks::BookLinks(const std::vector<PublishedEntry>& entries, std::vector<std::string> urls,
                     std::string blank_url, std::string contents_url)
    : entries_(entries),
      urls_(std::move(urls)),
      blank_url_(std::move(blank_url)),
      contents_url_(std::move(contents_url)) {
}

const std::string& BookLinks::UrlOf(size_t position) const {
  // An entry without a published file leads to the blank page.
  return urls_[position].empty() ? blank_url_ : urls_[position];
}

std::optional<std::string> BookLinks::Resolve(std::string target, size_t position) const {
  // The id is the target up to and including the first '}'. Anything after it, such as an anchor,
  // is dropped before comparing.
  if (target.find('{') != std::string::npos && target.find('}') != std::string::npos) {
    const std::string id = gbk::ToUpper(target.substr(0, target.find('}') + 1));
    for (size_t i = 0; i < entries_.size(); ++i) {
      if (gbk::ToUpper(entries_[i].record->entry_id()) == id) {
        return UrlOf(i);
      }
    }
    return std::nullopt;
  }
  // Targets are GBK in a page; the words below are compared in UTF-8.
  std::string word = gbk::ToUtf8Lossy(target);
  // The word ends at the first '/' or "##", whichever comes first. When neither occurs, both finds
  // give npos and the whole target is kept.
  word = word.substr(0, std::min(word.find('/'), word.find("##")));
  if (OneOf(word, {"上一页", "前一页", "--webbot-prev--"})) {
    // An empty string, not none, so a link before the first entry or after the last is written as
    // an empty URL.
    return position > 0 ? UrlOf(position - 1) : std::string();
  }
  if (OneOf(word, {"后一页", "下一页", "--webbot-next--"})) {
    return position + 1 < entries_.size() ? UrlOf(position + 1) : std::string();
  }
  if (OneOf(word, {"首页", "目录", "封面"})) {
    if (!contents_url_.empty()) {
      return contents_url_;
    }
    return entries_.empty() ? std::string() : UrlOf(0);
  }
  if (OneOf(word, {"返回顶部", "顶部", "top"})) {
    return std::string("#top");
  }
  // Captions are compared exactly, and the first entry with that caption wins.
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].caption == word) {
      return UrlOf(i);
    }
  }
  return std::nullopt;
}

std::optional<std::string> BookLinks::ResolveHref(std::string_view href, size_t position) const {
  while (!href.empty() && (href.front() == ' ' || href.front() == '\t')) {
    href.remove_prefix(1);
  }
  if (!StartsWithNoCase(href, kPrefix)) {
    return std::nullopt;
  }
  return Resolve(gbk::FromUtf8Lossy(Decoded(href.substr(kPrefix.size()))), position);
}

std::string BookLinks::Rewrite(std::string_view page, size_t position,
                               std::string_view page_folder) const {
  std::string out;
  out.reserve(page.size());
  size_t i = 0;
  while (i < page.size()) {
    // A cheap first-byte test before the prefix comparison. Every other byte, including each byte
    // of a GBK character, is copied unchanged.
    if (page[i] != 'h' && page[i] != 'H') {
      out += page[i++];
      continue;
    }
    if (!StartsWithNoCase(page.substr(i), kPrefix)) {
      out += page[i++];
      continue;
    }
    const size_t begin = i + kPrefix.size();
    // The reference ends at its closing quote, or at the tag's end when unquoted.
    size_t end = page.find_first_of("\"'>", begin);
    if (end == std::string_view::npos) {
      end = page.size();
    }
    // The target stops before the closing quote or '>', and `i = end` leaves that byte to be
    // copied on the next pass.
    const std::string target = Decoded(page.substr(begin, end - begin));
    if (std::optional<std::string> url = Resolve(target, position)) {
      // Empty and "#top" URLs are written as they are. Any other URL is made relative to the
      // page's folder.
      std::string written =
          (url->empty() || url->front() == '#') ? *url : RelativeUrl(*url, page_folder);
      if (!IsAscii(written) && DeclaredPageEncoding(page) == PageEncoding::kGbk) {
        written = gbk::FromUtf8Lossy(written);
      }
      out += written;
    } else {
      out += target;
    }
    i = end;
  }
  return out;
}

}  // namespace mz
