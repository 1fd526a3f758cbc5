/*
 * Turns the settings record and header into what the reader window shows: a UTF-8 title and
 * notice, the items to hide, and the start-up switches for full screen, the catalogue and picture
 * fit. It also builds the window caption, which marks books kept in big-file mode.
 */
#include "app/book_settings_display.h"

#include "base/gbk.h"

namespace mz {
namespace {

constexpr std::string_view kBigFileTitle = "大文件方式管理数据";

// Hidden-menu flags and the items they hide.
constexpr std::pair<HiddenMenu, ReaderItem> kMenuItems[] = {
    {HiddenMenu::kFile, ReaderItem::kFileMenu},
    {HiddenMenu::kMakeExecutable, ReaderItem::kMakeExecutable},
    {HiddenMenu::kPasswordChange, ReaderItem::kPasswordMenu},
    {HiddenMenu::kSettings, ReaderItem::kSettingsMenu},
    {HiddenMenu::kPrint, ReaderItem::kPrintMenu},
    {HiddenMenu::kHelp, ReaderItem::kHelp},
    {HiddenMenu::kSoftwareInformation, ReaderItem::kInformationMenu},
    {HiddenMenu::kAssistant, ReaderItem::kAssistantMenu},
    {HiddenMenu::kMergeImport, ReaderItem::kMergeImport},
    {HiddenMenu::kTextExport, ReaderItem::kTextExport},
    {HiddenMenu::kRecentFiles, ReaderItem::kRecentFiles},
    {HiddenMenu::kNotesButton, ReaderItem::kNotesButton},
    {HiddenMenu::kAnnotation, ReaderItem::kAnnotation},
};

// Icon switches and the buttons they hide.
constexpr std::pair<bool (BookSettingsRecord::*)() const, ReaderItem> kIconItems[] = {
    {&BookSettingsRecord::toolbar_hidden, ReaderItem::kToolbar},
    {&BookSettingsRecord::options_icon_hidden, ReaderItem::kOptionsButton},
    {&BookSettingsRecord::settings_option_hidden, ReaderItem::kOptionsButton},
    {&BookSettingsRecord::print_icon_hidden, ReaderItem::kPrintButton},
    {&BookSettingsRecord::back_forward_icons_hidden, ReaderItem::kBackForwardButtons},
    {&BookSettingsRecord::catalogue_icon_hidden, ReaderItem::kCatalogueButton},
    {&BookSettingsRecord::home_icon_hidden, ReaderItem::kHomeButton},
    {&BookSettingsRecord::find_icon_hidden, ReaderItem::kFindButton},
    {&BookSettingsRecord::page_icons_hidden, ReaderItem::kPageButtons},
    {&BookSettingsRecord::about_icon_hidden, ReaderItem::kAboutButton},
};

}  // namespace

BookSettingsView ViewOfBookSettings(const BookSettingsRecord& record, const BookHeader& header,
                                    OpeningMode mode) {
  BookSettingsView view;
  view.title = gbk::ToUtf8Lossy(record.window_title());
  view.notice = gbk::ToUtf8Lossy(record.foot_notice());
  // In normal mode nothing is hidden; only other opening modes apply the menu flags and icon
  // switches.
  if (mode != OpeningMode::kNormal) {
    for (const auto& [menu, item] : kMenuItems) {
      if (record.menu_hidden(menu)) {
        view.hidden.push_back(item);
      }
    }
    // Both options_icon_hidden and settings_option_hidden map to kOptionsButton, so that item can
    // appear twice in `hidden`.
    for (const auto& [hidden, item] : kIconItems) {
      if ((record.*hidden)()) {
        view.hidden.push_back(item);
      }
    }
  }
  // Full screen needs browse mode and the record's start-up flag, and is never used for a
  // page-flip book.
  view.full_screen =
      mode == OpeningMode::kBrowse && record.full_screen_at_start() && !header.page_flip_book();
  view.catalogue_hidden = record.catalogue_hidden_on_open();
  view.catalogue_expanded = record.catalogue_expanded_at_start();
  view.picture_fit = record.picture_fit();
  return view;
}

std::string BookWindowTitle(const BookBlocks& blocks) {
  // Bytes that are not valid GBK are converted lossily, not rejected.
  const std::string title = gbk::ToUtf8Lossy(blocks.settings.window_title());
  // The suffix is added only to a non-empty title of a big-file book that does not already contain
  // it. For example, "Notes" becomes "Notes--大文件方式管理数据", and an empty title stays empty.
  if (!title.empty() && blocks.header.big_file_mode() &&
      title.find(kBigFileTitle) == std::string::npos) {
    return title + "--" + std::string(kBigFileTitle);
  }
  return title;
}

}  // namespace mz
