/*
 * Decides, apart from any window, whether a shown entry may be edited or have its source shown. It
 * also builds the hyperlink panel's texts: the address pulled from a selection, the normalised
 * address and the escaped anchor. It maps point sizes to HTML font steps and inserts the rule that
 * takes the underline off links before a page's body. The functions work only on their arguments
 * and keep no state.
 */
#include "app/web_page_edit_rules.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "base/ascii.h"
#include "documents/generated_pages.h"

namespace mz {
namespace {

std::string_view Trim(std::string_view text) {
  // Only space, tab, CR and LF count as blanks; other whitespace is kept.
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && blank(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

bool IsPictureShownAsPicture(const EntryRecord& record) {
  switch (record.document_kind()) {
    case DocumentKind::kJpegPicture:
    case DocumentKind::kIcon:
    case DocumentKind::kTiffPicture:
    case DocumentKind::kBmpPicture:
    case DocumentKind::kPngPicture:
      // These kinds are refused unless the record shows pictures as a web page; GIF is not listed
      // here and goes on to the editable check.
      return !record.pictures_as_web_page();
    default:
      return false;
  }
}

bool IsEditableKind(const EntryRecord& record, bool source) {
  // An entry with no stored content may be edited whatever its kind.
  if (record.content_length() == 0) {
    return true;
  }
  switch (record.document_kind()) {
    case DocumentKind::kWebPageFolder:
    case DocumentKind::kJpegPicture:
    case DocumentKind::kGifPicture:
      return true;
    case DocumentKind::kIcon:
    case DocumentKind::kTiffPicture:
    case DocumentKind::kBmpPicture:
      // Icon, TIFF and BMP entries pass for editing but are refused when their source is asked
      // for.
      return !source;
    default:
      return false;
  }
}

}  // namespace

std::optional<std::string_view> WebEditRefusal(const EntryRecord& record, bool shows_page_file,
                                               bool source) {
  if (IsPictureShownAsPicture(record)) {
    return kPictureNotAsPageMessage;
  }
  // A page that lies outside the book is the author's own file, not the book's: it is
  // not written from here.
  if (!shows_page_file || record.content_form() != ContentForm::kStored ||
      !IsEditableKind(record, source)) {
    return source ? kOnlyPagesSourceMessage : kOnlyPagesEditableMessage;
  }
  return std::nullopt;
}

std::string LinkAddressInSelection(std::string_view html) {
  const std::string lower = AsciiLower(html);
  const size_t href = lower.find("href=");
  if (lower.find("<a ") == std::string::npos || href == std::string::npos) {
    return {};
  }
  // For <a href="x.htm">go</a> the quoted branch gives x.htm; for <a href=x.htm>go</a> there is no
  // blank, so the address ends at ">" and is also x.htm.
  std::string_view rest = Trim(html.substr(href + 5));
  if (!rest.empty() && rest.front() == '"') {
    rest.remove_prefix(1);
    // Without a closing quote, substr runs to the end and the whole rest of the HTML is returned.
    return std::string(rest.substr(0, rest.find('"')));
  }
  const size_t blank = rest.find(' ');
  return std::string(rest.substr(0, blank != std::string_view::npos ? blank : rest.find('>')));
}

std::string NormalisedLinkAddress(std::string_view address) {
  const std::string_view trimmed = Trim(address);
  if (AsciiLower(trimmed.substr(0, 4)) == "http") {
    return std::string(trimmed);
  }
  return "http://" + std::string(trimmed);
}

std::string WebLinkHtml(std::string_view address, std::string_view text, bool new_window) {
  return std::string(new_window ? "<a target=\"_blank\" href=\"" : "<a href=\"") +
         EscapeHtml(NormalisedLinkAddress(address)) + "\">" + EscapeHtml(text) + "</a>";
}

int FontSizeStep(int points) {
  constexpr std::array<int, 6> kLimits{9, 11, 13, 17, 23, 35};
  // Finds the first limit at or above `points`: 12 stops at 13, index 2, step 3; a size above 35
  // finds no limit, index 6, step 7.
  const auto found =
      std::find_if(kLimits.begin(), kLimits.end(), [points](int limit) { return points <= limit; });
  return static_cast<int>(found - kLimits.begin()) + 1;
}

std::optional<std::string> WithoutLinkUnderlines(std::string_view page) {
  const std::string lower = AsciiLower(page);
  const size_t body = lower.find("<body");
  // A page that already holds the rule, in any case, is left alone, so repeated calls add it only
  // once.
  if (body == std::string::npos ||
      lower.find(AsciiLower(kNoLinkUnderlineRule)) != std::string::npos) {
    return std::nullopt;
  }
  return std::string(page.substr(0, body)) + "\n\r" + std::string(kNoLinkUnderlineRule) + "\n\r" +
         std::string(page.substr(body));
}

}  // namespace mz
