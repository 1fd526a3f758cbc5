// The opening-mode command table: what each mode shows and enables.
#include "app/mode_commands.h"

#include <gtest/gtest.h>

namespace mz {
namespace {

// The four constants are the four combinations of CommandState's two values; S, with both true, is
// what normal mode gives every command.
constexpr CommandState S{true, true};
constexpr CommandState H{false, true};
constexpr CommandState X{false, false};
constexpr CommandState D{true, false};

TEST(OpeningModeTest, CommandsPerMode) {
  // Each row names one command and the state expected in normal, read-only and browse mode, in
  // that order.
  struct Row {
    ModeCommand command;
    CommandState normal, read_only, browse;
  };
  const Row rows[] = {
      {ModeCommand::kCatalogueEditing, S, D, D},
      {ModeCommand::kFormattingToolbar, S, X, X},
      {ModeCommand::kToolbarNew, S, X, X},
      {ModeCommand::kToolbarSaveAs, S, X, X},
      {ModeCommand::kToolbarBack, S, S, S},
      {ModeCommand::kToolbarTextButtons, S, H, H},
      {ModeCommand::kToolbarHelp, S, S, H},
      {ModeCommand::kToolbarAbout, S, H, H},
      {ModeCommand::kFileMenu, S, S, X},
      {ModeCommand::kFileSave, S, X, X},
      {ModeCommand::kFileAnnotation, S, X, X},
      {ModeCommand::kSettingsMenu, S, H, H},
      {ModeCommand::kPrintMenu, S, S, X},
      {ModeCommand::kCatalogueContextMenu, S, D, D},
      {ModeCommand::kAutoSaveWithExternalProgram, S, H, H},
      {ModeCommand::kShowFloatingWindow, S, S, H},
  };
  for (const Row& row : rows) {
    // The command's numeric value is streamed with each failure, so the row that went wrong can be
    // told apart.
    const int n = static_cast<int>(row.command);
    EXPECT_EQ(CommandStateIn(OpeningMode::kNormal, row.command), row.normal) << n;
    EXPECT_EQ(CommandStateIn(OpeningMode::kReadOnly, row.command), row.read_only) << n;
    EXPECT_EQ(CommandStateIn(OpeningMode::kBrowse, row.command), row.browse) << n;
  }
  // Beyond the table, every command from AllModeCommands is checked in normal mode, so a command
  // left out of the rows still fails if normal mode does not give it S.
  for (ModeCommand command : AllModeCommands()) {
    EXPECT_EQ(CommandStateIn(OpeningMode::kNormal, command), S);  // normal mode offers all
  }
  // Read-only and browse mode are expected to give different message box captions.
  EXPECT_EQ(MessageBoxCaption(OpeningMode::kReadOnly), "提示 8.9.6");
  EXPECT_EQ(MessageBoxCaption(OpeningMode::kBrowse), "提示 ");
}

}  // namespace
}  // namespace mz
