/*
 * Collects the addresses a captured web page needs fetched and splices local names back in.
 * FetchedPageReferences walks the page's attribute values, keeps pictures, style sheets and links,
 * and records each one's byte offset and length in the page as given. After fetching,
 * RewritePageReferences must get that same unchanged page with rewrites in ascending offset order.
 * FetchedFileName and FetchedPageStem make file-system names for fetched files. WebAddressOf turns
 * what the user typed into an http(s) address, and WithServerCharset adds a charset declaration
 * from the server when the page has none.
 */
#include "import/web_page_capture.h"

#include <optional>

#include "base/ascii.h"
#include "documents/generated_pages.h"
#include "documents/page_values.h"

namespace mz {
namespace {

constexpr size_t kMaxNameBytes = 80;

// A scheme must open with a letter; after that, digits and '+', '-', '.' are allowed as well.
bool IsSchemeByte(char byte, bool first) {
  const bool letter = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
  if (first) {
    return letter;
  }
  return letter || (byte >= '0' && byte <= '9') || byte == '+' || byte == '-' || byte == '.';
}

// The scheme of `text` ("http", "c", "javascript"), lower-cased; empty when the text
// has none. "host:8080/..." has none: a colon followed by digits is a port.
std::string SchemeOf(std::string_view text) {
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0) {
    return {};
  }
  for (size_t i = 0; i < colon; ++i) {
    if (!IsSchemeByte(text[i], i == 0)) {
      return {};
    }
  }
  const std::string_view rest = text.substr(colon + 1);
  // "localhost:8080/x" has no scheme here, while "C:\dir" gives "c" because the byte after its
  // colon is not a digit.
  if (!rest.empty() && rest.front() >= '0' && rest.front() <= '9') {
    return {};
  }
  return AsciiLower(text.substr(0, colon));
}

// The few character references that occur in addresses.
std::string DecodedValue(std::string_view raw) {
  std::string value(TrimBlanks(raw));
  const struct {
    std::string_view from;
    char to;
  } kReferences[] = {
      {"&amp;", '&'}, {"&quot;", '"'}, {"&#39;", '\''}, {"&lt;", '<'}, {"&gt;", '>'}};
  // Each reference is replaced in its own pass, in table order, and the search restarts just after
  // the single byte put in.
  for (const auto& reference : kReferences) {
    for (size_t at = value.find(reference.from); at != std::string::npos;
         at = value.find(reference.from, at + 1)) {
      value.replace(at, reference.from.size(), 1, reference.to);
    }
  }
  return value;
}

bool IsFetchableValue(std::string_view value) {
  // Bare fragments ("#top"), empty values, and data: and javascript: values never name a file to
  // fetch.
  if (value.empty() || value.front() == '#') {
    return false;
  }
  const std::string scheme = SchemeOf(value);
  return scheme != "data" && scheme != "javascript";
}

// The kind of reference a value is for fetching; none for the values not fetched.
std::optional<ReferenceKind> KindOf(const PageValue& value) {
  // Values inside style content are never fetched here.
  if (value.in_style) {
    return std::nullopt;
  }
  const std::string_view element = value.element();
  const std::string_view name = value.attribute();
  // A background attribute counts as a picture on any element; src counts only on img and input.
  if ((name == "src" && (element == "img" || element == "input")) || name == "background") {
    return ReferenceKind::kPicture;
  }
  if (name == "href" && element == "link") {
    // A link element is fetched only when its rel contains "stylesheet" in any letter case; other
    // link hrefs, such as icons, are skipped.
    const std::optional<std::string_view> rel = value.OtherAttribute("rel");
    if (rel && AsciiLower(*rel).find("stylesheet") != std::string::npos) {
      return ReferenceKind::kStyleSheet;
    }
    return std::nullopt;
  }
  if (name == "href" && (element == "a" || element == "area")) {
    return ReferenceKind::kLink;
  }
  return std::nullopt;
}

// Bytes that may stand in a file name as they are.
bool IsNameByte(char byte) {
  return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
         (byte >= '0' && byte <= '9') || byte == '.' || byte == '-' || byte == '_';
}

// Every byte outside letters, digits, '.', '-' and '_' becomes '_', including each byte of a
// multi-byte character.
std::string SafeName(std::string_view text) {
  std::string name;
  for (char byte : text) {
    name += IsNameByte(byte) ? byte : '_';
  }
  // Leading dots are stripped, so ".." or "..." end up empty and callers substitute their own
  // default.
  const size_t first = name.find_first_not_of('.');
  name.erase(0, first == std::string::npos ? name.size() : first);
  // Names over 80 bytes are cut with their extension kept when it is 10 bytes or fewer: a 100-byte
  // name ending ".jpeg" keeps its first 75 bytes plus ".jpeg", giving 80.
  if (name.size() > kMaxNameBytes) {
    const size_t dot = name.rfind('.');
    const std::string extension =
        dot != std::string::npos && name.size() - dot <= 10 ? name.substr(dot) : std::string();
    name = name.substr(0, kMaxNameBytes - extension.size()) + extension;
  }
  return name;
}

}  // namespace

Result<std::string> WebAddressOf(std::string_view typed) {
  const std::string_view text = TrimBlanks(typed);
  // An empty entry is refused with no message, unlike the two refusals below.
  if (text.empty()) {
    return Status::InvalidArgument("");
  }
  const std::string scheme = SchemeOf(text);
  if (!scheme.empty()) {
    if (scheme != "http" && scheme != "https") {
      return Status::Refused(std::string(kOnlyWebAddressesMessage));
    }
    return std::string(text);
  }
  if (text.find('.') == std::string_view::npos && !AsciiLower(text).starts_with("localhost")) {
    return Status::Refused(std::string(kNotAnAddressMessage));
  }
  return "http://" + std::string(text);
}

bool IsHttpAddress(std::string_view address) {
  const std::string scheme = SchemeOf(address);
  return scheme == "http" || scheme == "https";
}

std::vector<PageReference> FetchedPageReferences(std::string_view page) {
  std::vector<PageReference> found;
  VisitPageValues(page, [page, &found](const PageValue& value) {
    const std::optional<ReferenceKind> kind = KindOf(value);
    if (!kind) {
      return;
    }
    PageReference reference;
    reference.offset = value.offset;
    reference.length = value.length;
    reference.quoted = value.quoted;
    reference.kind = *kind;
    // The value is decoded from the page's own bytes, while offset and length still point at the
    // raw, undecoded text for the later rewrite.
    reference.value = DecodedValue(page.substr(value.offset, value.length));
    if (IsFetchableValue(reference.value)) {
      found.push_back(std::move(reference));
    }
  });
  return found;
}

std::string RewritePageReferences(std::string_view page,
                                  const std::vector<ReferenceRewrite>& rewrites) {
  std::string out;
  out.reserve(page.size());
  size_t copied = 0;
  for (const ReferenceRewrite& rewrite : rewrites) {
    const PageReference& reference = rewrite.reference;
    // A rewrite before the copied point or past the page's end is skipped, so overlapping or
    // out-of-order rewrites leave the page text as it was there.
    if (reference.offset < copied || reference.offset + reference.length > page.size()) {
      continue;  // not a reference of this page in its order
    }
    out.append(page.substr(copied, reference.offset - copied));
    const std::string text = EscapeHtml(rewrite.text);
    // An unquoted value gets double quotes around its escaped replacement, so a replacement with
    // spaces cannot split the attribute.
    out += reference.quoted ? text : '"' + text + '"';
    copied = reference.offset + reference.length;
  }
  out.append(page.substr(copied));
  return out;
}

std::string FetchedFileName(std::string_view path, size_t number) {
  // The query and fragment are cut first: "/img/a%20b.png?x=1" with number 3 gives "3_a_b.png".
  // The number prefix keeps same-named files from different folders apart.
  const size_t query = path.find_first_of("?#");
  path = path.substr(0, query);
  const size_t slash = path.rfind('/');
  const std::string last =
      PercentDecoded(slash == std::string_view::npos ? path : path.substr(slash + 1));
  std::string name = SafeName(last);
  if (name.empty()) {
    name = "file";
  }
  return std::to_string(number) + "_" + name;
}

std::string FetchedPageStem(std::string_view host) {
  std::string stem = SafeName(host);
  return stem.empty() ? std::string("网页") : stem;
}

std::string WithServerCharset(std::string_view page, std::string_view declared_by_server) {
  const std::string charset = AsciiLower(TrimBlanks(declared_by_server));
  // Only the first 4096 bytes are searched for "charset", in any letter case; a declaration there,
  // or no server charset, leaves the page as it is.
  if (charset.empty() || AsciiLower(page.substr(0, 4096)).find("charset") != std::string::npos) {
    return std::string(page);
  }
  // A server charset with any byte outside the name bytes, such as a quote or a space, is not
  // written into the page.
  for (char byte : charset) {
    if (!IsNameByte(byte)) {
      return std::string(page);
    }
  }
  return "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=" + charset + "\">\n" +
         std::string(page);
}

}  // namespace mz
