// Taking an internet page into the book: which typed addresses are fetched, which
// references of the fetched page come with it, the names the fetched files get in the
// page's files folder, and the page rewritten to point at those copies.
//
// Only http and https addresses are ever fetched: a typed address of any other scheme
// is refused, and so is every reference of the page that does not resolve to one
// (a page cannot pull "file:///..." into a book). Pictures and style sheets are fetched;
// links (href of anchors and areas) are made absolute so that they still lead to their
// pages from inside the book; every other byte of the page stays as it was, so the
// page keeps its encoding.
//
// Nothing here touches the network: the fetching is the caller's (it resolves each
// value against the page's address and says what became of it).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"

namespace mz {

inline constexpr std::string_view kOnlyWebAddressesMessage =
    "只能打开以 http:// 或 https:// 开头的网址!";
inline constexpr std::string_view kNotAnAddressMessage = "请输入网址，例如 www.example.com";

// The address fetched for the text typed into the address field (UTF-8): trimmed;
// a text with a scheme keeps it when it is http or https (any letter case) and is
// refused (Refused, kOnlyWebAddressesMessage) for any other ("ftp:", "file:",
// "javascript:", a drive letter "c:"); "host:port" counts as no scheme. A text without
// a scheme gets "http://" in front when it holds a "." or begins with "localhost";
// other text (words) is refused with kNotAnAddressMessage. Empty text: InvalidArgument.
Result<std::string> WebAddressOf(std::string_view typed);

// Whether `address` (absolute) has the scheme http or https.
bool IsHttpAddress(std::string_view address);

enum class ReferenceKind {
  kPicture,     // src of img and input, background of any element
  kStyleSheet,  // href of a link whose rel holds "stylesheet"
  kLink,        // href of a and area
};

// One reference of a page: where its value lies (inside the quotes, when quoted) and
// the value itself with character references decoded and blanks trimmed.
struct PageReference {
  size_t offset = 0;
  size_t length = 0;
  bool quoted = false;
  ReferenceKind kind = ReferenceKind::kPicture;
  std::string value;
};

// The references of `page` in the order they appear. Values that are empty, anchors
// ("#...") and "data:" and "javascript:" values are left out.
std::vector<PageReference> FetchedPageReferences(std::string_view page);

// `page` with each reference's value replaced by its new text (escaped for an
// attribute: '&' and '"'; an unquoted value gets quotes). References must come from
// FetchedPageReferences(page), in its order.
struct ReferenceRewrite {
  PageReference reference;
  std::string text;
};
std::string RewritePageReferences(std::string_view page,
                                  const std::vector<ReferenceRewrite>& rewrites);

// A safe file name for the `number`-th fetched file whose address path is `path`
// ("/pics/cat%201.jpg"): the number, '_', then the path's last part with every byte
// other than ASCII letters, digits, '.', '-' and '_' as '_', leading dots dropped and
// cut to 80 bytes keeping the extension; "file" for an empty part. Never holds '/' or
// "..", so it always stays inside the files folder.
std::string FetchedFileName(std::string_view path, size_t number);

// The file name (without extension) a fetched page is saved as: the host made safe as
// in FetchedFileName (no number), "网页" for an empty host.
std::string FetchedPageStem(std::string_view host);

// When `page` declares no charset and the server named one (`declared_by_server`,
// from its Content-Type), the page with a meta element declaring it in front, so that
// the book reads the page in that encoding; otherwise the page as it is.
std::string WithServerCharset(std::string_view page, std::string_view declared_by_server);

}  // namespace mz
