// The main window and the program-wide settings record: applying what it holds, and the
// start-up save.
#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QPixmap>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

#include "app/appearance_files.h"
#include "app/book_settings_snapshot.h"
#include "app/settings_record.h"
#include "app/search_settings.h"
#include "app/software_settings.h"
#include "main_window.h"
#include "qt_text.h"
#include "software_settings_dialog.h"
#include "summary_box.h"
#include "toolbar_gradient.h"

namespace mz::gui {
namespace {

constexpr int kPlainToolbarHeight = 35;
constexpr int kCaptionedToolbarHeight = 55;

QColor ToQColor(RgbColour colour) {
  return QColor(colour.red, colour.green, colour.blue);
}

void SetBase(QWidget* widget, const std::optional<RgbColour>& colour) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Base, colour ? ToQColor(*colour)
                                          : QApplication::palette(widget).color(QPalette::Base));
  widget->setPalette(palette);
}

// The signature overlay: the text and picture of the resource folder's "qmset" section
// over the document area, with its opacity, not taking any click. A relative picture
// name is looked up in the resource folder (a browse-mode book's picture travels there).
void ShowSignature(QWidget* window, const SettingsFolder& resources) {
  auto* overlay = window->findChild<QLabel*>(QStringLiteral("signature-overlay"));
  const SignatureOverlay signature = ReadSignatureOverlay(resources);
  if (!signature.defined()) {
    if (overlay != nullptr) {
      overlay->hide();
    }
    return;
  }
  if (overlay == nullptr) {
    overlay = new QLabel(window);
    overlay->setObjectName(QStringLiteral("signature-overlay"));
    overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    overlay->setGraphicsEffect(new QGraphicsOpacityEffect(overlay));
  }
  std::filesystem::path picture(signature.picture);
  if (!picture.empty() && picture.is_relative()) {
    picture = resources.PictureFolder() / picture;
  }
  const QPixmap pixmap(PathText(picture));
  if (!signature.picture.empty() && !pixmap.isNull()) {
    overlay->setPixmap(pixmap);
  } else {
    overlay->setText(ToQString(signature.text));
    QFont font(ToQString(signature.font_name), signature.font_size);
    font.setBold(signature.font_style.find("fsbold") != std::string::npos);
    font.setItalic(signature.font_style.find("fsItalic") != std::string::npos);
    overlay->setFont(font);
    const RgbColour colour = ColourFromRecordValue(signature.font_colour);
    overlay->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                               .arg(QColor(colour.red, colour.green, colour.blue).name()));
  }
  static_cast<QGraphicsOpacityEffect*>(overlay->graphicsEffect())
      ->setOpacity(signature.white_transparent ? 1.0 : signature.opacity / 255.0);
  overlay->adjustSize();
  const QSize size(signature.width > 0 ? signature.width : overlay->width(),
                   signature.height > 0 ? signature.height : overlay->height());
  const QPoint place(signature.left > 0 ? signature.left : window->width() - size.width() - 24,
                     signature.top > 0 ? signature.top : window->height() - size.height() - 40);
  overlay->setGeometry(QRect(place, size));
  overlay->show();
  overlay->raise();
}

QString ColourName(RgbColour colour) {
  return ToQColor(colour).name();
}

void SetRole(QWidget* widget, QPalette::ColorRole role, const std::optional<RgbColour>& colour) {
  QPalette palette = widget->palette();
  palette.setColor(role, colour ? ToQColor(*colour) : QApplication::palette(widget).color(role));
  widget->setPalette(palette);
}

// The menu bar's and its menus' colours; an empty sheet leaves the desktop's.
QString MenuSheet(const std::optional<MenuColours>& colours) {
  if (!colours) {
    return {};
  }
  const QString selected_background = colours->selected_background
                                          ? ColourName(*colours->selected_background)
                                          : QStringLiteral("palette(highlight)");
  return QStringLiteral(
             "QMenuBar, QMenu { background: %1; color: %2; }"
             " QMenuBar::item { background: transparent; }"
             " QMenuBar::item:selected, QMenu::item:selected { background: %3; color: %4; }")
      .arg(ColourName(colours->background), ColourName(colours->text), selected_background,
           ColourName(colours->selected_text));
}

}  // namespace

const SettingsRecord& MainWindow::ShownSettings() {
  // In read-only and browse mode the author's copy stands in for the reader's settings
  // where the book holds one.
  shown_settings_ = workbench_->read_only()
                        ? AuthorsLook(settings_record(), workbench_->blocks().settings)
                        : settings_record();
  return shown_settings_;
}

void MainWindow::ApplySettings() {
  const SettingsRecord& shown = ShownSettings();
  window_settings_ = WindowSettingsFromRecord(shown, kSoftwareName);
  const WindowSettings& look = window_settings_;

  qt_dialogs_.set_default_folder(std::filesystem::path(look.default_folder));
  workbench_->set_allow_overwrite(look.allow_overwrite);
  workbench_->set_backup_before_save(settings_record().Switch(settings::kBackupOnSave),
                                     setup_.settings.Remembered(RememberedPath::kBackupFolder));
  // Every save copies these into the book settings, so that a published book looks as
  // this window looks now.
  workbench_->set_software_settings(&settings_record());
  workbench_->set_window_layout_source([this] {
    const QRect frame = normalGeometry();
    return WindowLayoutSnapshot{
        .left = frame.x(),
        .top = frame.y(),
        .width = frame.width(),
        .height = frame.height(),
        .maximised = isMaximized(),
        .catalogue_panel_width = tree_->width(),
        .attachment_panel_height = attachments_ != nullptr ? attachments_->height() : 0,
        .banner_height = banner_ != nullptr && banner_bar_->isVisible() ? banner_->height() : 0,
        .summary_box_height = summary_ != nullptr ? summary_->height() : 0};
  });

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

  pane_->SetTransitions(setup_.page_transitions ? shown.Byte(settings::kTransitionTarget) : 0,
                        shown.Integer(settings::kTransitionEffect));
  pane_->SetInstallConfirmation(!shown.Switch(settings::kNoReaderInstallPrompt));
  SetRole(this, QPalette::Window, look.window_colour);
  SetRole(toolbar_, QPalette::Button, look.button_colour);
  menuBar()->setStyleSheet(MenuSheet(look.menu_colours));

  const SearchSettings search = SearchSettingsFromRecord(shown);
  search_->ApplySettings(search);
  pane_->SetKeywordMarking(ToQColor(search.hit_background), ToQColor(search.hit_text),
                           search.plus_splits);
  catalogue_filter_->setVisible(workbench_->opening_mode() == OpeningMode::kBrowse &&
                                search.browse_filter_box);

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

void MainWindow::BuildSettingsMenu() {
  // The settings menu (built with the other menus) holds the book's and the program's.
  QMenu* menu = findChild<QMenu*>(QStringLiteral("menu:Settings"));
  menu->addAction(QStringLiteral("软件设置(&S)"), this, [this] { ShowSoftwareSettings(); });
  // The reader's skins: shown for a browse-mode book only (ApplyAppearanceFiles).
  QMenu* skins = menuBar()->addMenu(QStringLiteral("皮肤设置(&K)"));
  skins->setObjectName(QStringLiteral("menu:Skins"));
  const std::span<const std::string_view> names = SkinNames();
  for (int skin = 1; skin < static_cast<int>(names.size()); ++skin) {
    skins->addAction(ToQString(names[static_cast<size_t>(skin)]), this, [this, skin] {
      if (workbench_->read_only() && workbench_->opening_mode() == OpeningMode::kBrowse) {
        workbench_->blocks().header.set_skin(static_cast<uint8_t>(skin));
        ApplySkin(skin);
      }
    });
  }
}

void MainWindow::ShowSoftwareSettings() {
  if (workbench_->read_only()) {
    return;
  }
  SoftwareSettingsDialog dialog(this, settings_record(), setup_.settings, prompts_, dialogs_);
  dialog.exec();
  // OK and an import change the record, a restore or an import the pictures; after
  // Cancel applying again changes nothing.
  ApplySettings();
  ApplyPictures();
}

SettingsFolder MainWindow::PictureFolder() const {
  return workbench_->resource_folder().empty()
             ? setup_.settings
             : SettingsFolder(workbench_->resource_folder().parent_path());
}

void MainWindow::ApplyPictures() {
  const SettingsFolder resources = PictureFolder();
  const auto sheet = [&](PictureSlot slot, const char* selector) {
    const std::optional<std::filesystem::path> picture = FindPicture(resources, slot);
    return picture && picture->extension() != ".swf"
               ? QStringLiteral("%1 { background-image: url(\"%2\"); }")
                     .arg(QLatin1String(selector), PathText(*picture))
               : QString();
  };
  tree_->viewport()->setStyleSheet(sheet(kCatalogueBackgroundPicture, "QWidget"));
  // The toolbar's background: its picture when there is one, else the gradient.
  const QString toolbar_picture = sheet(kToolbarBackgroundPicture, "QToolBar");
  toolbar_->setStyleSheet(toolbar_picture);
  auto* gradient = toolbar_->findChild<ToolbarGradientPainter*>();
  if (gradient == nullptr) {
    gradient = new ToolbarGradientPainter(toolbar_);
  }
  gradient->Set(toolbar_picture.isEmpty() ? window_settings_.toolbar_gradient : std::nullopt);
  centralWidget()->setStyleSheet(sheet(kWindowBackgroundPicture, "#central"));
  ShowSignature(this, resources);
  ApplyAppearanceFiles(resources);
}

bool MainWindow::SaveSettingsAtStart() {
  if (workbench_->opening_mode() != OpeningMode::kNormal) {
    return false;
  }
  Result<bool> saved = SaveSettingsAtStartup(setup_.settings.RecordFile(), setup_.program_settings);
  return saved.ok() && *saved;  // a record that could not be written is written next time
}

// The timer's turn: a save waits while the book is owned (a modal dialog, a search or
// another long task) and runs once when the book is free again.
void MainWindow::AutoSave() {
  if (auto_save_turn_.TimerFired(BookFreeForAutoSave())) {
    SaveAutomatically();
    return;
  }
  if (auto_save_retry_ == nullptr) {
    auto_save_retry_ = new QTimer(this);
    auto_save_retry_->setInterval(1000);
    connect(auto_save_retry_, &QTimer::timeout, this, [this] {
      if (auto_save_turn_.Check(BookFreeForAutoSave())) {
        auto_save_retry_->stop();
        SaveAutomatically();
      }
    });
  }
  auto_save_retry_->start();
}

bool MainWindow::BookFreeForAutoSave() const {
  return !workbench_->holds().held() && QApplication::activeModalWidget() == nullptr &&
         isEnabled() && centralWidget()->isEnabled();
}

// The automatic save only saves a book that has a file and changes, and never stores an
// edit the user is in the middle of: that waits for the user's own step.
void MainWindow::SaveAutomatically() {
  if (workbench_->read_only() || !workbench_->changed() || workbench_->book_path().empty() ||
      DocumentPending()) {
    return;
  }
  SaveCommand();
}

}  // namespace mz::gui
