/*
 * Builds the software settings dialog, a tab per settings page, and writes what it edits back when
 * "确定" is pressed. Fields listed in SoftwareSettingFields are bound to offsets in the settings
 * record through fields_; values kept in separate files of the settings folder (links, home page,
 * signature overlay, site snippets, summary template, text title, pictures, web template,
 * executable icon) get their own controls from AddExtras. Nothing is written while the user edits:
 * colours, chosen pictures and template choices wait in members until Store, which writes the
 * files first, then the record fields, then saves the record file. Export, import and restore act
 * on the settings folder directly.
 */
#include "software_settings_dialog.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/text_title_format.h"
#include "base/gbk.h"
#include "dialog_frame.h"
#include "qt_text.h"

namespace mz::gui {
namespace {

namespace fs = std::filesystem;
namespace s = settings;

// File dialog filters as "description|patterns", the form dialogs_ takes; the banner also accepts
// a Flash movie.
constexpr std::string_view kPictureFilter = "All (*.jpg,*.gif,*.bmp)|*.jpg;*.gif;*.bmp";
constexpr std::string_view kBannerFilter = "All (*.jpg,*.gif,*.bmp,*.swf)|*.jpg;*.gif;*.bmp;*.swf";
constexpr std::string_view kSettingsFilter = "设置文件(*.set)|*.set";

QString Caption(std::string_view utf8) {
  return ToQString(utf8);
}

// Packs red into the low byte, green into the next and blue into bits 16 to 23: QColor(255, 128,
// 0) gives 255 | 128 << 8 = 33023. FromRecordColour unpacks the same layout and ignores the top
// byte.
int32_t ToRecordColour(const QColor& colour) {
  return static_cast<int32_t>(static_cast<uint32_t>(colour.red()) |
                              (static_cast<uint32_t>(colour.green()) << 8) |
                              (static_cast<uint32_t>(colour.blue()) << 16));
}

QColor FromRecordColour(int32_t value) {
  const auto bits = static_cast<uint32_t>(value);
  return QColor(static_cast<int>(bits & 0xFF), static_cast<int>((bits >> 8) & 0xFF),
                static_cast<int>((bits >> 16) & 0xFF));
}

}  // namespace

SoftwareSettingsDialog::SoftwareSettingsDialog(QWidget* parent, SettingsRecord& record,
                                               SettingsFolder folder, Prompts& prompts,
                                               FileDialogs& dialogs)
    : QDialog(parent),
      record_(record),
      folder_(std::move(folder)),
      prompts_(prompts),
      dialogs_(dialogs) {
  setWindowTitle(QStringLiteral("软件设置"));
  // "取消" rejects without storing anything; only "确定" runs Store, and the dialog stays open when
  // Store fails.
  UsePlainFrame(*this, DialogSize::kResizable);
  auto* layout = new QVBoxLayout(this);
  pages_ = new QTabWidget(this);
  // Every page is built here, up front, so the controls that Store reads exist even on tabs never
  // opened.
  for (SettingPage page : kAllSettingPages) {
    pages_->addTab(BuildPage(page), Caption(SettingPageCaption(page)));
  }
  layout->addWidget(pages_, 1);

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
  QPushButton* save_all =
      buttons->addButton(QStringLiteral("另存为设置"), QDialogButtonBox::ActionRole);
  QPushButton* import_all =
      buttons->addButton(QStringLiteral("导入设置"), QDialogButtonBox::ActionRole);
  QPushButton* restore =
      buttons->addButton(QStringLiteral("恢复默认"), QDialogButtonBox::ActionRole);
  connect(ok, &QPushButton::clicked, this, [this] {
    if (Store()) {
      accept();
    }
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(save_all, &QPushButton::clicked, this, [this] { ExportAll(); });
  connect(import_all, &QPushButton::clicked, this, [this] { ImportAll(); });
  connect(restore, &QPushButton::clicked, this, [this] { RestoreDefaults(); });
  layout->addWidget(buttons);
  resize(760, 620);
}

QWidget* SoftwareSettingsDialog::BuildPage(SettingPage page) {
  // Each page scrolls, since some pages hold more rows than fit the window.
  auto* scroll = new QScrollArea(pages_);
  scroll->setWidgetResizable(true);
  auto* inner = new QWidget(scroll);
  auto* form = new QFormLayout(inner);
  form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  AddFields(page, form);
  AddExtras(page, form);
  scroll->setWidget(inner);
  return scroll;
}

void SoftwareSettingsDialog::AddFields(SettingPage page, QFormLayout* form) {
  for (const SettingField& field : SoftwareSettingFields()) {
    if (field.page != page) {
      continue;
    }
    // One binding per record field, in table order, restricted to this page. A colour binding
    // keeps its pending value in the binding itself until Store writes it.
    FieldBinding control{&field, nullptr};
    const QString caption = Caption(field.caption);
    switch (field.kind) {
      case SettingKind::kSwitch:
      case SettingKind::kInvertedSwitch: {
        auto* box = new QCheckBox(caption, form->parentWidget());
        const bool on = record_.Switch(field.offset);
        // An inverted switch shows the box ticked when the record's bit is off; Store inverts it
        // back.
        box->setChecked(field.kind == SettingKind::kSwitch ? on : !on);
        form->addRow(box);
        control.widget = box;
        break;
      }
      case SettingKind::kColour: {
        auto* button = new QPushButton(QStringLiteral("设置"), form->parentWidget());
        control.colour = record_.Integer(field.offset);
        ShowColour(button, control.colour);
        // Captures the binding's position rather than a pointer, since fields_ keeps growing and
        // may move its elements.
        const size_t index = fields_.size();
        connect(button, &QPushButton::clicked, this, [this, index, button] {
          const QColor chosen = QColorDialog::getColor(FromRecordColour(fields_[index].colour),
                                                       this, QStringLiteral("颜色"));
          if (chosen.isValid()) {
            fields_[index].colour = ToRecordColour(chosen);
            ShowColour(button, fields_[index].colour);
          }
        });
        form->addRow(caption, button);
        control.widget = button;
        break;
      }
      case SettingKind::kByteNumber:
      case SettingKind::kNumber: {
        auto* spin = new QSpinBox(form->parentWidget());
        spin->setRange(field.minimum, field.maximum);
        const int stored = field.kind == SettingKind::kByteNumber ? record_.Byte(field.offset)
                                                                  : record_.Integer(field.offset);
        // Page-flip numbers are shown through ShownMargin rather than as stored; the spin box's
        // range comes from the field table.
        spin->setValue(page == SettingPage::kPageFlip ? ShownMargin(field.offset, stored) : stored);
        form->addRow(caption, spin);
        control.widget = spin;
        break;
      }
      case SettingKind::kText: {
        auto* edit =
            new QLineEdit(FromGbk(record_.Text({field.offset, field.width})), form->parentWidget());
        form->addRow(caption, edit);
        control.widget = edit;
        break;
      }
    }
    // The caption doubles as the object name, which is also what FieldControl matches on.
    control.widget->setObjectName(caption);
    fields_.push_back(control);
  }
}

QWidget* SoftwareSettingsDialog::PathRow(QLineEdit* edit, bool folder) {
  auto* row = new QWidget(this);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(edit, 1);
  auto* browse = new QPushButton(QStringLiteral("浏览"), row);
  // The dialog opens in the folder of the path already typed. For a folder row, there is no filter
  // and the folder of the file picked is taken.
  connect(browse, &QPushButton::clicked, this, [this, edit, folder] {
    const FileDialogRequest request{
        "选择", folder ? "" : "All (*.*)|*.*", fs::path(ToUtf8(edit->text())).parent_path(), {}};
    if (std::optional<fs::path> chosen = dialogs_.AskOpenPath(request)) {
      edit->setText(PathText(folder ? chosen->parent_path() : *chosen));
    }
  });
  layout->addWidget(browse);
  return row;
}

void SoftwareSettingsDialog::AddPicture(QFormLayout* form, const char* caption, PictureSlot slot,
                                        bool banner) {
  auto* row = new QWidget(this);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  // The box is ticked when the slot already has a picture, and its file name is shown; chosen
  // stays empty until a new file is browsed.
  PictureControl control{slot, new QCheckBox(QString::fromUtf8(caption), row), new QLabel(row),
                         std::nullopt};
  const std::optional<fs::path> existing = FindPicture(folder_, slot);
  control.enabled->setChecked(existing.has_value());
  control.shown->setText(existing ? PathText(existing->filename()) : QString());
  auto* browse = new QPushButton(QStringLiteral("浏览"), row);
  layout->addWidget(control.enabled);
  layout->addWidget(control.shown, 1);
  layout->addWidget(browse);
  const size_t index = pictures_.size();
  // Browsing ticks the box and records the file, which is copied into the settings folder only by
  // StorePictures.
  connect(browse, &QPushButton::clicked, this, [this, index, banner] {
    const FileDialogRequest request{
        "选择图片", std::string(banner ? kBannerFilter : kPictureFilter), {}, {}};
    if (std::optional<fs::path> chosen = dialogs_.AskOpenPath(request)) {
      pictures_[index].chosen = *chosen;
      pictures_[index].enabled->setChecked(true);
      pictures_[index].shown->setText(PathText(chosen->filename()));
    }
  });
  form->addRow(row);
  pictures_.push_back(control);
}

void SoftwareSettingsDialog::AddExtras(SettingPage page, QFormLayout* form) {
  QWidget* parent = form->parentWidget();
  switch (page) {
    case SettingPage::kInterface1: {
      summary_template_ = new QPlainTextEdit(ToQString(ReadSummaryTemplate(folder_)), parent);
      summary_template_->setMaximumHeight(70);
      form->addRow(QStringLiteral("13.摘要模板"), summary_template_);
      // The banner controls are created here with the other link settings but placed in a form row
      // on the pictures page.
      const LinkSettings links = ReadLinkSettings(folder_);
      link_address_ = new QLineEdit(ToQString(links.address), parent);
      link_on_open_ = new QCheckBox(QStringLiteral("打开图书时链接"), parent);
      link_on_open_->setChecked(links.open_when_book_opens);
      link_on_close_ = new QCheckBox(QStringLiteral("关闭时打开链接"), parent);
      link_on_close_->setChecked(links.open_when_program_closes);
      banner_address_ = new QLineEdit(ToQString(links.banner_address), parent);
      banner_above_ = new QCheckBox(QStringLiteral("显示在图标栏上方"), parent);
      banner_above_->setChecked(links.banner_above_toolbar);
      form->addRow(QStringLiteral("16.超链接网址"), link_address_);
      form->addRow(link_on_open_);
      form->addRow(link_on_close_);
      const BooksetValues values = ReadBooksetValues(folder_);
      home_prompt_ = new QCheckBox(QStringLiteral("28、启动E书时提示设置主页"), parent);
      // The file keeps the prompt as the string "1" or "0"; any other value reads as unticked.
      home_prompt_->setChecked(values.home_page_prompt == "1");
      home_address_ = new QLineEdit(ToQString(values.home_page_address), parent);
      form->addRow(home_prompt_);
      form->addRow(QStringLiteral("提示网址"), home_address_);
      break;
    }
    case SettingPage::kInterface2: {
      const BooksetValues values = ReadBooksetValues(folder_);
      pdf_watermark_ = new QLineEdit(ToQString(values.pdf_watermark), parent);
      form->addRow(QStringLiteral("pdf水印设置"), pdf_watermark_);
      index_link_ = new QLineEdit(ToQString(values.index_link_address), parent);
      index_name_ = new QLineEdit(ToQString(values.index_link_name), parent);
      // Limits the name to 8 characters in the editor.
      index_name_->setMaxLength(8);
      form->addRow(QStringLiteral("39.索引栏链接网址"), index_link_);
      form->addRow(QStringLiteral("显示名称"), index_name_);
      const SignatureOverlay overlay = ReadSignatureOverlay(folder_);
      auto* group = new QGroupBox(QStringLiteral("32.防拷屏签名设置"), parent);
      auto* inner = new QFormLayout(group);
      signature_text_ = new QLineEdit(ToQString(overlay.text), group);
      signature_font_ = new QLineEdit(ToQString(overlay.font_name), group);
      signature_size_ = new QSpinBox(group);
      signature_size_->setRange(1, 200);
      signature_size_->setValue(overlay.font_size);
      signature_opacity_ = new QSpinBox(group);
      signature_opacity_->setRange(1, 255);
      signature_opacity_->setValue(overlay.opacity);
      signature_white_ =
          new QCheckBox(QStringLiteral("白色为透明色(勾上该选项，透明度设置失效)"), group);
      signature_white_->setChecked(overlay.white_transparent);
      signature_picture_ = new QLineEdit(ToQString(overlay.picture), group);
      inner->addRow(QStringLiteral("签名文字："), signature_text_);
      inner->addRow(QStringLiteral("签名字体"), signature_font_);
      inner->addRow(QStringLiteral("字号"), signature_size_);
      inner->addRow(QStringLiteral("透明度：(1到255,255为不透明，1为透明)"), signature_opacity_);
      inner->addRow(signature_white_);
      inner->addRow(QStringLiteral("签名图片"), PathRow(signature_picture_, false));
      // The four boxes are left, top, width and height in this order, the same order StoreFiles
      // reads them back; 0 leaves the box to be placed automatically.
      const int box[] = {overlay.left, overlay.top, overlay.width, overlay.height};
      const char* names[] = {"左", "上", "宽", "高"};
      for (size_t i = 0; i < signature_box_.size(); ++i) {
        signature_box_[i] = new QSpinBox(group);
        signature_box_[i]->setRange(0, 9999);
        signature_box_[i]->setValue(box[i]);
        inner->addRow(QString::fromUtf8(names[i]), signature_box_[i]);
      }
      inner->addRow(new QLabel(QStringLiteral("签名框位置：(0 则自动调整)"), group));
      form->addRow(group);
      break;
    }
    case SettingPage::kOperation:
      AddTextTitle(form);
      backup_folder_ =
          new QLineEdit(ToQString(folder_.Remembered(RememberedPath::kBackupFolder)), parent);
      form->addRow(QStringLiteral("41.备份文件保存的路径："), PathRow(backup_folder_, true));
      page_editor_ =
          new QLineEdit(ToQString(folder_.Remembered(RememberedPath::kExternalPageEditor)), parent);
      form->addRow(QStringLiteral("57.网页外部编辑器"), PathRow(page_editor_, false));
      break;
    case SettingPage::kIcons: {
      std::error_code error;
      exe_icon_on_ = new QCheckBox(QStringLiteral("生成EXE图标"), parent);
      // Ticked when the folder already has an executable icon; the file box starts empty, and an
      // empty box keeps the existing icon.
      exe_icon_on_->setChecked(fs::exists(folder_.ExecutableIcon(), error));
      exe_icon_ = new QLineEdit(parent);
      form->addRow(new QLabel(QStringLiteral("70.设置生成的EXE文件图标"), parent));
      form->addRow(exe_icon_on_);
      form->addRow(QStringLiteral("图标文件"), PathRow(exe_icon_, false));
      form->addRow(new QLabel(QStringLiteral("71.自定义目录图标: 目录图标大小为16*16 BMP格式, "
                                             "以左上角(0,0)点颜色为透明色"),
                              parent));
      break;
    }
    case SettingPage::kTransitions: {
      transitions_ = new QListWidget(parent);
      for (int entry = 0; entry < kTransitionListSize; ++entry) {
        transitions_->addItem(Caption(TransitionCaption(entry)));
      }
      // The list position and the stored effect number are different values: TransitionListEntry
      // maps stored to row here, and StoredTransition maps back in Store.
      transitions_->setCurrentRow(TransitionListEntry(record_.Integer(s::kTransitionEffect)));
      transitions_->setMinimumHeight(220);
      const uint8_t target = record_.Byte(s::kTransitionTarget);
      transition_pictures_ = new QCheckBox(QStringLiteral("对图片进行效果显示"), parent);
      // Bit 1 applies the effect to pictures and bit 2 to pages, so both ticked store 3.
      transition_pictures_->setChecked((target & 1) != 0);
      transition_pages_ = new QCheckBox(QStringLiteral("对网页进行效果显示"), parent);
      transition_pages_->setChecked((target & 2) != 0);
      transition_preview_ = new QLabel(QStringLiteral("墨舟"), parent);
      transition_preview_->setAlignment(Qt::AlignCenter);
      transition_preview_->setMinimumSize(200, 80);
      transition_preview_->setStyleSheet(QStringLiteral("background: #3a6ea5; color: white;"));
      auto* preview = new QPushButton(QStringLiteral("效果预览"), parent);
      connect(preview, &QPushButton::clicked, this, [this] { PreviewTransition(); });
      form->addRow(transitions_);
      form->addRow(transition_pictures_);
      form->addRow(transition_pages_);
      form->addRow(preview, transition_preview_);
      break;
    }
    case SettingPage::kWebTemplate: {
      const fs::path current = folder_.path() / "htmlmodel.htm";
      std::error_code error;
      template_state_ = new QLabel(
          fs::exists(current, error) ? PathText(current) : QStringLiteral("(没有模板)"), parent);
      form->addRow(new QLabel(QStringLiteral("1.模板是一个网页，生成的网页套用它的外观。\n"
                                             "2.导入后在确定时保存到设置目录。\n"
                                             "3.清除模板后新网页不再套用。\n"
                                             "4.模板的图片等文件放在网页同名的files目录中。"),
                              parent));
      form->addRow(QStringLiteral("当前模板"), template_state_);
      auto* import_template = new QPushButton(QStringLiteral("导入模板"), parent);
      auto* clear_template = new QPushButton(QStringLiteral("清除模板"), parent);
      // The choice waits until Store; importing cancels a pending clear, and clearing forgets a
      // pending import.
      connect(import_template, &QPushButton::clicked, this, [this] {
        if (std::optional<fs::path> chosen =
                dialogs_.AskOpenPath({"导入模板", "网页(*.htm;*.html)|*.htm;*.html", {}, {}})) {
          new_template_ = *chosen;
          clear_template_ = false;
          template_state_->setText(PathText(*chosen));
        }
      });
      connect(clear_template, &QPushButton::clicked, this, [this] {
        new_template_.reset();
        clear_template_ = true;
        template_state_->setText(QStringLiteral("(没有模板)"));
      });
      form->addRow(import_template, clear_template);
      break;
    }
    case SettingPage::kWebSite: {
      const std::array<std::string, kSiteSnippets> stored = ReadSiteSnippets(folder_);
      const char* captions[] = {"增加网页BODY头html代码", "增加网页BODY尾html代码",
                                "增加网页HEAD间html代码(如关键字)"};
      for (int n = 0; n < kSiteSnippets; ++n) {
        snippets_[n] = new QPlainTextEdit(ToQString(stored[n]), parent);
        snippets_[n]->setMinimumHeight(110);
        form->addRow(new QLabel(QString::fromUtf8(captions[n]), parent));
        form->addRow(snippets_[n]);
      }
      break;
    }
    case SettingPage::kPictures: {
      skin_ = new QComboBox(parent);
      for (std::string_view name : SkinNames()) {
        skin_->addItem(Caption(name));
      }
      // A stored kCustomSkin ticks the custom box; a skin number outside the list shows the first
      // skin.
      const int skin = record_.Byte(s::kStartSkin);
      custom_skin_ = new QCheckBox(QStringLiteral("自定义皮肤"), parent);
      custom_skin_->setChecked(skin == kCustomSkin);
      skin_->setCurrentIndex(skin >= 0 && skin < skin_->count() ? skin : 0);
      form->addRow(QStringLiteral("80.启动时默认皮肤"), skin_);
      form->addRow(custom_skin_);
      AddPicture(form, "81.主窗体背景图片", kWindowBackgroundPicture, false);
      AddPicture(form, "82.图标栏背景图片", kToolbarBackgroundPicture, false);
      AddPicture(form, "83.主窗体标头图片", kBannerPicture, true);
      // When the banner controls do not exist yet, an empty widget takes their place in the row.
      form->addRow(banner_above_ != nullptr ? banner_above_ : new QWidget(parent));
      form->addRow(QStringLiteral("标头链接网址"),
                   banner_address_ != nullptr ? banner_address_ : new QWidget(parent));
      AddPicture(form, "84.目录背景图片", kCatalogueBackgroundPicture, false);
      AddPicture(form, "85.网页背景图片", kWebBackgroundPicture, false);
      break;
    }
    case SettingPage::kPageFlip:
      AddPicture(form, "120.文本左背景图片", kLeftPageBackground, false);
      AddPicture(form, "121.文本右背景图片", kRightPageBackground, false);
      AddPicture(form, "122.文本整页背景图片", kWholePageBackground, false);
      break;
  }
}

void SoftwareSettingsDialog::ShowColour(QPushButton* button, int32_t value) {
  // Black packs to 0 too, so it also shows as not chosen.
  if (value == 0) {  // not chosen: the window keeps the desktop's colour
    button->setStyleSheet(QString());
    button->setText(QStringLiteral("默认 (设置)"));
    return;
  }
  button->setText(QStringLiteral("设置"));
  const QColor colour = FromRecordColour(value);
  // The caption is black on light colours and white on dark ones (lightness above 128), so it
  // stays readable.
  button->setStyleSheet(QStringLiteral("background-color: %1; color: %2;")
                            .arg(colour.name(), colour.lightness() > 128
                                                    ? QStringLiteral("black")
                                                    : QStringLiteral("white")));
}

// A page transition shown on the preview box: it slides in from the side the effect
// names, as the document pane does for pictures and pages.
void SoftwareSettingsDialog::PreviewTransition() {
  // Slides the preview from one label width to its left back to its own place in 400 ms; the
  // animation deletes itself when it stops, so each click starts a new one.
  auto* animation = new QPropertyAnimation(transition_preview_, "pos", this);
  const QPoint end = transition_preview_->pos();
  animation->setStartValue(end - QPoint(transition_preview_->width(), 0));
  animation->setEndValue(end);
  animation->setDuration(400);
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

QWidget* SoftwareSettingsDialog::FieldControl(std::string_view caption) const {
  for (const auto& control : fields_) {
    if (control.field->caption == caption) {
      return control.widget;
    }
  }
  return nullptr;
}

bool SoftwareSettingsDialog::Store() {
  // The files go first; the record file is saved last, so a failed save still leaves the files
  // written.
  StoreFiles();
  for (const auto& control : fields_) {
    const SettingField& field = *control.field;
    switch (field.kind) {
      case SettingKind::kSwitch:
        // Each cast relies on AddFields having created the widget type that matches the field's
        // kind.
        record_.SetSwitch(field.offset, static_cast<QCheckBox*>(control.widget)->isChecked());
        break;
      case SettingKind::kInvertedSwitch:
        record_.SetSwitch(field.offset, !static_cast<QCheckBox*>(control.widget)->isChecked());
        break;
      case SettingKind::kColour:
        record_.SetInteger(field.offset, control.colour);
        break;
      case SettingKind::kByteNumber:
        record_.SetByte(field.offset,
                        static_cast<uint8_t>(static_cast<QSpinBox*>(control.widget)->value()));
        break;
      case SettingKind::kNumber:
        record_.SetInteger(field.offset, static_cast<QSpinBox*>(control.widget)->value());
        break;
      case SettingKind::kText:
        record_.SetText(
            {field.offset, field.width},
            gbk::FromUtf8Lossy(ToUtf8(static_cast<QLineEdit*>(control.widget)->text())));
        break;
    }
  }
  record_.SetInteger(s::kTransitionEffect, StoredTransition(transitions_->currentRow()));
  record_.SetByte(s::kTransitionTarget,
                  static_cast<uint8_t>((transition_pictures_->isChecked() ? 1 : 0) |
                                       (transition_pages_->isChecked() ? 2 : 0)));
  record_.SetByte(
      s::kStartSkin,
      static_cast<uint8_t>(custom_skin_->isChecked() ? kCustomSkin : skin_->currentIndex()));
  StorePictures();
  // Runs after every field is set and before the save, so the saved record includes what this rule
  // changes.
  record_.ApplyMenuTextColourRule();
  // A failed save is reported and returns false, which keeps the dialog open with the user's
  // edits.
  if (Status saved = SaveSettingsFile(folder_.RecordFile(), record_, true); !saved.ok()) {
    prompts_.Tell(saved.message());
    return false;
  }
  return true;
}

// The values kept outside the record. Their writes go on after a failure of one of
// them: a lost file is a lost look, not lost work.
void SoftwareSettingsDialog::StoreFiles() {
  (void)folder_.Prepare();
  // Read first so the values of this file that the dialog does not show are written back
  // unchanged.
  BooksetValues values = ReadBooksetValues(folder_);
  values.index_link_address = ToUtf8(index_link_->text());
  values.index_link_name = ToUtf8(index_name_->text());
  values.home_page_prompt = home_prompt_->isChecked() ? "1" : "0";
  values.home_page_address = ToUtf8(home_address_->text());
  values.pdf_watermark = ToUtf8(pdf_watermark_->text());
  (void)WriteBooksetValues(folder_, values);
  SignatureOverlay overlay;
  overlay.text = ToUtf8(signature_text_->text());
  overlay.font_name = ToUtf8(signature_font_->text());
  overlay.font_size = signature_size_->value();
  overlay.picture = ToUtf8(signature_picture_->text());
  overlay.left = signature_box_[0]->value();
  overlay.top = signature_box_[1]->value();
  overlay.width = signature_box_[2]->value();
  overlay.height = signature_box_[3]->value();
  overlay.opacity = signature_opacity_->value();
  overlay.white_transparent = signature_white_->isChecked();
  (void)WriteSignatureOverlay(folder_, overlay);

  std::array<std::string, kSiteSnippets> snippets;
  for (int n = 0; n < kSiteSnippets; ++n) {
    snippets[n] = ToUtf8(snippets_[n]->toPlainText());
  }
  (void)WriteSiteSnippets(folder_, snippets);
  (void)WriteSummaryTemplate(folder_, ToUtf8(summary_template_->toPlainText()));
  (void)folder_.Remember(RememberedPath::kBackupFolder, ToUtf8(backup_folder_->text()));
  (void)folder_.Remember(RememberedPath::kExternalPageEditor, ToUtf8(page_editor_->text()));
  (void)WriteLinkSettings(
      folder_, LinkSettings{ToUtf8(link_address_->text()), ToUtf8(banner_address_->text()),
                            link_on_open_->isChecked(), banner_above_->isChecked(),
                            link_on_close_->isChecked()});
  StoreTextTitle();
  // The error_code overloads report failures without throwing; none of the errors below is
  // checked.
  std::error_code error;
  fs::remove(folder_.PictureFolder() / "about.txt", error);
  fs::remove(folder_.PictureFolder() / "about.dat", error);
  // Unticked removes the icon; ticked with a path copies it over the old one; ticked with an empty
  // box keeps what is there.
  if (!exe_icon_on_->isChecked()) {
    fs::remove(folder_.ExecutableIcon(), error);
  } else if (!exe_icon_->text().isEmpty()) {
    fs::copy_file(ToPath(exe_icon_->text()), folder_.ExecutableIcon(),
                  fs::copy_options::overwrite_existing, error);
  }
  const fs::path template_page = folder_.path() / "htmlmodel.htm";
  // Both a clear and a new import first remove the old page and its files folder, so no files from
  // the old template remain.
  if (clear_template_ || new_template_) {
    fs::remove(template_page, error);
    fs::remove_all(folder_.path() / "htmlmodel.files", error);
  }
  if (new_template_) {
    fs::copy_file(*new_template_, template_page, fs::copy_options::overwrite_existing, error);
    // The template's files folder is the page's stem plus ".files" beside it: importing look.htm
    // also copies look.files, renamed htmlmodel.files.
    const fs::path files =
        new_template_->parent_path() / (new_template_->stem().string() + ".files");
    if (fs::is_directory(files, error)) {
      fs::copy(files, folder_.path() / "htmlmodel.files", fs::copy_options::recursive, error);
    }
  }
}

// "55.文本文档标题": the font fields, filled by hand or from the font dialog, the
// colour and "居中".
void SoftwareSettingsDialog::AddTextTitle(QFormLayout* form) {
  const std::optional<TextTitleFormat> stored = ReadTextTitleFormat(folder_);
  // With no stored format the group starts unticked, showing 宋体 at 16 points.
  const TextTitleFormat format = stored.value_or(TextTitleFormat{"宋体", 16});
  auto* group = new QGroupBox(QStringLiteral("55.文本文档标题"), form->parentWidget());
  group->setCheckable(true);
  group->setChecked(stored.has_value());
  auto* inner = new QFormLayout(group);
  title_.group = group;
  title_.font = new QLineEdit(ToQString(format.font), group);
  title_.size = new QSpinBox(group);
  title_.size->setRange(1, 200);
  title_.size->setValue(format.point_size);
  title_.bold = new QCheckBox(QStringLiteral("粗体"), group);
  title_.bold->setChecked(format.bold);
  title_.centred = new QCheckBox(QStringLiteral("居中"), group);
  title_.centred->setChecked(format.centred);
  title_.colour = format.colour;
  // Italic, underline and strike-out have no boxes of their own; they are kept in title_ and
  // change only through the font dialog.
  title_.italic = format.italic;
  title_.underline = format.underline;
  title_.strike = format.strike;
  auto* choose = new QPushButton(QStringLiteral("设置"), group);
  connect(choose, &QPushButton::clicked, this, [this] {
    QFont font(title_.font->text(), title_.size->value());
    font.setBold(title_.bold->isChecked());
    font.setItalic(title_.italic);
    font.setUnderline(title_.underline);
    font.setStrikeOut(title_.strike);
    bool chosen = false;
    font = QFontDialog::getFont(&chosen, font, this, QStringLiteral("55.文本文档标题"));
    if (chosen) {
      title_.font->setText(font.family());
      // A font sized in pixels reports a point size of -1, so the size is kept at 1 or more.
      title_.size->setValue(std::max(1, font.pointSize()));
      title_.bold->setChecked(font.bold());
      title_.italic = font.italic();
      title_.underline = font.underline();
      title_.strike = font.strikeOut();
    }
  });
  auto* colour = new QPushButton(QStringLiteral("颜色"), group);
  ShowColour(colour, title_.colour);
  connect(colour, &QPushButton::clicked, this, [this, colour] {
    const QColor chosen = QColorDialog::getColor(FromRecordColour(title_.colour), this);
    if (chosen.isValid()) {
      title_.colour = ToRecordColour(chosen);
      ShowColour(colour, title_.colour);
    }
  });
  inner->addRow(QStringLiteral("字体"), title_.font);
  inner->addRow(QStringLiteral("字号"), title_.size);
  inner->addRow(title_.bold);
  inner->addRow(title_.centred);
  inner->addRow(choose, colour);
  form->addRow(group);
}

void SoftwareSettingsDialog::StoreTextTitle() {
  // An unticked group or a blank font name removes the stored format instead of writing one.
  if (!title_.group->isChecked() || title_.font->text().trimmed().isEmpty()) {
    RemoveTextTitleFormat(folder_);
    return;
  }
  TextTitleFormat format;
  format.font = ToUtf8(title_.font->text().trimmed());
  format.point_size = title_.size->value();
  format.colour = title_.colour;
  format.bold = title_.bold->isChecked();
  format.italic = title_.italic;
  format.underline = title_.underline;
  format.strike = title_.strike;
  format.centred = title_.centred->isChecked();
  (void)WriteTextTitleFormat(folder_, format);
}

void SoftwareSettingsDialog::StorePictures() {
  for (const PictureControl& picture : pictures_) {
    // Unticked removes the slot's picture; ticked with a new file stores it; ticked without a new
    // file keeps the existing picture.
    if (!picture.enabled->isChecked()) {
      (void)RemovePicture(folder_, picture.slot);
    } else if (picture.chosen) {
      if (Status stored = StorePicture(folder_, picture.slot, *picture.chosen); !stored.ok()) {
        prompts_.Tell(stored.message());
      }
    }
    // The record's web background form follows the file actually in the folder after this store,
    // and is 0 when there is none.
    if (picture.slot.stem == kWebBackgroundPicture.stem) {
      const std::optional<fs::path> file = FindPicture(folder_, picture.slot);
      record_.SetByte(s::kWebBackgroundForm,
                      static_cast<uint8_t>(file ? WebBackgroundForm(*file) : 0));
    }
  }
}

void SoftwareSettingsDialog::ExportAll() {
  // Suggests "mzbook.set"; cancelling the dialog does nothing.
  const std::optional<fs::path> target =
      dialogs_.AskSavePath({"设置另存为", std::string(kSettingsFilter), {}, "mzbook.set"});
  if (!target) {
    return;
  }
  if (Status saved = ExportSettings(folder_, *target, SystemRandom()); !saved.ok()) {
    prompts_.Tell(saved.message());
  }
}

void SoftwareSettingsDialog::ImportAll() {
  const std::optional<fs::path> source =
      dialogs_.AskOpenPath({"导入设置", std::string(kSettingsFilter), {}, {}});
  if (!source) {
    return;
  }
  if (Status imported = ImportSettings(folder_, *source); !imported.ok()) {
    prompts_.Tell(imported.message());
    return;
  }
  // record_ is reloaded from the imported record file, and the dialog then closes through reject
  // so Store cannot write the old control values over the import.
  record_ = ReadSettingsFile(folder_.RecordFile()).record;
  prompts_.Tell("设置已导入，重新打开设置窗口后显示导入的设置。");
  reject();  // the controls show the old values: reopened, they show the imported ones
}

void SoftwareSettingsDialog::RestoreDefaults() {
  if (prompts_.Ask(Message{
          "是否清空设置，恢复默认设置？", {}, MessageButtons::kYesNo, MessageIcon::kQuestion}) !=
      MessageAnswer::kYes) {
    return;
  }
  // Only the folder is reset; record_ and the open controls are left as they are.
  RestoreDefaultSettings(folder_);
  prompts_.Tell("重启软件后生效!");
}

}  // namespace mz::gui
