// In-book links of published pages rewritten to the published files.
//
// A reference made of "http://ml-" and a target (matched in any letter case; "%7b" and
// "%7d" decoded) is resolved: a target (it ends at the first '"', '\'' or '>') holding "{" and "}"
// is an entry id (compared in upper case); otherwise its text up to the first "/" (or a jump
// keyword after "##") is "上一页", "前一页" or
// "--webbot-prev--" (the previous published entry), "后一页", "下一页" or
// "--webbot-next--" (the next one), "首页", "目录" or "封面" (the first entry, or the
// contents page when there is one), "返回顶部", "顶部" or "top" ("#top"), or else the
// caption of the first entry with that caption. A resolved reference becomes the
// entry's published file relative to the page; previous/next past the ends become
// empty; an unresolved target is written back without the prefix.
//
// Pages are GBK; the scan looks only at ASCII bytes ('"' and '>' are never the second
// byte of a GBK character), so the page's other bytes are kept exactly.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "publish/published_entries.h"

namespace mz {

class BookLinks {
 public:
  // `urls[i]`: the published file of entries[i] relative to the publishing root,
  // '/'-separated and percent-encoded; empty when it has none (then the blank page).
  // `contents_url`: the contents page relative to the root, or empty.
  BookLinks(const std::vector<PublishedEntry>& entries, std::vector<std::string> urls,
            std::string blank_url, std::string contents_url);

  // `page` with its in-book references rewritten for entries[position]'s page, which
  // lies in `page_folder` ('/'-separated, relative to the root; empty: the root). A
  // URL with characters beyond ASCII is written in the encoding the page declares.
  std::string Rewrite(std::string_view page, size_t position, std::string_view page_folder) const;

  // `href` (UTF-8, as a parsed page gives it) resolved for entries[position] when it is
  // an in-book reference: the URL relative to the root, "#top", or empty (previous or
  // next past the ends). None when `href` is no in-book reference or leads nowhere.
  std::optional<std::string> ResolveHref(std::string_view href, size_t position) const;

  // The URL of entries[position] relative to the root (the blank page when it has
  // none).
  const std::string& UrlOf(size_t position) const;

 private:
  // The URL (relative to the root) a target leads to; none when it leads nowhere.
  std::optional<std::string> Resolve(std::string target, size_t position) const;

  const std::vector<PublishedEntry>& entries_;
  std::vector<std::string> urls_;
  std::string blank_url_;
  std::string contents_url_;
};

// `url` (relative to the root) as seen from `folder` (relative to the root): "a/b/c.htm"
// from "a/d" is "../b/c.htm".
std::string RelativeUrl(std::string_view url, std::string_view folder);

// `path` (UTF-8, '/'-separated) percent-encoded for an href: everything but ASCII
// letters, digits, '/', '.', '-' and '_' as %XX of its UTF-8 bytes.
std::string UrlOfPath(std::string_view path);

// `path` (UTF-8, '/'-separated) for an href in a page that declares its encoding: the
// ASCII bytes UrlOfPath encodes are encoded, characters beyond ASCII are kept, for the
// page to write in its own encoding. A browser encodes them as UTF-8 when it follows
// the link, which names the file on disk; percent-encoded UTF-8 would instead be read
// in the page's encoding by some link checkers.
std::string PageUrlOfPath(std::string_view path);

}  // namespace mz
