/*
 * A modal panel of seven tab pages for one catalogue entry: icons, reading permissions, music and
 * video, page flipping, PDF display, other display options and read-only information. Each page is
 * a plain widget whose Load fills its controls from a settings struct and whose Settings reads
 * them back. The panel fills every page from the catalogue editor's Open. Each page's own OK
 * button applies only that page through the editor, and the icon and permission pages also pass
 * the other page's display options. Failures are told, and success emits Applied. Default icons
 * are stored only when SetSoftwareSettings has given a settings record.
 */
#include "entry_properties_dialog.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QTabBar>
#include <QVBoxLayout>
#include <algorithm>

#include "app/catalogue_editor.h"
#include "base/gbk.h"
#include "catalogue/icons.h"
#include "catalogue_dialogs.h"
#include "dialog_frame.h"
#include "node_icons.h"
#include "qt_platform.h"
#include "qt_text.h"

namespace mz::gui {
namespace {

constexpr int kIconChoices = 21;  // icon numbers 0..20

// File-dialog filters in caption|patterns form, with the pairs joined by "|".
constexpr char kMusicFilter[] =
    "音乐和视频(*.mid;*.mp3;*.avi;*.wmv;*.wav;*.wma;*.mp4;*.mpg;*.mpeg;*.asf;*.rm;*.rmvb)|"
    "*.mid;*.mp3;*.avi;*.wmv;*.wav;*.wma;*.mp4;*.mpg;*.mpeg;*.asf;*.rm;*.rmvb|"
    "所有文件(*.*)|*.*";
constexpr char kAnyFileFilter[] = "所有文件(*.*)|*.*";

// Captions are UTF-8 source strings, turned into widget text.
QCheckBox* CheckBox(const char* caption, QWidget* parent) {
  return new QCheckBox(QString::fromUtf8(caption), parent);
}

QPushButton* Button(const char* caption, QWidget* parent) {
  return new QPushButton(QString::fromUtf8(caption), parent);
}

// A box of the icon numbers, each shown with the image it stores.
QComboBox* IconBox(QWidget* parent) {
  // The index in the box equals the icon choice number, which Load and Settings rely on. Choice 0
  // is labelled as the initial icon.
  auto* box = new QComboBox(parent);
  box->setIconSize(QSize(20, 20));
  for (int choice = 0; choice < kIconChoices; ++choice) {
    box->addItem(NodeImage(IconByteFromChoice(choice)),
                 choice == 0 ? QStringLiteral("初始") : QString::number(choice));
  }
  return box;
}

// The page's "确定" at its foot, right-aligned.
QPushButton* AddOkButton(QVBoxLayout* layout, QWidget* page) {
  // The stretch pushes the button row to the bottom of the page, and the row's own stretch pushes
  // the button right.
  layout->addStretch(1);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  QPushButton* ok = Button("确定", page);
  row->addWidget(ok);
  layout->addLayout(row);
  return ok;
}

}  // namespace

// --- 目录图标 ---

IconsPage::IconsPage(QWidget* parent) : QWidget(parent) {
  // Each row holds a label, an icon box and a default button in a grid whose fourth column takes
  // the spare width. The panel connects the buttons, so this page only exposes them.
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  display_icon_ = IconBox(this);
  selected_icon_ = IconBox(this);
  display_default_ = Button("设为默认", this);
  selected_default_ = Button("设为默认", this);
  grid->addWidget(new QLabel(QStringLiteral("显示图标"), this), 0, 0);
  grid->addWidget(display_icon_, 0, 1);
  grid->addWidget(display_default_, 0, 2);
  grid->addWidget(new QLabel(QStringLiteral("选中时图标"), this), 1, 0);
  grid->addWidget(selected_icon_, 1, 1);
  grid->addWidget(selected_default_, 1, 2);
  grid->setColumnStretch(3, 1);
  layout->addLayout(grid);
  same_as_display_ = CheckBox("与显示图标一样", this);
  include_descendants_ = CheckBox("包括子目录图标", this);
  layout->addWidget(same_as_display_);
  layout->addWidget(include_descendants_);
  auto* icon_row = new QHBoxLayout;
  custom_ = Button("自定义", this);
  reload_ = Button("初始化", this);
  icon_row->addWidget(custom_);
  icon_row->addWidget(reload_);
  icon_row->addStretch(1);
  layout->addLayout(icon_row);
  ok_ = AddOkButton(layout, this);
  // Fires only on a change, so a Load that checks the box from unchecked also disables the
  // selected-icon box.
  connect(same_as_display_, &QCheckBox::toggled, selected_icon_, &QWidget::setDisabled);
}

void IconsPage::Load(const IconSettings& icons) {
  display_icon_->setCurrentIndex(icons.display_choice);
  selected_icon_->setCurrentIndex(icons.selected_choice);
  same_as_display_->setChecked(icons.selected_same_as_display);
  include_descendants_->setChecked(icons.include_descendants);
}

// The fields follow IconSettings' order: display choice, selected choice, same-as-display flag,
// descendants flag.
IconSettings IconsPage::Settings() const {
  return IconSettings{display_icon_->currentIndex(), selected_icon_->currentIndex(),
                      same_as_display_->isChecked(), include_descendants_->isChecked()};
}

// --- 目录权限 ---

PermissionsPage::PermissionsPage(QWidget* parent) : QWidget(parent) {
  // Three option boxes, then the password button, which the panel forwards as
  // ReadingPasswordRequested.
  auto* layout = new QVBoxLayout(this);
  reading_password_ = CheckBox("设置选中目录需要阅读密码", this);
  include_descendants_ = CheckBox("包括子目录的阅读权限设置", this);
  following_siblings_ = CheckBox("同级目录进行相同设置", this);
  for (QCheckBox* box : {reading_password_, include_descendants_, following_siblings_}) {
    layout->addWidget(box);
  }
  auto* row = new QHBoxLayout;
  password_ = Button("设置阅读密码", this);
  row->addWidget(password_);
  row->addStretch(1);
  layout->addLayout(row);
  ok_ = AddOkButton(layout, this);
}

void PermissionsPage::Load(const PermissionSettings& permissions) {
  reading_password_->setChecked(permissions.reading_password);
  include_descendants_->setChecked(permissions.include_descendants);
  following_siblings_->setChecked(permissions.following_siblings);
}

PermissionSettings PermissionsPage::Settings() const {
  return PermissionSettings{reading_password_->isChecked(), include_descendants_->isChecked(),
                            following_siblings_->isChecked()};
}

// --- 音乐&&视频 ---

MusicPage::MusicPage(QWidget* parent) : QWidget(parent) {
  // Path, chooser and the two storage boxes start disabled and follow the has-music box. The
  // inheritance boxes stay usable either way.
  auto* layout = new QVBoxLayout(this);
  has_music_ = CheckBox("当前目录视频、音乐", this);
  layout->addWidget(has_music_);
  auto* path_row = new QHBoxLayout;
  path_ = new QLineEdit(this);
  choose_ = Button("选择", this);
  path_row->addWidget(path_, 1);
  path_row->addWidget(choose_);
  layout->addLayout(path_row);
  external_link_ = CheckBox("文件为外部链接", this);
  play_after_storing_ = CheckBox("导入后进行播放", this);
  inherit_music_ = CheckBox("调用前面目录的音乐", this);
  inherit_for_descendants_ = CheckBox("包括子目录设置", this);
  for (QCheckBox* box :
       {external_link_, play_after_storing_, inherit_music_, inherit_for_descendants_}) {
    layout->addWidget(box);
  }
  ok_ = AddOkButton(layout, this);
  // The path and how it is stored matter only while option 20 is checked.
  for (QWidget* control :
       std::initializer_list<QWidget*>{path_, choose_, external_link_, play_after_storing_}) {
    control->setEnabled(false);
    connect(has_music_, &QCheckBox::toggled, control, &QWidget::setEnabled);
  }
}

// Checking has_music enables or disables the dependent controls through the toggled connection,
// but only when its state changes.
void MusicPage::Load(const MusicSettings& music) {
  has_music_->setChecked(music.has_music);
  path_->setText(PathText(music.path));
  external_link_->setChecked(music.external_link);
  play_after_storing_->setChecked(music.play_after_storing);
  inherit_music_->setChecked(music.inherit_music);
  inherit_for_descendants_->setChecked(music.inherit_for_descendants);
}

// The path is trimmed before it becomes a filesystem path, and it is read even while its controls
// are disabled.
MusicSettings MusicPage::Settings() const {
  MusicSettings music;
  music.has_music = has_music_->isChecked();
  music.path = ToPath(path_->text().trimmed());
  music.external_link = external_link_->isChecked();
  music.play_after_storing = play_after_storing_->isChecked();
  music.inherit_music = inherit_music_->isChecked();
  music.inherit_for_descendants = inherit_for_descendants_->isChecked();
  return music;
}

// --- 翻页设置 ---

PageFlipPage::PageFlipPage(QWidget* parent) : QWidget(parent) {
  // Each radio button's id in the group is its PageFlipMode value, so the group maps both ways
  // between mode and button and keeps one checked at a time.
  auto* layout = new QVBoxLayout(this);
  modes_ = new QButtonGroup(this);
  const struct {
    const char* caption;
    PageFlipMode mode;
  } kModes[] = {{"默认方式", PageFlipMode::kDefault},
                {"强制半页显示", PageFlipMode::kHalfPage},
                {"强制全页显示", PageFlipMode::kFullPage}};
  auto* mode_row = new QHBoxLayout;
  for (const auto& mode : kModes) {
    auto* button = new QRadioButton(QString::fromUtf8(mode.caption), this);
    modes_->addButton(button, static_cast<int>(mode.mode));
    mode_row->addWidget(button);
  }
  mode_row->addStretch(1);
  layout->addLayout(mode_row);
  mode_for_descendants_ = CheckBox("子目录进行相同的设置", this);
  name_on_picture_ = CheckBox("翻页图片上显示目录名", this);
  name_for_descendants_ = CheckBox("子目录进行相同的设置", this);
  text_paging_ = CheckBox("文本自动分页显示", this);
  paging_for_descendants_ = CheckBox("子目录进行相同的设置", this);
  for (QCheckBox* box : {mode_for_descendants_, name_on_picture_, name_for_descendants_,
                         text_paging_, paging_for_descendants_}) {
    layout->addWidget(box);
  }
  ok_ = AddOkButton(layout, this);
}

// The cast holds because only QRadioButtons are added to the group.
QRadioButton* PageFlipPage::mode_button(PageFlipMode mode) {
  return static_cast<QRadioButton*>(modes_->button(static_cast<int>(mode)));
}

void PageFlipPage::Load(const PageFlipSettings& page_flip) {
  mode_button(page_flip.mode)->setChecked(true);
  mode_for_descendants_->setChecked(page_flip.mode_for_descendants);
  name_on_picture_->setChecked(page_flip.name_on_picture);
  name_for_descendants_->setChecked(page_flip.name_for_descendants);
  text_paging_->setChecked(page_flip.text_paging);
  paging_for_descendants_->setChecked(page_flip.paging_for_descendants);
}

PageFlipSettings PageFlipPage::Settings() const {
  PageFlipSettings page_flip;
  // checkedId is -1 when no button is checked; max turns that into mode 0.
  page_flip.mode = static_cast<PageFlipMode>(std::max(0, modes_->checkedId()));
  page_flip.mode_for_descendants = mode_for_descendants_->isChecked();
  page_flip.name_on_picture = name_on_picture_->isChecked();
  page_flip.name_for_descendants = name_for_descendants_->isChecked();
  page_flip.text_paging = text_paging_->isChecked();
  page_flip.paging_for_descendants = paging_for_descendants_->isChecked();
  return page_flip;
}

// --- PDF设置 ---

PdfPage::PdfPage(QWidget* parent) : QWidget(parent) {
  // The zoom radios share a group box as parent, which makes them exclusive. The page layouts go
  // in a button group keyed by their PdfPageLayout values.
  auto* layout = new QVBoxLayout(this);
  auto* zoom = new QGroupBox(this);
  auto* zoom_row = new QHBoxLayout(zoom);
  fit_width_ = new QRadioButton(QStringLiteral("适合宽度显示"), zoom);
  actual_size_ = new QRadioButton(QStringLiteral("原大小显示"), zoom);
  zoom_row->addWidget(fit_width_);
  zoom_row->addWidget(actual_size_);
  zoom_row->addStretch(1);
  layout->addWidget(zoom);

  auto* pages = new QGroupBox(this);
  auto* page_row = new QHBoxLayout(pages);
  layouts_ = new QButtonGroup(this);
  const struct {
    const char* caption;
    PdfPageLayout layout;
  } kLayouts[] = {{"连续页显示", PdfPageLayout::kContinuous},
                  {"单页显示", PdfPageLayout::kSinglePage},
                  {"翻页显示", PdfPageLayout::kPageFlip}};
  for (const auto& entry : kLayouts) {
    auto* button = new QRadioButton(QString::fromUtf8(entry.caption), pages);
    layouts_->addButton(button, static_cast<int>(entry.layout));
    page_row->addWidget(button);
  }
  page_row->addStretch(1);
  layout->addWidget(pages);

  show_outline_ = CheckBox("打开时显示目录", this);
  open_from_memory_ =
      CheckBox("内存方式打开（勾上该选项，具有更高的安全性能，但有的pdf不支持）", this);
  layout->addWidget(show_outline_);
  layout->addWidget(open_from_memory_);
  ok_ = AddOkButton(layout, this);
}

QRadioButton* PdfPage::layout_button(PdfPageLayout layout) {
  return static_cast<QRadioButton*>(layouts_->button(static_cast<int>(layout)));
}

// A layout with no button falls back to the continuous layout.
void PdfPage::Load(const PdfSettings& pdf) {
  (pdf.actual_size ? actual_size_ : fit_width_)->setChecked(true);
  if (QRadioButton* button = layout_button(pdf.layout)) {
    button->setChecked(true);
  } else {
    layout_button(PdfPageLayout::kContinuous)->setChecked(true);
  }
  show_outline_->setChecked(pdf.show_outline);
  open_from_memory_->setChecked(pdf.open_from_memory);
}

PdfSettings PdfPage::Settings() const {
  PdfSettings pdf;
  pdf.actual_size = actual_size_->isChecked();
  // Only ids above 0 are taken; with none checked (-1) or id 0, the layout PdfSettings starts with
  // is kept.
  if (layouts_->checkedId() > 0) {
    pdf.layout = static_cast<PdfPageLayout>(layouts_->checkedId());
  }
  pdf.show_outline = show_outline_->isChecked();
  pdf.open_from_memory = open_from_memory_->isChecked();
  return pdf;
}

// --- 其它设置 ---

OtherPage::OtherPage(QWidget* parent) : QWidget(parent) {
  // Each option and its same-for-children box share one row, built from the pairs. The new-window
  // box for hidden entries is usable only while the hidden box is checked.
  auto* layout = new QVBoxLayout(this);
  expand_on_open_ = CheckBox("打开电子书时，选中目录自动展开", this);
  picture_in_new_window_ = CheckBox("在新窗口中打开图片", this);
  layout->addWidget(expand_on_open_);
  layout->addWidget(picture_in_new_window_);
  auto* hide_row = new QHBoxLayout;
  hidden_ = CheckBox("隐藏选中目录(浏览模式下有效)", this);
  hidden_in_new_window_ = CheckBox("在新窗口中打开", this);
  hide_row->addWidget(hidden_);
  hide_row->addWidget(hidden_in_new_window_);
  hide_row->addStretch(1);
  layout->addLayout(hide_row);
  internal_files_link_ = CheckBox("选中目录内部文件有进行链接(设置后本目录加密功能减弱)", this);
  layout->addWidget(internal_files_link_);
  use_web_template_ = CheckBox("选中目录调用网页模板显示", this);
  web_template_for_descendants_ = CheckBox("子目录进行相同的设置", this);
  pictures_as_web_page_ = CheckBox("网页方式显示图片(效果有效)", this);
  pictures_for_descendants_ = CheckBox("子目录进行相同的设置", this);
  for (auto [option, spread] : {std::pair{use_web_template_, web_template_for_descendants_},
                                std::pair{pictures_as_web_page_, pictures_for_descendants_}}) {
    auto* row = new QHBoxLayout;
    row->addWidget(option);
    row->addWidget(spread);
    row->addStretch(1);
    layout->addLayout(row);
  }

  auto* links = new QFormLayout;
  auto* runnable_row = new QHBoxLayout;
  runnable_file_ = new QLineEdit(this);
  choose_runnable_ = Button("选择", this);
  runnable_row->addWidget(runnable_file_, 1);
  runnable_row->addWidget(choose_runnable_);
  links->addRow(QStringLiteral("链接外部文件"), runnable_row);
  outside_file_ = new QLineEdit(this);
  links->addRow(QStringLiteral("目录文件路径"), outside_file_);
  web_address_ = new QLineEdit(this);
  links->addRow(QStringLiteral("直接链接网址"), web_address_);
  layout->addLayout(links);
  ok_ = AddOkButton(layout, this);
  hidden_in_new_window_->setEnabled(false);
  connect(hidden_, &QCheckBox::toggled, hidden_in_new_window_, &QWidget::setEnabled);
}

// The picture box is enabled only when the display options carry a value for it.
// picture_option_offered_ remembers this, so Display writes a value back only in that case. The
// text fields come from GBK.
void OtherPage::Load(const OtherSettings& other) {
  const DisplayOptions& display = other.display;
  expand_on_open_->setChecked(display.expand_on_open);
  picture_option_offered_ = display.picture_in_new_window.has_value();
  picture_in_new_window_->setEnabled(picture_option_offered_);
  picture_in_new_window_->setChecked(display.picture_in_new_window.value_or(false));
  use_web_template_->setChecked(display.use_web_template);
  web_template_for_descendants_->setChecked(display.web_template_for_descendants);
  pictures_as_web_page_->setChecked(display.pictures_as_web_page);
  pictures_for_descendants_->setChecked(display.pictures_for_descendants);
  hidden_->setChecked(other.hidden);
  hidden_in_new_window_->setChecked(other.hidden_in_new_window);
  internal_files_link_->setChecked(other.internal_files_link);
  runnable_file_->setText(FromGbk(other.runnable_file));
  outside_file_->setText(FromGbk(other.outside_file));
  web_address_->setText(FromGbk(other.web_address));
}

// ApplyIcons and ApplyPermissions also use this, passing the current display options along with
// their own page.
DisplayOptions OtherPage::Display() const {
  DisplayOptions display;
  display.expand_on_open = expand_on_open_->isChecked();
  if (picture_option_offered_) {
    display.picture_in_new_window = picture_in_new_window_->isChecked();
  }
  display.use_web_template = use_web_template_->isChecked();
  display.web_template_for_descendants = web_template_for_descendants_->isChecked();
  display.pictures_as_web_page = pictures_as_web_page_->isChecked();
  display.pictures_for_descendants = pictures_for_descendants_->isChecked();
  return display;
}

OtherSettings OtherPage::Settings() const {
  // Text fields are trimmed and converted to GBK with the lossy conversion.
  const auto gbk = [](const QLineEdit* box) {
    return gbk::FromUtf8Lossy(ToUtf8(box->text().trimmed()));
  };
  OtherSettings other;
  other.internal_files_link = internal_files_link_->isChecked();
  other.display = Display();
  other.hidden = hidden_->isChecked();
  other.hidden_in_new_window = hidden_in_new_window_->isChecked();
  other.runnable_file = gbk(runnable_file_);
  other.outside_file = gbk(outside_file_);
  other.web_address = gbk(web_address_);
  return other;
}

// --- 目录信息 ---

InfoPage::InfoPage(QWidget* parent) : QWidget(parent) {
  // Read-only labels whose text the user can select with the mouse.
  auto* layout = new QFormLayout(this);
  entry_id_ = new QLabel(this);
  created_ = new QLabel(this);
  modified_ = new QLabel(this);
  data_size_ = new QLabel(this);
  for (QLabel* label : {entry_id_, created_, modified_, data_size_}) {
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  }
  layout->addRow(QStringLiteral("目录ID"), entry_id_);
  layout->addRow(QStringLiteral("创建时间"), created_);
  layout->addRow(QStringLiteral("修改时间"), modified_);
  layout->addRow(QStringLiteral("数据大小"), data_size_);
}

void InfoPage::Load(const EntryInfo& info) {
  entry_id_->setText(FromGbk(info.entry_id));
  created_->setText(FromGbk(info.created));
  modified_->setText(FromGbk(info.modified));
  // The data size is already text and needs no GBK conversion.
  data_size_->setText(ToQString(info.data_size));
}

// --- The panel ---

EntryPropertiesDialog::EntryPropertiesDialog(QWidget* parent, Workbench& workbench,
                                             Prompts& prompts)
    : QDialog(parent), prompts_(prompts), editor_(workbench) {
  // The pages are parented to the tab widget. Each page's OK applies only that page, and the close
  // button rejects the panel. Music captions double "&" so that Qt shows a literal ampersand
  // instead of a mnemonic.
  setWindowTitle(QStringLiteral("目录属性设置"));
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  tabs_ = new QTabWidget(this);
  icons_ = new IconsPage(tabs_);
  permissions_ = new PermissionsPage(tabs_);
  music_ = new MusicPage(tabs_);
  page_flip_ = new PageFlipPage(tabs_);
  pdf_ = new PdfPage(tabs_);
  other_ = new OtherPage(tabs_);
  info_ = new InfoPage(tabs_);
  tabs_->addTab(icons_, QStringLiteral("目录图标"));
  tabs_->addTab(permissions_, QStringLiteral("目录权限"));
  tabs_->addTab(music_, QStringLiteral("音乐&&视频"));
  tabs_->addTab(page_flip_, QStringLiteral("翻页设置"));
  tabs_->addTab(pdf_, QStringLiteral("PDF设置"));
  tabs_->addTab(other_, QStringLiteral("其它设置"));
  tabs_->addTab(info_, QStringLiteral("目录信息"));
  layout->addWidget(tabs_, 1);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  close_ = Button("关闭", this);
  row->addWidget(close_);
  layout->addLayout(row);
  // Wide enough for every page caption to show without scrolling the tab bar.
  adjustSize();
  // Example: if adjustSize leaves 400 px and the tab bar wants 520, the width becomes 560; the
  // height is kept.
  resize(std::max(width(), tabs_->tabBar()->sizeHint().width() + 40), height());

  UsePlainFrame(*this, DialogSize::kResizable);

  connect(close_, &QPushButton::clicked, this, &QDialog::reject);
  connect(icons_->ok_button(), &QPushButton::clicked, this, [this] { ApplyIcons(); });
  connect(permissions_->ok_button(), &QPushButton::clicked, this, [this] { ApplyPermissions(); });
  connect(music_->ok_button(), &QPushButton::clicked, this, [this] { ApplyMusic(); });
  connect(page_flip_->ok_button(), &QPushButton::clicked, this, [this] { ApplyPageFlip(); });
  connect(pdf_->ok_button(), &QPushButton::clicked, this, [this] { ApplyPdf(); });
  connect(other_->ok_button(), &QPushButton::clicked, this, [this] { ApplyOther(); });
  connect(icons_->display_default_button(), &QPushButton::clicked, this,
          [this] { StoreDefaultIcon(false); });
  connect(icons_->selected_default_button(), &QPushButton::clicked, this,
          [this] { StoreDefaultIcon(true); });
  connect(icons_->custom_button(), &QPushButton::clicked, this,
          &EntryPropertiesDialog::CustomIconsRequested);
  connect(icons_->reload_button(), &QPushButton::clicked, this,
          &EntryPropertiesDialog::ReloadIconsRequested);
  connect(permissions_->password_button(), &QPushButton::clicked, this,
          &EntryPropertiesDialog::ReadingPasswordRequested);
  connect(music_->choose_button(), &QPushButton::clicked, this,
          [this] { ChooseFile(music_->path_box(), "选择音乐或视频文件", kMusicFilter); });
  connect(other_->choose_runnable_button(), &QPushButton::clicked, this,
          [this] { ChooseFile(other_->runnable_file(), "选择要链接的外部文件", kAnyFileFilter); });
  // Runs after the connections, so both default-icon buttons start disabled until a settings
  // record is given.
  SetSoftwareSettings(nullptr, {});
}

EntryPropertiesDialog::~EntryPropertiesDialog() = default;

// Returns false when the editor cannot open the entry's properties; the pages then keep what they
// held before.
bool EntryPropertiesDialog::Load() {
  Result<EntryProperties> properties = editor_.Open();
  if (!properties.ok()) {
    return false;
  }
  icons_->Load(properties->icons);
  permissions_->Load(properties->permissions);
  music_->Load(properties->music);
  page_flip_->Load(properties->page_flip);
  pdf_->Load(properties->pdf);
  other_->Load(properties->other);
  info_->Load(properties->info);
  return true;
}

// A null record disables both default-icon buttons. The file is where SaveDefaultIcon writes.
void EntryPropertiesDialog::SetSoftwareSettings(SettingsRecord* settings,
                                                std::filesystem::path file) {
  settings_ = settings;
  settings_file_ = std::move(file);
  icons_->display_default_button()->setEnabled(settings_ != nullptr);
  icons_->selected_default_button()->setEnabled(settings_ != nullptr);
}

void EntryPropertiesDialog::SetFileDialogs(FileDialogs* dialogs) {
  dialogs_ = dialogs;
}

// Injected dialogs win; otherwise a QtFileDialogs is made on first need and kept for the panel's
// life.
FileDialogs& EntryPropertiesDialog::file_dialogs() {
  if (dialogs_ != nullptr) {
    return *dialogs_;
  }
  if (!own_dialogs_) {
    own_dialogs_ = std::make_unique<QtFileDialogs>(this);
  }
  return *own_dialogs_;
}

// A cancelled dialog leaves the box's text unchanged.
void EntryPropertiesDialog::ChooseFile(QLineEdit* box, const char* title, const char* filter) {
  FileDialogRequest request;
  request.title = title;
  request.filter = filter;
  if (std::optional<std::filesystem::path> path = file_dialogs().AskOpenPath(request)) {
    box->setText(PathText(*path));
  }
}

// The shared end of each apply. A failure is told and gives false; success emits Applied and gives
// true, which callers use to chain further steps.
bool EntryPropertiesDialog::Finish(const Status& status) {
  if (!status.ok()) {
    TellFailure(prompts_, status);
    return false;
  }
  emit Applied();
  return true;
}

void EntryPropertiesDialog::ApplyIcons() {
  // The switch counts only with a settings record; without one it is false.
  const bool selected_icon_same =
      settings_ != nullptr && settings_->Switch(settings::kSelectedIconSame);
  Finish(editor_.ApplyIcons(icons_->Settings(), other_->Display(), selected_icon_same));
}

void EntryPropertiesDialog::ApplyPermissions() {
  Finish(editor_.ApplyPermissions(permissions_->Settings(), other_->Display()));
}

void EntryPropertiesDialog::ApplyMusic() {
  // The editor's bool says whether to play. Playing is requested only after a successful apply
  // that returned true.
  Result<bool> play = editor_.ApplyMusic(music_->Settings());
  if (Finish(play.ok() ? Status::Ok() : play.status()) && *play) {
    emit PlayMusicRequested();
  }
}

void EntryPropertiesDialog::ApplyPageFlip() {
  Finish(editor_.ApplyPageFlip(page_flip_->Settings()));
}

void EntryPropertiesDialog::ApplyPdf() {
  Finish(editor_.ApplyPdf(pdf_->Settings()));
}

void EntryPropertiesDialog::ApplyOther() {
  // The other page's OK ends the panel: the main panel takes input again.
  if (Finish(editor_.ApplyOther(other_->Settings()))) {
    accept();
  }
}

// Stores the current index of the display or selected box as its default. A failed save is told
// with its message.
void EntryPropertiesDialog::StoreDefaultIcon(bool selected) {
  if (settings_ == nullptr) {
    return;
  }
  const QComboBox* box = selected ? icons_->selected_icon() : icons_->display_icon();
  if (Status saved = SaveDefaultIcon(settings_file_, *settings_, selected, box->currentIndex());
      !saved.ok()) {
    prompts_.Tell(saved.message());
  }
}

}  // namespace mz::gui
