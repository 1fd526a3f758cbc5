/*
 * Builds the settings dialog's control table as one constant array, using small factory helpers
 * that fix each entry's kind, bounds and width. The dialog walks SoftwareSettingFields in order
 * and groups the entries by page. The remaining functions translate between what a control shows
 * and what the record stores: transition list entries against stored codes, the usual values for
 * unset margins, and the start-up skin names. All the data is constant, so nothing here keeps
 * state between calls.
 */
#include "app/software_settings.h"

#include <array>

#include "app/settings_record.h"

namespace mz {
namespace {

namespace s = settings;
using P = SettingPage;
using K = SettingKind;

// Switch, Inverted and Colour leave width and bounds at zero. Only Byte, Number and Text fill them
// in.
constexpr SettingField Switch(P page, std::string_view caption, size_t offset) {
  return SettingField{page, caption, K::kSwitch, offset};
}
constexpr SettingField Inverted(P page, std::string_view caption, size_t offset) {
  return SettingField{page, caption, K::kInvertedSwitch, offset};
}
// Colour fields always land on the first interface page, since the helper takes no page.
constexpr SettingField Colour(std::string_view caption, size_t offset) {
  return SettingField{P::kInterface1, caption, K::kColour, offset};
}
constexpr SettingField Byte(P page, std::string_view caption, size_t offset, int low, int high) {
  return SettingField{page, caption, K::kByteNumber, offset, 0, low, high};
}
constexpr SettingField Number(P page, std::string_view caption, size_t offset, int low, int high) {
  return SettingField{page, caption, K::kNumber, offset, 0, low, high};
}
// Text takes both the offset and the width from the SettingsText descriptor, so a short string's
// width is defined once, next to its offset.
constexpr SettingField Text(P page, std::string_view caption, SettingsText field) {
  return SettingField{page, caption, K::kText, field.offset, field.width};
}

// Within a page, the order here is the order the dialog shows. The pages kIcons, kTransitions,
// kWebTemplate and kWebSite have no entries in this table.
constexpr SettingField kFields[] = {
    // "软件界面1"
    Colour("1.文档背景色", s::kDocumentBackground),
    Colour("3.目录背景色", s::kCatalogueBackground),
    Colour("4.菜单字体色", s::kMenuText),
    Colour("5.选中菜单时字体色", s::kSelectedMenuText),
    Colour("6.菜单背景色", s::kMenuBackground),
    Colour("7.主窗体颜色", s::kMainWindowColour),
    Colour("8.主窗体按钮颜色", s::kMainButtonColour),
    Colour("9.选中菜单时背景色", s::kSelectedMenuBackground),
    Colour("10.搜索关键字背景色", s::kSearchHitBackground),
    Colour("11.搜索关键字字体色", s::kSearchHitText),
    Text(P::kInterface1, "2.默认文本文档字体", s::kTextFontName),
    Number(P::kInterface1, "2.默认文本文档字号", s::kTextFontSize, 0, 72),
    Text(P::kInterface1, "14.默认目录字体", s::kCatalogueFontName),
    Number(P::kInterface1, "14.默认目录字号", s::kCatalogueFontSize, 0, 72),
    Switch(P::kInterface1, "12.不显示目录", s::kHideCatalogueTab),
    Switch(P::kInterface1, "12.不显示搜索", s::kHideSearchTab),
    Switch(P::kInterface1, "12.不显示书签", s::kHideBookmarkTab),
    Switch(P::kInterface1, "12.不显示索引", s::kHideIndexTab),
    Switch(P::kInterface1, "12.按钮形式显示目录框", s::kTabsAsButtons),
    Text(P::kInterface1, "15.悬浮窗文字(最多为10个汉字；不显示文字用一个空格)", s::kFloatingText),
    Switch(P::kInterface1, "17.不显示内容搜索选项", s::kHideContentSearchOption),
    Switch(P::kInterface1, "18.显示图标栏提示文字", s::kToolbarCaptions),
    Byte(P::kInterface1, "19.搜索框显示(0 树形显示, 1 单列表显示, 2 带路径列表显示)",
         s::kSearchDisplay, 0, 2),
    Switch(P::kInterface1, "20.当前目录显示出各级目录", s::kPositionBarAllLevels),
    Switch(P::kInterface1, "21.不显示启用汉字拼音首字母搜索", s::kHidePinyinOption),
    Switch(P::kInterface1, "22.浏览模式时在目录上方显示目录搜索框", s::kBrowseSearchBox),
    Switch(P::kInterface1, "24.未安装阅读器时不显示确认安装", s::kNoReaderInstallPrompt),
    Switch(P::kInterface1, "25.显示搜索排序选项", s::kSearchSortOptions),
    Switch(P::kInterface1, "27.导出目录式网站文件名用目录名", s::kSiteNamesFromEntries),
    Switch(P::kInterface1, "29.不显示当前目录栏", s::kHidePositionBar),
    Switch(P::kInterface1, "30.搜索不启用+功能", s::kSearchNoPlus),
    // "软件界面2"
    Switch(P::kInterface2, "31.集成pdf文件内置阅读器", s::kPdfReader),
    Switch(P::kInterface2, "31.2.集成pdf特殊字库编码", s::kPdfSpecialFonts),
    Switch(P::kInterface2, "33.浏览图片不显示旋转图标", s::kNoRotateIcon),
    Switch(P::kInterface2, "34.浏览图片左右键不放大、缩小", s::kNoArrowZoom),
    Switch(P::kInterface2, "34.1 选中时的目录图标与原图标一样", s::kSelectedIconSame),
    Switch(P::kInterface2, "34.2 默认启用汉字拼音首字母搜索功能", s::kPinyinSearchDefault),
    Switch(P::kInterface2, "34.3 可以导出音乐或视频", s::kMediaExport),
    Switch(P::kInterface2, "35.swf文件用网页形式显示(当出现安装flash插件后仍不显示时设置)",
           s::kFlashAsPage),
    Switch(P::kInterface2, "36.不显示页内书签", s::kHidePageBookmarks),
    Switch(P::kInterface2, "37.导入图片默认为网页格式浏览", s::kPictureImportAsPage),
    Inverted(P::kInterface2, "37.1 网页格式不显示右键(生成浏览模式有效)", s::kPageMenuOff),
    Switch(P::kInterface2, "37.2 swf播放完后跳转下一目录", s::kFlashNextEntry),
    Inverted(P::kInterface2, "38.搜索不到时自动进行网络搜索", s::kNetSearchOff),
    // "软件操作"
    Switch(P::kOperation,
           "40.保存文件时同时备份(如果不自动备份，请进行手工备份；恢复文件把后缀名改为mzs)",
           s::kBackupOnSave),
    Switch(P::kOperation, "42.文档内容改变时不弹出提示框,直接保存", s::kSaveDocumentWithoutAsking),
    Switch(P::kOperation, "43.搜索选项默认为全文搜索", s::kFullTextSearchDefault),
    Switch(P::kOperation,
           "44.文本格式存成纯文本(该格式保存文件会缩小一半以上，然而不支持文档格式设置)",
           s::kPlainTextDocuments),
    Switch(P::kOperation, "45.导入Word文档时不建立全文搜索索引", s::kNoIndexForWordImport),
    Switch(P::kOperation, "46.导入的网页取文件名为目录名(默认取网页的title为目录名)",
           s::kPageImportNameFromFile),
    Text(P::kOperation, "47.悬浮窗图片", s::kFloatingPicture),
    Text(P::kOperation, "48.默认打开、保存路径", s::kDefaultFolder),
    Switch(P::kOperation, "49.新建目录为空白(默认为当前文本内容)", s::kNewEntryBlank),
    Switch(P::kOperation, "50.启动时视频默认在主窗体播放", s::kVideoInMainWindow),
    Switch(P::kOperation, "51.允许保存覆盖已存在的mzs格式文件", s::kAllowOverwriteBook),
    Switch(P::kOperation, "52.word、excel文档不显示工具栏", s::kOfficeNoToolbar),
    Switch(P::kOperation, "53.导入文本文档取第一行为标题(默认取文件名为标题)",
           s::kTextImportFirstLineTitle),
    Inverted(P::kOperation,
             "54.悬浮窗中的新建目录粘贴为网页格式(网页格式可以粘贴图片，默认为文本格式)",
             s::kFloatingPasteAsPage),
    Switch(P::kOperation, "56.未阅读的目录自动收起", s::kCollapseUnread),
    Switch(P::kOperation, "58.浏览模式时word仍可编辑", s::kWordEditableInBrowse),
    Switch(P::kOperation, "60.生成目录链接加编号", s::kNumberedEntryLinks),
    Switch(P::kOperation, "61.生成目录链接不同级加空格", s::kSpacedEntryLinks),
    Byte(P::kOperation, "62.分钟自动进行保存(1~60, 0 不自动保存)", s::kAutoSaveMinutes, 0, 60),
    // "图片及皮肤"
    Switch(P::kPictures, "83.宽度自动拉伸", s::kBannerStretch),
    Byte(P::kPictures, "83.SWF高度", s::kFlashBannerHeight, 0, 255),
    Number(P::kPictures, "83.SWF宽度", s::kFlashBannerWidth, 0, 4000),
    Switch(P::kPictures, "86.背景水印效果(背景固定)", s::kWatermarkBackground),
    Switch(P::kPictures, "87.图标栏背景色彩过度", s::kToolbarGradient),
    Byte(P::kPictures, "87.起点色 R", s::kGradientStart, 0, 255),
    Byte(P::kPictures, "87.起点色 G", s::kGradientStart + 1, 0, 255),
    Byte(P::kPictures, "87.起点色 B", s::kGradientStart + 2, 0, 255),
    Byte(P::kPictures, "87.终点色 R", s::kGradientEnd, 0, 255),
    Byte(P::kPictures, "87.终点色 G", s::kGradientEnd + 1, 0, 255),
    Byte(P::kPictures, "87.终点色 B", s::kGradientEnd + 2, 0, 255),
    Byte(P::kPictures, "87.渐变(1 渐变1, 2 渐变2)", s::kGradientKind, 0, 2),
    // "翻页设置"
    Number(P::kPageFlip, "100.翻页图片宽度(说明：图片宽度设置-1为全屏显示)", s::kPageFlipWidth, -6,
           4000),
    Number(P::kPageFlip, "101.翻页图片高度", s::kPageFlipHeight, 0, 4000),
    Switch(P::kPageFlip, "102.翻页图片不进行缩放", s::kPageFlipNoScaling),
    Number(P::kPageFlip, "103.自动翻页初始间隔时间(秒, 0 秒为不进行自动翻页；最大为120，最小值为2)",
           s::kPageTurnInterval, 0, 120),
    Switch(P::kPageFlip, "104.不显示窗体边框", s::kNoWindowBorder),
    Switch(P::kPageFlip, "105、不显示翻页跳转框", s::kHidePageJump),
    Byte(P::kPageFlip, "110.文本上边距", s::kTextTopMargin, 0, 255),
    Byte(P::kPageFlip, "111.文本下边距", s::kTextBottomMargin, 0, 255),
    Byte(P::kPageFlip, "112.文本左边距", s::kTextLeftMargin, 0, 255),
    Byte(P::kPageFlip, "113.文本右边距", s::kTextRightMargin, 0, 255),
    Byte(P::kPageFlip, "114.右页调整量", s::kRightPageAdjust, 0, 255),
    Byte(P::kPageFlip, "114.左页调整量", s::kLeftPageAdjust, 0, 255),
    Byte(P::kPageFlip, "115、显示目录名的下边距", s::kEntryNameBottomMargin, 0, 255),
    Switch(P::kPageFlip, "130.文本背景图片缩放适应界面", s::kScaleTextBackground),
};

// Indexed by list entry. The array size is kTransitionListSize, and the last entry is the random
// choice.
constexpr std::string_view kTransitionCaptions[kTransitionListSize] = {
    "0-四周方形往中间", "1-中间方形往四周", "2-上下往中间",      "3-中间往上下",  "4-左右往中间",
    "5-中间往左右",     "6-从左往右",       "7-从右往左",        "8-从上往下",    "9-从下往上",
    "10－方格显示",     "11-模糊到清晰",    "12-左上往右下",     "13-右下往左上", "14-百叶窗横向",
    "15-百叶窗纵向",    "16-圆形往中间",    "17-中间圆形往四周", "18-旋转显示",   "19-随机线条",
    "20-线条方式渐显",  "随机效果",
};

// Indexed by the stored start-up skin number, 0 to 5. The custom skin has no entry here.
constexpr std::string_view kSkinNames[] = {"无皮肤",   "木质皮肤", "苹果皮肤",
                                           "金属皮肤", "淡蓝皮肤", "MM皮肤"};

}  // namespace

// A value outside the enumerators falls past the switch and gets an empty caption.
std::string_view SettingPageCaption(SettingPage page) {
  switch (page) {
    case P::kInterface1:
      return "软件界面1";
    case P::kInterface2:
      return "软件界面2";
    case P::kOperation:
      return "软件操作";
    case P::kIcons:
      return "图标设置";
    case P::kTransitions:
      return "网页效果";
    case P::kWebTemplate:
      return "网页模板";
    case P::kWebSite:
      return "目录式网站";
    case P::kPictures:
      return "图片及皮肤";
    case P::kPageFlip:
      return "翻页设置";
  }
  return {};
}

std::span<const SettingField> SoftwareSettingFields() {
  return kFields;
}

// An out-of-range entry gives an empty caption instead of indexing past the array.
std::string_view TransitionCaption(int list_entry) {
  return list_entry >= 0 && list_entry < kTransitionListSize ? kTransitionCaptions[list_entry]
                                                             : std::string_view();
}

// Entries 0 to 10 store unchanged, and entries 11 to 20 store one higher. For example, entry 10
// gives 10, entry 11 gives 12 and entry 20 gives 21. Entry 21 (random), and any entry outside the
// list, store kRandomTransition.
int StoredTransition(int list_entry) {
  if (list_entry < 0 || list_entry >= kTransitionListSize - 1) {
    return kRandomTransition;
  }
  return list_entry <= 10 ? list_entry : list_entry + 1;
}

// This reverses StoredTransition: 12 to 21 map back to 11 to 20. The stored value 11,
// kRandomTransition and any other value all show as the last, random entry.
int TransitionListEntry(int stored) {
  if (stored >= 0 && stored <= 10) {
    return stored;
  }
  if (stored >= 12 && stored <= 21) {
    return stored - 1;
  }
  return kTransitionListSize - 1;
}

// A nonzero stored margin is shown as it is. A stored 0 shows 20 for the left, top and entry-name
// margins, 10 for the right margin, and 0 for every other offset, such as the bottom margin and
// the page adjustments.
int ShownMargin(size_t offset, int stored) {
  if (stored != 0) {
    return stored;
  }
  switch (offset) {
    case s::kTextLeftMargin:
    case s::kTextTopMargin:
    case s::kEntryNameBottomMargin:
      return 20;
    case s::kTextRightMargin:
      return 10;
    default:
      return 0;
  }
}

std::span<const std::string_view> SkinNames() {
  return kSkinNames;
}

}  // namespace mz
