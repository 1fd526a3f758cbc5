// The interface language in the main window: the table's texts put on the menus, the
// toolbar, the tabs and the catalogue menu.
#include <QMenu>
#include <QTabWidget>
#include <QToolBar>

#include "main_window.h"
#include "qt_text.h"

namespace mz::gui {
namespace {

// The toolbar caption slot of each command that has a toolbar button.
struct ToolbarSlot {
  Command command;
  int slot;
};
// Slot numbers are the language table's toolbar caption numbers. They also form hint keys, e.g.
// kFind gives caption 16 and hint key "SpeedButton16". The numbers are not contiguous.
constexpr ToolbarSlot kToolbarSlots[] = {
    {Command::kHideCatalogue, 1},  {Command::kNewBook, 2},    {Command::kOpenBook, 3},
    {Command::kSaveBook, 4},       {Command::kSaveBookAs, 5}, {Command::kBack, 7},
    {Command::kForward, 8},        {Command::kFind, 16},      {Command::kHelp, 17},
    {Command::kPreviousEntry, 46}, {Command::kNextEntry, 47}, {Command::kFirstEntry, 60},
    {Command::kPrint, 65},         {Command::kAbout, 78},
};

}  // namespace

// This is a linear search over the table. A command with no toolbar button gives nullopt.
std::optional<int> ToolbarButtonNumber(Command command) {
  for (const ToolbarSlot& slot : kToolbarSlots) {
    if (slot.command == command) {
      return slot.slot;
    }
  }
  return std::nullopt;
}

namespace {

// Catalogue menu items the language file names.
struct MenuKey {
  Command command;
  const char* key;
};
constexpr MenuKey kCatalogueMenuKeys[] = {
    {Command::kExpandAll, "O1"},
    {Command::kCollapseAll, "C4"},
};

constexpr const char* kMainMenus[] = {"File",     "Document", "Password",   "Print",
                                      "Settings", "Help",     "Information"};

}  // namespace

bool MainWindow::LoadLanguage(const std::filesystem::path& file) {
  // An empty path or a failed load leaves every current caption as it was and returns false.
  if (file.empty() || !language_.Load(file)) {
    return false;
  }
  ApplyLanguage();
  return true;
}

void MainWindow::ApplyLanguage() {
  // Each text below replaces a caption only when the table has it; missing keys keep the old
  // wording.
  workbench_->access().set_prompt_words(language_.password_words());
  for (const char* key : kMainMenus) {
    // Menus are found by object name, e.g. "menu:File". A menu that is not found is skipped.
    QMenu* menu = findChild<QMenu*>(QStringLiteral("menu:") + QLatin1String(key));
    if (auto text = language_.ControlText("MainMenu", key); text && menu != nullptr) {
      menu->setTitle(ToQString(*text));
    }
  }
  for (const ToolbarSlot& each : kToolbarSlots) {
    QAction* shared = command(each.command);
    if (auto caption = language_.ToolbarCaption(each.slot)) {
      shared->setIconText(ToQString(*caption));
    }
    const std::string key = "SpeedButton" + std::to_string(each.slot);
    if (auto hint = language_.ControlText("SButtonHint", key)) {
      shared->setToolTip(ToQString(*hint));
    }
  }
  for (QToolButton* button : toolbar_->findChildren<QToolButton*>()) {
    // Captions have just changed length, so every toolbar button is resized to fit.
    FitToolbarButton(button);
  }
  for (const MenuKey& each : kCatalogueMenuKeys) {
    if (auto text = language_.ControlText("POPMENU1", each.key)) {
      command(each.command)->setText(ToQString(*text));
    }
  }
  if (auto* tabs = findChild<QTabWidget*>(QStringLiteral("catalogue-tabs"))) {
    // Stops at whichever is fewer, the tabs present or the table's tab captions.
    for (int tab = 0; tab < tabs->count() && tab < LanguageTable::kTabs; ++tab) {
      tabs->setTabText(tab, ToQString(language_.tab_captions()[static_cast<size_t>(tab)]));
    }
  }
}

}  // namespace mz::gui
