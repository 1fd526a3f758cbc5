// The main window and the program-wide settings record: applying what it holds, and the
// start-up save.
#include <QApplication>
#include <QPalette>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

#include "main_window.h"
#include "qt_text.h"

namespace mz::gui {
namespace {

constexpr std::string_view kSoftwareName = "mzbook";
constexpr int kPlainToolbarHeight = 35;
constexpr int kCaptionedToolbarHeight = 55;

QColor ToQColor(RgbColour colour) { return QColor(colour.red, colour.green, colour.blue); }

void SetBase(QWidget* widget, const std::optional<RgbColour>& colour) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Base,
                   colour ? ToQColor(*colour) : QApplication::palette(widget).color(QPalette::Base));
  widget->setPalette(palette);
}

}  // namespace

void MainWindow::ApplySettings() {
  window_settings_ = WindowSettingsFromRecord(settings_record(), kSoftwareName);
  const WindowSettings& look = window_settings_;

  qt_dialogs_.set_default_folder(std::filesystem::path(look.default_folder));
  workbench_->set_allow_overwrite(look.allow_overwrite);

  const Qt::ToolButtonStyle style =
      look.toolbar_captions ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly;
  toolbar_->setToolButtonStyle(style);
  toolbar_->setFixedHeight(look.toolbar_captions ? kCaptionedToolbarHeight : kPlainToolbarHeight);
  for (QToolButton* button : toolbar_->findChildren<QToolButton*>()) {
    button->setToolButtonStyle(style);
    button->setToolTip(button->defaultAction() != nullptr ? button->defaultAction()->iconText()
                                                          : QString());
  }

  if (auto* tabs = findChild<QTabWidget*>(QStringLiteral("catalogue-tabs"))) {
    for (int tab = 0; tab < tabs->count() && tab < static_cast<int>(look.hidden_tabs.size());
         ++tab) {
      tabs->setTabVisible(tab, !look.hidden_tabs[tab]);
    }
  }
  location_->setVisible(!look.hide_position_bar);
  entry_number_->setVisible(!look.hide_position_bar);

  SetBase(tree_, look.catalogue_background);
  SetBase(rich_text_page()->editor(), look.document_background);
  QFont font = QApplication::font(tree_);
  if (!look.catalogue_font.family.empty()) {
    font.setFamily(ToQString(look.catalogue_font.family));
  }
  if (look.catalogue_font.point_size > 0) {
    font.setPointSize(look.catalogue_font.point_size);
  }
  tree_->setFont(font);
  QPalette text = tree_->palette();
  text.setColor(QPalette::Text, look.catalogue_font.colour
                                    ? ToQColor(*look.catalogue_font.colour)
                                    : QApplication::palette(tree_).color(QPalette::Text));
  tree_->setPalette(text);

  if (auto_save_ == nullptr) {
    auto_save_ = new QTimer(this);
    connect(auto_save_, &QTimer::timeout, this, [this] { AutoSave(); });
  }
  if (look.auto_save_minutes > 0) {
    auto_save_->start(look.auto_save_minutes * 60 * 1000);
  } else {
    auto_save_->stop();
  }
  UpdateTitle();
}

bool MainWindow::SaveSettingsAtStart() {
  if (workbench_->opening_mode() != OpeningMode::kNormal) {
    return false;
  }
  Result<bool> saved =
      SaveSettingsAtStartup(setup_.settings.RecordFile(), setup_.program_settings);
  return saved.ok() && *saved;  // a record that could not be written is written next time
}

// The automatic save only saves a book that has a file and changes, and never stores an
// edit the user is in the middle of: that waits for the user's own step.
void MainWindow::AutoSave() {
  if (workbench_->read_only() || !workbench_->changed() || workbench_->book_path().empty() ||
      DocumentPending() || !isEnabled()) {
    return;
  }
  SaveCommand();
}

}  // namespace mz::gui
