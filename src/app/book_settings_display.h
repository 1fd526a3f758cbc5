// What the window shows of a book's settings when the book opens (and after the book
// settings dialog's OK): the title and foot notice, the commands and toolbar buttons
// the settings hide, full screen, the catalogue hidden or expanded, the picture fit.
// The rules live here so that they need no window; the window applies the result on
// top of the opening-mode table (app/mode_commands.h).
#pragma once

#include <string>
#include <vector>

#include "storage/book_data.h"
#include "storage/book_header.h"
#include "storage/book_settings_record.h"

namespace mz {

// The window items a book's settings can hide.
enum class ReaderItem {
  kToolbar,
  kFileMenu,
  kMakeExecutable,
  kPasswordMenu,
  kSettingsMenu,
  kPrintMenu,
  kHelp,  // the help menu and the help button
  kInformationMenu,
  kAssistantMenu,
  kMergeImport,
  kTextExport,
  kRecentFiles,
  kNotesButton,
  kAnnotation,
  kOptionsButton,
  kPrintButton,
  kBackForwardButtons,
  kCatalogueButton,
  kHomeButton,
  kFindButton,
  kPageButtons,
  kAboutButton,
};

struct BookSettingsView {
  std::string title;   // UTF-8; empty: the window keeps its own title
  std::string notice;  // UTF-8; empty: no foot notice bar
  // Hidden in read-only and browse mode only: in normal mode the author keeps every
  // command, so that no setting can lock the author out of the book settings.
  std::vector<ReaderItem> hidden;
  bool full_screen = false;         // browse mode, not a page-flip book
  bool catalogue_hidden = false;    // the catalogue starts hidden
  bool catalogue_expanded = false;  // every catalogue entry starts expanded
  PictureFit picture_fit = PictureFit::kNormal;
};

BookSettingsView ViewOfBookSettings(const BookSettingsRecord& record, const BookHeader& header,
                                    OpeningMode mode);

// The window title the book's settings give (UTF-8); empty when the book has none. A
// big-file book says so unless the title already does.
std::string BookWindowTitle(const BookBlocks& blocks);

}  // namespace mz
