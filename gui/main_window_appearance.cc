// The main window and the appearance files of the resource folder in use: the text
// document title, the banner above or beside the toolbar, the custom toolbar and
// catalogue icons, and the skin.
//
// Every picture here comes from a file a book may carry, so it is decoded by Qt's own
// readers only, and refused before decoding when its stated size is beyond what its
// place can show.
#include <QApplication>
#include <QBitmap>
#include <QImageReader>
#include <QLayout>
#include <QMenuBar>
#include <QToolBar>
#include <string>

#include "app/appearance_files.h"
#include "app/skins.h"
#include "main_window.h"
#include "node_icons.h"
#include "qt_text.h"

namespace mz::gui {
namespace {

namespace fs = std::filesystem;

constexpr QSize kLargestBanner(4096, 1024);
constexpr QSize kLargestIcon(64, 64);
constexpr int kCatalogueIconSize = 16;

// The picture at `file`, or a null picture when it cannot be read or states a size
// beyond `largest`.
QImage ReadPictureWithin(const fs::path& file, QSize largest) {
  QImageReader reader(PathText(file));
  const QSize size = reader.size();
  if (!size.isValid() || size.width() > largest.width() || size.height() > largest.height()) {
    return {};
  }
  return reader.read();
}

// A custom catalogue icon: the colour of its top-left pixel is transparent.
QIcon CatalogueIcon(const fs::path& file) {
  const QImage image = ReadPictureWithin(file, kLargestIcon);
  if (image.isNull()) {
    return {};
  }
  QPixmap pixmap = QPixmap::fromImage(image.scaled(kCatalogueIconSize, kCatalogueIconSize,
                                                   Qt::KeepAspectRatio, Qt::SmoothTransformation));
  const QColor corner = image.pixelColor(0, 0);
  pixmap.setMask(pixmap.createMaskFromColor(corner, Qt::MaskInColor));
  return QIcon(pixmap);
}

QColor ToQColor(RgbColour colour) {
  return QColor(colour.red, colour.green, colour.blue);
}

}  // namespace

void MainWindow::ApplyAppearanceFiles(const SettingsFolder& resources) {
  text_title_ = ReadTextTitleFormat(resources);
  ApplyBanner(resources);
  ApplyCustomIcons(resources);
  ApplySkin(StartSkin(settings_record().Byte(settings::kStartSkin), workbench_->blocks().header,
                      workbench_->read_only()));
  if (auto* skins = findChild<QMenu*>(QStringLiteral("menu:Skins"))) {
    skins->menuAction()->setVisible(workbench_->opening_mode() == OpeningMode::kBrowse);
  }
}

void MainWindow::FormatShownTitle(EntryDisplay& display, bool editable) const {
  if (!editable && text_title_ && display.viewer == Viewer::kRichText && display.text) {
    FormatTextTitle(*display.text, *text_title_);
  }
}

// The banner strip lives in a toolbar of its own: in the row above the main toolbar,
// or after it in the same row. A Flash banner cannot be played here and shows nothing.
void MainWindow::ApplyBanner(const SettingsFolder& resources) {
  if (banner_bar_ == nullptr) {
    banner_bar_ = new QToolBar(QStringLiteral("标头"), this);
    banner_bar_->setObjectName(QStringLiteral("banner-bar"));
    banner_bar_->setMovable(false);
    banner_bar_->setFloatable(false);
    banner_bar_->toggleViewAction()->setVisible(false);
    banner_bar_->layout()->setContentsMargins(0, 0, 0, 0);
    banner_bar_->layout()->setSpacing(0);
    banner_ = new BannerBar(banner_bar_);
    banner_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    banner_bar_->addWidget(banner_);
  }
  const std::optional<fs::path> file = FindPicture(resources, kBannerPicture);
  const QImage picture =
      file && file->extension() != ".swf" ? ReadPictureWithin(*file, kLargestBanner) : QImage();
  const LinkSettings links = ReadLinkSettings(resources);
  banner_->Set(QPixmap::fromImage(picture), shown_settings_.Switch(settings::kBannerStretch),
               window_settings_.toolbar_gradient, ToQString(links.banner_address));

  removeToolBar(banner_bar_);
  if (banner_above_) {
    removeToolBarBreak(toolbar_);
  }
  banner_above_ = links.banner_above_toolbar;
  if (picture.isNull()) {
    return;
  }
  if (banner_above_) {
    insertToolBar(toolbar_, banner_bar_);
    insertToolBarBreak(toolbar_);
  } else {
    addToolBar(Qt::TopToolBarArea, banner_bar_);
  }
  banner_bar_->show();
}

// Toolbar icons from "btpic/n.bmp" (n the button's number) and the ten catalogue
// icons from "11.bmp" to "20.bmp"; a missing or unreadable file keeps the default.
void MainWindow::ApplyCustomIcons(const SettingsFolder& resources) {
  static const char* const kDefaultIcon = "mz-default-icon";
  for (const auto& [which, place] : actions_) {
    const std::optional<int> number = ToolbarButtonNumber(which);
    if (!number) {
      continue;
    }
    if (!place->property(kDefaultIcon).isValid()) {
      place->setProperty(kDefaultIcon, QVariant::fromValue(place->icon()));
    }
    const QImage image = ReadPictureWithin(
        resources.ToolbarIconFolder() / (std::to_string(*number) + ".bmp"), kLargestIcon);
    place->setIcon(image.isNull() ? place->property(kDefaultIcon).value<QIcon>()
                                  : QIcon(QPixmap::fromImage(image)));
  }
  std::array<QIcon, kCustomNodeImages> images;
  for (int slot = 0; slot < kCustomNodeImages; ++slot) {
    images[static_cast<size_t>(slot)] =
        CatalogueIcon(resources.PictureFolder() / (std::to_string(slot + 11) + ".bmp"));
  }
  SetCustomNodeImages(images);
}

// A skin colours the window, its toolbar and its menus; no skin gives the desktop's
// colours back, keeping the window colour of the settings.
void MainWindow::ApplySkin(int skin) {
  const SettingsFolder resources =
      workbench_->resource_folder().empty()
          ? setup_.settings
          : SettingsFolder(workbench_->resource_folder().parent_path());
  const std::optional<SkinColours> colours = SkinOf(skin, resources);
  skin_ = colours ? skin : kNoSkin;
  const auto role = [&](QWidget* widget, QPalette::ColorRole which,
                        const std::optional<RgbColour>& chosen) {
    return chosen ? ToQColor(*chosen) : QApplication::palette(widget).color(which);
  };
  QPalette palette = QApplication::palette(this);
  palette.setColor(QPalette::Window, role(this, QPalette::Window, window_settings_.window_colour));
  QPalette bar = toolbar_->palette();
  bar.setColor(QPalette::Button, role(toolbar_, QPalette::Button, window_settings_.button_colour));
  if (colours) {
    palette.setColor(QPalette::Window, ToQColor(colours->window));
    palette.setColor(QPalette::WindowText, ToQColor(colours->text));
    palette.setColor(QPalette::Button, ToQColor(colours->button));
    palette.setColor(QPalette::ButtonText, ToQColor(colours->text));
    palette.setColor(QPalette::Base, ToQColor(colours->base));
    palette.setColor(QPalette::Highlight, ToQColor(colours->highlight));
    bar = palette;
  }
  setPalette(palette);
  toolbar_->setPalette(bar);
}

}  // namespace mz::gui
