/*
 * Keeps one row per mode-dependent command, with its state in each of the three opening modes, and
 * answers lookups by a linear search of that constant table. CommandStateIn gives one command's
 * state. AllModeCommands lists the commands in table order, so a caller can loop over them and ask
 * for each. MessageBoxCaption adds the version unless the mode is browse.
 */
#include "app/mode_commands.h"

#include <array>

#include "app/messages.h"
#include "app/settings_record.h"

namespace mz {
namespace {

// These constants are the table's cells; kHidden keeps the command enabled, while kHiddenDisabled
// clears both flags.
constexpr CommandState kShown{true, true};
constexpr CommandState kHidden{false, true};
constexpr CommandState kHiddenDisabled{false, false};
constexpr CommandState kDisabled{true, false};

struct ModeRow {
  ModeCommand command;
  // The column is the opening mode's value minus one, so this order must follow the mode values.
  std::array<CommandState, 3> states;  // normal, read-only, browse
};

// What each opening mode changes; a command not hidden or disabled here is shown.
constexpr ModeRow kModeTable[] = {
    {ModeCommand::kCatalogueEditing, {kShown, kDisabled, kDisabled}},
    {ModeCommand::kFormattingToolbar, {kShown, kHiddenDisabled, kHiddenDisabled}},
    {ModeCommand::kWebEditingToolbar, {kShown, kHidden, kHidden}},
    {ModeCommand::kToolbarNew, {kShown, kHiddenDisabled, kHiddenDisabled}},
    {ModeCommand::kToolbarOpen, {kShown, kHiddenDisabled, kHiddenDisabled}},
    {ModeCommand::kToolbarSave, {kShown, kHiddenDisabled, kHiddenDisabled}},
    {ModeCommand::kToolbarSaveAs, {kShown, kHiddenDisabled, kHiddenDisabled}},
    {ModeCommand::kToolbarBack, {kShown, kShown, kShown}},
    {ModeCommand::kToolbarForward, {kShown, kShown, kShown}},
    {ModeCommand::kToolbarTextButtons, {kShown, kHidden, kHidden}},
    {ModeCommand::kToolbarHelp, {kShown, kShown, kHidden}},
    {ModeCommand::kToolbarAbout, {kShown, kHidden, kHidden}},
    {ModeCommand::kFileMenu, {kShown, kShown, kHiddenDisabled}},
    {ModeCommand::kFileSave, {kShown, kHiddenDisabled, kHiddenDisabled}},
    {ModeCommand::kFileSaveAs, {kShown, kHiddenDisabled, kHiddenDisabled}},
    {ModeCommand::kFileMergeImport, {kShown, kHiddenDisabled, kHiddenDisabled}},
    {ModeCommand::kFileTextExport, {kShown, kHiddenDisabled, kHiddenDisabled}},
    {ModeCommand::kFileBatchImport, {kShown, kHiddenDisabled, kHiddenDisabled}},
    {ModeCommand::kFileWebSiteExport, {kShown, kHiddenDisabled, kHiddenDisabled}},
    {ModeCommand::kFileAnnotation, {kShown, kHiddenDisabled, kHiddenDisabled}},
    {ModeCommand::kMakeExecutableMenu, {kShown, kHidden, kHidden}},
    {ModeCommand::kMakeHelpFileMenu, {kShown, kHidden, kHidden}},
    {ModeCommand::kPasswordMenu, {kShown, kHidden, kHidden}},
    {ModeCommand::kSettingsMenu, {kShown, kHidden, kHidden}},
    {ModeCommand::kPageFlipPreviewMenu, {kShown, kHidden, kHidden}},
    {ModeCommand::kHelpMenu, {kShown, kShown, kHiddenDisabled}},
    {ModeCommand::kInformationMenu, {kShown, kShown, kHiddenDisabled}},
    {ModeCommand::kAssistantMenu, {kShown, kShown, kHiddenDisabled}},
    {ModeCommand::kPrintMenu, {kShown, kShown, kHiddenDisabled}},
    {ModeCommand::kCatalogueContextMenu, {kShown, kDisabled, kDisabled}},
    {ModeCommand::kAutoSaveWithExternalProgram, {kShown, kHidden, kHidden}},
    {ModeCommand::kShowFloatingWindow, {kShown, kShown, kHidden}},
};

}  // namespace

CommandState CommandStateIn(OpeningMode mode, ModeCommand command) {
  // A mode value of 1 selects column 0. A value of 0 wraps to the largest size_t and, like any
  // value above 3, fails the bounds test, so the command falls back to kShown.
  const size_t column = static_cast<size_t>(mode) - 1;
  // The first row naming the command wins.
  for (const ModeRow& row : kModeTable) {
    if (row.command == command && column < row.states.size()) {
      return row.states[column];
    }
  }
  // A command absent from the table is shown and enabled in every mode.
  return kShown;
}

const std::vector<ModeCommand>& AllModeCommands() {
  // The list is built from the table rows on the first call and then shared; a function-local
  // static runs its initializer once, even when first calls overlap.
  static const std::vector<ModeCommand> commands = [] {
    std::vector<ModeCommand> all;
    for (const ModeRow& row : kModeTable) {
      all.push_back(row.command);
    }
    return all;
  }();
  return commands;
}

std::string MessageBoxCaption(OpeningMode mode) {
  // The trailing space stays in browse mode, where nothing follows it.
  const std::string caption = std::string(kNoticeCaption) + " ";
  return mode == OpeningMode::kBrowse ? caption : caption + std::string(kProgramVersion);
}

}  // namespace mz
