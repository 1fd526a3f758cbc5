// EntryPropertyEditor: the properties panel's pages applied to the open book.
//
// The panel loads the current entry's values when it opens (Open); each page's OK
// applies that page to the current entry, or to every marked entry of a
// multi-selection, and marks the book changed. Nothing is applied in a read-only or
// browse-mode book (kReadOnlyCommandMessage). The summary box stores the current
// entry's summary. Texts are GBK.
//
// A failure the editor has told the user is marked shown(); the two it returns untold
// are refusals (IsRefused()): a read-only book, and no current entry to work on
// (kCreateEntryFirstMessage). The caller tells what is not shown().
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/messages.h"
#include "app/settings_record.h"
#include "app/workbench.h"
#include "base/random.h"
#include "base/status.h"
#include "catalogue/entry_properties.h"

namespace mz {

// The rest of "其它设置".
struct OtherSettings {
  bool internal_files_link = false;  // "33.选中目录内部文件有进行链接(设置后本目录加密功能减弱)"
  DisplayOptions display;             // options 30, 31, 34/35, 38/39
  bool hidden = false;                // option 32
  bool hidden_in_new_window = false;  // "在新窗口中打开" with option 32
  std::string runnable_file;          // "60.链接外部文件"
  std::string outside_file;           // "61.目录文件路径"
  std::string web_address;            // "62.直接链接网址"
};

// Every page as the panel shows it for one entry.
struct EntryProperties {
  IconSettings icons;
  PermissionSettings permissions;
  MusicSettings music;
  PageFlipSettings page_flip;
  PdfSettings pdf;
  OtherSettings other;
  EntryInfo info;
};

class EntryPropertyEditor {
 public:
  explicit EntryPropertyEditor(Workbench& workbench, RandomSource& random = SystemRandom());

  // The current entry's values; with an empty catalogue "请先新建目录!" is shown and
  // returned.
  Result<EntryProperties> Open();

  // The page OKs. The icon and permission pages also write the display options of
  // "其它设置" as the panel holds them. selected_icon_same is the setting that gives
  // selected nodes their normal image (then the selected icon byte is not written).
  Status ApplyIcons(const IconSettings& icons, const DisplayOptions& display,
                    bool selected_icon_same);
  Status ApplyPermissions(const PermissionSettings& permissions, const DisplayOptions& display);
  // The current entry's music; returns whether the stored music should start playing.
  Result<bool> ApplyMusic(const MusicSettings& music);
  Status ApplyPageFlip(const PageFlipSettings& page_flip);
  Status ApplyPdf(const PdfSettings& pdf);
  // Options 33, 60, 61, 62 and 32 for the current entry (61 and 62 ask first when the
  // entry holds a document; answered No, that option changes nothing), the display
  // options for every target.
  Status ApplyOther(const OtherSettings& other);

  // The summary box's OK (call it only when the text was changed): stores or removes
  // the current entry's summary.
  Status StoreSummary(std::string_view gbk_text);
  // The current entry's summary text (GBK); empty when it has none.
  Result<std::string> Summary() const;

 private:
  Status Editable() const;
  std::vector<NodeHandle> Targets() const;
  // Applies a page to the targets: `apply` is called with the catalogue and them.
  template <typename Apply>
  Status ApplyToTargets(Apply apply);
  // Shows a failure of storing data as the user should see it, and returns it.
  Status Report(const Status& failure);
  // Options 61 and 62 on a copy of the current entry's record.
  Status ApplyLinkOptions(const OtherSettings& other, EntryRecord& record);

  Workbench& workbench_;
  RandomSource& random_;
};

// "设为默认" beside an icon number: stores it as the software default for new entries
// (the display icon, or with `selected` the selected icon) and saves the settings file
// at once.
Status SaveDefaultIcon(const std::filesystem::path& settings_file, SettingsRecord& settings,
                       bool selected, int choice);

}  // namespace mz
