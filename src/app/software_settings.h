// The software settings dialog's model: which record field each control edits, on
// which page, and the small conversions between what a control shows and what the
// record stores. The dialog builds its controls from this table; nothing here needs a
// window.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace mz {

enum class SettingPage {
  kInterface1,   // "软件界面1"
  kInterface2,   // "软件界面2"
  kOperation,    // "软件操作"
  kIcons,        // "图标设置"
  kTransitions,  // "网页效果"
  kWebTemplate,  // "网页模板"
  kWebSite,      // "目录式网站"
  kPictures,     // "图片及皮肤"
  kPageFlip,     // "翻页设置"
};
inline constexpr SettingPage kAllSettingPages[] = {
    SettingPage::kInterface1, SettingPage::kInterface2,  SettingPage::kOperation,
    SettingPage::kIcons,      SettingPage::kTransitions, SettingPage::kWebTemplate,
    SettingPage::kWebSite,    SettingPage::kPictures,    SettingPage::kPageFlip,
};
std::string_view SettingPageCaption(SettingPage page);

enum class SettingKind {
  kSwitch,          // one byte, 1 on
  kInvertedSwitch,  // one byte, 0 when the box is checked
  kColour,          // 32-bit 0x00BBGGRR
  kByteNumber,      // one byte, within [minimum, maximum]
  kNumber,          // 32-bit, within [minimum, maximum]
  kText,            // short string of the field's width
};

struct SettingField {
  SettingPage page;
  std::string_view caption;  // UTF-8, as the dialog shows it
  SettingKind kind;
  size_t offset;
  size_t width = 0;  // kText: the field's width with its length byte
  int minimum = 0;
  int maximum = 0;
};

// Every record field the dialog edits, in the order each page shows them.
std::span<const SettingField> SoftwareSettingFields();

// Page transition effects: the list shows "0-四周方形往中间" to "20-线条方式渐显" and
// "随机效果" (entry 21). Entries 0 to 10 are stored as themselves, 11 to 20 one higher
// (11 is never stored), random as 50.
inline constexpr int kTransitionListSize = 22;
inline constexpr int kRandomTransition = 50;
std::string_view TransitionCaption(int list_entry);
int StoredTransition(int list_entry);
// The list entry of a stored value; an unknown value shows as random.
int TransitionListEntry(int stored);

// Page-flip margins store 0 for "not set", which the dialog shows as its usual value.
int ShownMargin(size_t offset, int stored);

// The start-up skin list: "无皮肤" and the five built-in skins (0 to 5); the custom
// skin is stored as 20.
inline constexpr int kCustomSkin = 20;
std::span<const std::string_view> SkinNames();

}  // namespace mz
