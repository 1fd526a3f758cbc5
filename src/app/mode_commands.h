// The opening-mode command table: which commands and areas each opening mode (normal,
// read-only, browse) shows and enables. The window applies the whole table after a book
// opened or was unlocked for editing; the rules live here so that they need no window.
#pragma once

#include <string>
#include <vector>

#include "storage/book_settings_record.h"

namespace mz {

// The commands and areas whose visibility or availability depends on the opening mode.
enum class ModeCommand {
  kCatalogueEditing,
  kFormattingToolbar,  // also: the rich-text editor is editable
  kWebEditingToolbar,  // with the address bar
  kToolbarNew,
  kToolbarOpen,
  kToolbarSave,
  kToolbarSaveAs,
  kToolbarBack,
  kToolbarForward,
  kToolbarTextButtons,  // bold, italic, underline, three alignments, hyperlink, text/web switch
  kToolbarHelp,
  kToolbarAbout,
  kFileMenu,
  kFileSave,
  kFileSaveAs,
  kFileMergeImport,
  kFileTextExport,
  kFileBatchImport,
  kFileWebSiteExport,
  kFileAnnotation,
  kMakeExecutableMenu,
  kMakeHelpFileMenu,
  kPasswordMenu,
  kSettingsMenu,
  kPageFlipPreviewMenu,
  kHelpMenu,
  kInformationMenu,
  kAssistantMenu,
  kPrintMenu,
  kCatalogueContextMenu,
  kAutoSaveWithExternalProgram,  // hidden also means unchecked
  kShowFloatingWindow,
};

struct CommandState {
  bool visible = true;
  bool enabled = true;
  bool operator==(const CommandState&) const = default;
};

// How a command is offered in an opening mode; the window applies the whole table after
// a book opened.
CommandState CommandStateIn(OpeningMode mode, ModeCommand command);

// Every command of the table, for a window that applies it in one loop.
const std::vector<ModeCommand>& AllModeCommands();

// The caption of message boxes: the version is left out in browse mode.
std::string MessageBoxCaption(OpeningMode mode);

}  // namespace mz
