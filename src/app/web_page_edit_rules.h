// The rules of editing a web page in the window, apart from any window: which entries
// may be edited, the link the hyperlink panel makes, the size step a chosen font size
// becomes, and the rule that takes the underline off a page's links.
//
// Texts here are UTF-8 (what the page's script world gives and takes); the messages are
// what the window shows.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "storage/entry_record.h"

namespace mz {

inline constexpr std::string_view kNoCatalogueMessage = "请先新建目录!";
inline constexpr std::string_view kPictureNotAsPageMessage =
    "先到目录属性中设置图片以网页形式显示!";
inline constexpr std::string_view kOnlyPagesEditableMessage = "打开的是网页文档才可编辑!";
inline constexpr std::string_view kOnlyPagesSourceMessage = "打开的是网页文档才可编辑源码!";
inline constexpr std::string_view kEmptyLinkTextMessage = "显示文字不能为空";
inline constexpr std::string_view kEmptyLinkAddressMessage = "链接地址不能为空";
inline constexpr std::string_view kSwitchToTextQuestion =
    "切换到文本格式会把当前网页转换为文本（网页中的图片和排版不会保留），是否继续？";

// Why the page shown for `record` cannot be switched to editing (for `source`: have its
// source shown), or none when it can. `shows_page_file` tells whether the web view shows
// a page file of the working folder (not a blank page, a picture or an address). A
// picture shown as a picture is refused with kPictureNotAsPageMessage; an entry that is
// neither a web page (or a picture shown as one) nor without a stored document, and an
// entry that links an outside file, is refused with kOnlyPagesEditableMessage
// (kOnlyPagesSourceMessage).
std::optional<std::string_view> WebEditRefusal(const EntryRecord& record, bool shows_page_file,
                                               bool source);

// The hyperlink panel's address from the HTML of the selection: when the lower-cased
// HTML holds "<a " and "href=", the text after the first "href=" (trimmed), up to the
// next double quote when it begins with one, else up to the first blank or, without
// one, the first ">". Empty otherwise.
std::string LinkAddressInSelection(std::string_view html);

// The address the panel stores: trimmed; "http://" in front unless its first four
// letters (any case) are "http".
std::string NormalisedLinkAddress(std::string_view address);

// The anchor that replaces the selection: `address` (as NormalisedLinkAddress gives
// it) and `text`, both HTML-escaped, with target="_blank" when `new_window`.
std::string WebLinkHtml(std::string_view address, std::string_view text, bool new_window);

// The HTML font size (1..7) for a font of `points`: up to 9 -> 1, 11 -> 2, 13 -> 3,
// 17 -> 4, 23 -> 5, 35 -> 6, larger -> 7.
int FontSizeStep(int points);

// The rule that takes the underline off every link of a page.
inline constexpr std::string_view kNoLinkUnderlineRule = "<style>a{TEXT-DECORATION:none}</style>";

// `page` with kNoLinkUnderlineRule inserted before its first "<body" (any case),
// framed by LF CR; none when the page has no "<body" or carries the rule already (a
// second use changes nothing). Byte-wise: the page may be in any ASCII-compatible
// encoding.
std::optional<std::string> WithoutLinkUnderlines(std::string_view page);

}  // namespace mz
