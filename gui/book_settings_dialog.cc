/*
 * A tabbed dialog of eight pages edits one book's settings. Most controls are made through Switch,
 * Number, Text and Choice, which record a Binding: page, setting key, widget, a function that
 * shows a printed value and one that reads the control back. Load fills bindings from a
 * BookSettings, and Collected or Accept lay the controls' values over loaded_ through the key
 * table, so settings no control covers are kept. The start and end screens and the upgrade
 * password are written only by Accept. The about texts and pictures and the e-book information are
 * written at once by their own buttons, each followed by MarkChanged.
 */
#include "book_settings_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "about_window.h"
#include "app/book_settings_configuration.h"
#include "app/book_settings_file.h"
#include "app/book_settings_keys.h"
#include "app/book_version_file.h"
#include "base/atomic_file.h"
#include "base/gbk.h"
#include "base/random.h"
#include "dialog_frame.h"
#include "qt_text.h"
#include "screen_window.h"

namespace mz::gui {
namespace {

// These indexes are also the tab indexes, as the constructor adds the pages in this order; each
// binding keeps one so Load can refill a single tab and Accept can switch to the tab of a rejected
// value.
enum Page {
  kBasic,
  kOpening,
  kPermissions,
  kStartScreen,
  kEndScreen,
  kAbout,
  kInformation,
  kUpgrade
};

QLabel* Caption(const char* text, QWidget* parent) {
  return new QLabel(QString::fromUtf8(text), parent);
}

// A row of widgets and captions, left-aligned.
QHBoxLayout* Row(std::initializer_list<QWidget*> widgets) {
  // The layout is returned without a parent; the caller's addLayout takes it over.
  auto* row = new QHBoxLayout;
  for (QWidget* widget : widgets) {
    row->addWidget(widget);
  }
  row->addStretch(1);
  return row;
}

QVBoxLayout* PageLayout(QWidget* page) {
  auto* layout = new QVBoxLayout(page);
  layout->setSpacing(4);
  return layout;
}

// The key must be one the key table knows, as the lookup result is used without a check; every
// binding's key goes through here in Load.
std::string Print(std::string_view key, const BookSettings& settings) {
  return FindBookSettingKey(key)->print(settings);
}

}  // namespace

// Indexed by Page, so the order here must match the enum; the vector is built on the first call
// and shared after that.
const std::vector<QString>& BookSettingsDialog::PageNames() {
  static const std::vector<QString> names = {
      QStringLiteral("基本信息"), QStringLiteral("打开方式"), QStringLiteral("权限设置"),
      QStringLiteral("启动封面"), QStringLiteral("结尾画面"), QStringLiteral("关于设置"),
      QStringLiteral("E书信息"),  QStringLiteral("升级设置"),
  };
  return names;
}

// loaded_ is read once here and is the base that Collected and Accept start from, and that
// ImportSettings replaces.
BookSettingsDialog::BookSettingsDialog(Workbench& workbench, Prompts& prompts, FileDialogs& dialogs,
                                       QWidget* parent, std::filesystem::path settings_folder)
    : QDialog(parent),
      workbench_(workbench),
      prompts_(prompts),
      dialogs_(dialogs),
      loaded_(ReadBookSettings(workbench)),
      settings_folder_(std::move(settings_folder)) {
  setWindowTitle(QStringLiteral("设置"));
  UsePlainFrame(*this, DialogSize::kFitsContents);
  auto* layout = new QVBoxLayout(this);
  pages_ = new QTabWidget(this);
  layout->addWidget(pages_);
  // Building each page also appends its bindings, so every page must exist before the Load call
  // below.
  pages_->addTab(BasicPage(), PageNames()[kBasic]);
  pages_->addTab(OpeningPage(), PageNames()[kOpening]);
  pages_->addTab(PermissionsPage(), PageNames()[kPermissions]);
  pages_->addTab(StartScreenPage(), PageNames()[kStartScreen]);
  pages_->addTab(EndScreenPage(), PageNames()[kEndScreen]);
  pages_->addTab(AboutPage(), PageNames()[kAbout]);
  pages_->addTab(InformationPage(), PageNames()[kInformation]);
  pages_->addTab(UpgradePage(), PageNames()[kUpgrade]);

  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
  QPushButton* defaults =
      buttons->addButton(QStringLiteral("设成默认值"), QDialogButtonBox::ResetRole);
  QPushButton* exporting = buttons->addButton(QStringLiteral("导出"), QDialogButtonBox::ActionRole);
  QPushButton* importing = buttons->addButton(QStringLiteral("导入"), QDialogButtonBox::ActionRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &BookSettingsDialog::Accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(defaults, &QPushButton::clicked, this, &BookSettingsDialog::SetPageToDefaults);
  connect(exporting, &QPushButton::clicked, this, &BookSettingsDialog::ExportSettings);
  connect(importing, &QPushButton::clicked, this, &BookSettingsDialog::ImportSettings);
  layout->addWidget(buttons);
  // The two screens are not bindings: they come from the settings folder, and LoadScreen does
  // nothing when none was given.
  Load(loaded_);
  LoadScreen(Screen::kStart);
  LoadScreen(Screen::kEnd);
}

void BookSettingsDialog::OpenPage(int page) {
  // An out-of-range page is pulled to the nearest tab: with eight tabs, 12 opens the last one (7)
  // and -1 opens the first (0).
  pages_->setCurrentIndex(std::clamp(page, 0, pages_->count() - 1));
}

// Returns the widget of the first binding with this key, or nullptr for a key no control is bound
// to, such as the about or information boxes.
QWidget* BookSettingsDialog::control(std::string_view key) const {
  for (const Binding& binding : bindings_) {
    if (binding.key == key) {
      return binding.widget;
    }
  }
  return nullptr;
}

// --- Bindings ---

QCheckBox* BookSettingsDialog::Switch(int page, std::string_view key, const char* caption) {
  // Only the text "1" checks the box; any other value, including an empty one, shows it unchecked,
  // and reading it back always gives "1" or "0".
  auto* box = new QCheckBox(QString::fromUtf8(caption));
  bindings_.push_back({page, key, box,
                       [box](const std::string& value) { box->setChecked(value == "1"); },
                       [box] { return std::string(box->isChecked() ? "1" : "0"); }});
  return box;
}

// The range is set before the binding, so the show function below clamps into it.
QSpinBox* BookSettingsDialog::Number(int page, std::string_view key, int lowest, int highest) {
  auto* box = new QSpinBox;
  box->setRange(lowest, highest);
  bindings_.push_back({page, key, box,
                       [box](const std::string& value) {
                         // A book's bytes may hold any number: the box shows it limited.
                         const qlonglong number = QString::fromStdString(value).toLongLong();
                         // Text that is not a number reads as 0 and is then clamped too: for
                         // scroll-speed (1 to 200), "500" shows 200 and "abc" shows 1, and that
                         // clamped number is what Accept writes back.
                         box->setValue(static_cast<int>(
                             std::clamp<qlonglong>(number, box->minimum(), box->maximum())));
                       },
                       [box] { return std::to_string(box->value()); }});
  return box;
}

// max_length limits the box in QString characters; the text is read back with toStdString.
QLineEdit* BookSettingsDialog::Text(int page, std::string_view key, int max_length) {
  auto* box = new QLineEdit;
  box->setMaxLength(max_length);
  box->setMinimumWidth(320);
  bindings_.push_back(
      {page, key, box,
       [box](const std::string& value) { box->setText(QString::fromStdString(value)); },
       [box] { return box->text().toStdString(); }});
  return box;
}

// choices must not be empty, as front() is taken; the first button stands for the whole group as
// the binding's widget, so Accept focuses it on a rejected value and control() returns it.
void BookSettingsDialog::Choice(int page, std::string_view key,
                                std::vector<std::pair<QRadioButton*, std::string>> choices) {
  QWidget* first = choices.front().first;
  bindings_.push_back({page, key, first,
                       [choices](const std::string& value) {
                         for (const auto& [button, name] : choices) {
                           // A checked auto-exclusive button cannot be unchecked, so exclusivity
                           // is switched off while setting each state; a value that matches no
                           // name then leaves every button unchecked.
                           button->setAutoExclusive(false);
                           button->setChecked(name == value);
                           button->setAutoExclusive(true);
                         }
                       },
                       // No choice checked (a read-only book): the value stays.
                       [choices] {
                         for (const auto& [button, name] : choices) {
                           if (button->isChecked()) {
                             return name;
                           }
                         }
                         // An empty value is what the callers test for: Accept skips it for
                         // opening-mode and Collected skips empty values in general.
                         return std::string();
                       }});
}

void BookSettingsDialog::Load(const BookSettings& settings, int only_page) {
  for (const Binding& binding : bindings_) {
    if (only_page < 0 || binding.page == only_page) {
      // A negative only_page loads every binding; SetPageToDefaults passes the current tab to
      // refill that tab alone.
      binding.show(Print(binding.key, settings));
    }
  }
}

BookSettings BookSettingsDialog::Collected() const {
  // Used for export, as the base of an import and for the defaults, so it includes edits not yet
  // accepted.
  BookSettings settings = loaded_;
  for (const Binding& binding : bindings_) {
    // Empty values are skipped so they keep the value from loaded_, except for title, notice and
    // comment-address, which may be emptied on purpose; the read status is discarded, so a value
    // the key refuses leaves loaded_'s value in place.
    const std::string value = binding.value();
    if (!value.empty() || binding.key == "title" || binding.key == "notice" ||
        binding.key == "comment-address") {
      (void)FindBookSettingKey(binding.key)->read(value, settings);
    }
  }
  return settings;
}

// --- Buttons ---

void BookSettingsDialog::Accept() {
  BookSettings settings = loaded_;
  for (const Binding& binding : bindings_) {
    const std::string value = binding.value();
    // opening-mode is the only key whose empty value is skipped; any other empty value goes to the
    // parser below and may be refused.
    if (value.empty() && binding.key == "opening-mode") {
      continue;  // a read-only book keeps its mode
    }
    // Each control goes through the same "key=value" parser as a text assignment; the first
    // refusal shows its tab, focuses its widget, tells the message and returns before anything is
    // stored.
    if (Status read = ReadBookSettingAssignment(std::string(binding.key) + "=" + value, settings);
        !read.ok()) {
      pages_->setCurrentIndex(binding.page);
      binding.widget->setFocus();
      prompts_.Tell(read.message());
      return;
    }
  }
  // The settings are stored before the password and the screens, and a failure here returns, so
  // neither of those is written then.
  if (Status stored = StoreBookSettings(workbench_, settings); !stored.ok()) {
    prompts_.Tell(stored.message());
    return;
  }
  if (!upgrade_password_->text().isEmpty()) {
    // A stored password is never shown back: an empty box leaves it as it is.
    BookSettingsRecord& record = workbench_.blocks().settings;
    // The typed text is converted to GBK before it is set; a failure is told, but the screens are
    // still stored and the dialog still closes.
    if (Status set = workbench_.access().SetUpgradePassword(
            record, gbk::FromUtf8Lossy(upgrade_password_->text().toStdString()));
        !set.ok()) {
      prompts_.Tell(set.message());
    }
  }
  // Each screen is stored even when the other one failed; each failure is told on its own.
  if (!settings_folder_.empty()) {
    for (Screen screen : {Screen::kStart, Screen::kEnd}) {
      if (Status stored = StoreScreen(ScreenFolder(settings_folder_), screen, ScreenChosen(screen));
          !stored.ok()) {
        prompts_.Tell(stored.message());
      }
    }
  }
  // Told on every path that reaches here, including after a password or screen failure, and then
  // the dialog closes.
  prompts_.Tell(kBookSettingsTakeEffectMessage);
  accept();
}

void BookSettingsDialog::SetPageToDefaults() {
  // Starts from the current controls, not from loaded_, so a full BookSettings exists even though
  // only one tab is refilled.
  BookSettings defaults = Collected();
  BookSettingsRecord fresh;
  // A fresh record is made, but it carries over the hidden menu key and the notes file name from
  // the current settings.
  fresh.ResetForNewBook(defaults.record.hidden_menu_key(), defaults.record.notes_file_name());
  defaults.record = fresh;
  defaults.header.set_free_reading_count(0);
  defaults.header.set_remember_password_off(0);
  defaults.header.set_browse_floating_window(0);
  defaults.opening_mode = OpeningMode::kNormal;
  defaults.comment_address.clear();
  // Only the current tab is refilled, so edits on the other tabs stay; nothing is stored until
  // Accept.
  Load(defaults, pages_->currentIndex());
}

void BookSettingsDialog::ExportSettings() {
  const std::optional<std::filesystem::path> path = dialogs_.AskSavePath(
      {std::string(kSettingsFileExportTitle), std::string(kSettingsFileFilter), {}, {}});
  if (!path) {
    return;
  }
  // The exported file holds the controls' current values, whether or not they were accepted.
  if (Status written = ExportSettingsFile(*path, Collected()); !written.ok()) {
    prompts_.Tell(written.message());
  }
}

void BookSettingsDialog::ImportSettings() {
  const std::optional<std::filesystem::path> path = dialogs_.AskOpenPath(
      {std::string(kSettingsFileImportTitle), std::string(kSettingsFileFilter), {}, {}});
  if (!path) {
    return;
  }
  // The current controls are handed in as the base that the file is applied to.
  Result<BookSettings> imported = ImportSettingsFile(*path, Collected());
  if (!imported.ok()) {
    prompts_.Tell(imported.status().message());
    return;
  }
  // The imported settings become the new base for Collected and Accept, and every tab is refilled;
  // screens, about pictures and information are not touched.
  loaded_ = *imported;
  Load(loaded_);
}

// --- Pages ---

QWidget* BookSettingsDialog::BasicPage() {
  auto* page = new QWidget;
  QVBoxLayout* layout = PageLayout(page);
  QLineEdit* title = Text(kBasic, "title", 60);
  title->setPlaceholderText(QStringLiteral("最多30个汉字"));
  layout->addLayout(Row({Caption("1.主窗口标题栏文字：", page), title}));
  QLineEdit* notice = Text(kBasic, "notice", 80);
  notice->setPlaceholderText(QStringLiteral("最多33个汉字"));
  layout->addLayout(Row({Caption("2.文书提示信息：", page), notice}));

  auto* music = new QGroupBox(QStringLiteral("音乐设置"), page);
  auto* music_layout = new QVBoxLayout(music);
  music_layout->addLayout(
      Row({Switch(kBasic, "music-at-start", "3.启动时音乐或视频开"),
           Switch(kBasic, "music-progress-bar", "4.播放背景音乐时显示进度条")}));
  music_layout->addLayout(
      Row({Switch(kBasic, "music-follows-entries", "5.到有/无音乐目录音乐自动开/关"),
           Switch(kBasic, "music-no-loop", "6.音乐不进行循环播放"),
           Switch(kBasic, "next-entry-after-music", "6.1 目录音乐播放完跳到下一目录")}));
  layout->addWidget(music);

  layout->addLayout(
      Row({Switch(kBasic, "web-double-click-scroll", "7.网页双击自滚动"), Caption("滚动速度", page),
           Number(kBasic, "scroll-speed", 1, 200), Caption("(范围1-200)", page)}));
  layout->addWidget(Switch(kBasic, "pdf-toolbar-hidden", "8.PDF文件不显示工具栏"));
  layout->addWidget(Switch(kBasic, "hidden-entries-in-new-window", "9.隐藏目录在新窗口中打开显示"));
  layout->addWidget(Switch(kBasic, "catalogue-hidden-on-open", "10.打开文书时目录隐藏"));
  layout->addWidget(Switch(kBasic, "floating-window-off", "11.普通打开方式不显示悬浮窗"));

  auto* pictures = new QGroupBox(QStringLiteral("13.图片显示设置"), page);
  auto* normal = new QRadioButton(QStringLiteral("正常显示"));
  auto* width = new QRadioButton(QStringLiteral("适合宽度"));
  auto* height = new QRadioButton(QStringLiteral("适合高度"));
  auto* whole = new QRadioButton(QStringLiteral("全部可视"));
  // The names here are the values the picture-fit key prints and reads; a value matching none of
  // them leaves all four unchecked.
  Choice(kBasic, "picture-fit",
         {{normal, "normal"}, {width, "width"}, {height, "height"}, {whole, "whole"}});
  auto* picture_layout = new QVBoxLayout(pictures);
  picture_layout->addLayout(Row({normal, width, height, whole}));
  picture_layout->addWidget(Switch(kBasic, "picture-icons-hidden", "不显示图片操作图标"));
  layout->addWidget(pictures);

  layout->addLayout(Row({Switch(kBasic, "comments-shown", "15.显示电子书评论 评论网址"),
                         Text(kBasic, "comment-address", 1024)}));
  layout->addWidget(Switch(kBasic, "font-zoom-icons", "16.文本格式显示字体缩放图标"));
  layout->addLayout(Row({Caption("17.首页图标链接到第", page),
                         Number(kBasic, "home-entry", 0, 99999), Caption("个目录", page)}));
  layout->addStretch(1);
  return page;
}

QWidget* BookSettingsDialog::OpeningPage() {
  auto* page = new QWidget;
  QVBoxLayout* layout = PageLayout(page);
  auto* mode = new QGroupBox(QStringLiteral("20.文书打开方式"), page);
  auto* normal = new QRadioButton(QStringLiteral("普通模式打开"));
  auto* browse = new QRadioButton(QStringLiteral("浏览模式打开(另存为和生成可执行文件时有效)"));
  // A read-only book can leave both unchecked, which is why Accept skips an empty opening-mode.
  Choice(kOpening, "opening-mode", {{normal, "normal"}, {browse, "browse"}});
  auto* mode_layout = new QVBoxLayout(mode);
  mode_layout->addWidget(normal);
  mode_layout->addWidget(browse);
  mode_layout->addWidget(Caption("普通方式：打开可编辑、可新建", mode));
  mode_layout->addWidget(Caption("浏览方式：打开不可编辑、也不可新建，一般在发布时用", mode));
  layout->addWidget(mode);

  auto* options = new QGroupBox(QStringLiteral("浏览模式打开时的选项设置"), page);
  auto* options_layout = new QVBoxLayout(options);
  // Each pair becomes one Switch on the opening tab, in this order from top to bottom.
  const std::pair<std::string_view, const char*> switches[] = {
      {"browse-floating-window", "22.显示悬浮窗"},
      {"toolbar-hidden", "23.不显示图标栏"},
      {"settings-option-hidden", "24.不显示设置选项"},
      {"full-screen", "25.启动时全屏显示"},
      {"empty-content-hidden", "26.内容为空时不显示"},
      {"desktop-shortcut", "27.E书创建桌面快捷方式(部分垃圾杀毒软件会误报生成桌面快捷方式)"},
      {"multi-link-package", "28.文件为多链接打包(打包整个网站要设该选项)"},
      {"space-enter-page-turn-off", "29.不启动空格及回车快捷翻页"},
      {"catalogue-expanded", "30.启动电子书时全部目录展开"},
      {"magnifier-option-hidden", "31.更多选项里不显示放大镜"},
      {"skin-option-hidden", "32.更多选项里不显示皮肤设置"},
      {"attachment-save-as-hidden", "33.不显示附件另存按钮"},
      {"catalogue-export-menu-hidden", "34、目录框右键不显示导出菜单"},
      {"office-only", "35、Office文档只允许Office软件打开"},
  };
  for (const auto& [key, caption] : switches) {
    options_layout->addWidget(Switch(kOpening, key, caption));
  }
  layout->addWidget(options);
  layout->addStretch(1);
  return page;
}

QWidget* BookSettingsDialog::PermissionsPage() {
  auto* page = new QWidget;
  QVBoxLayout* layout = PageLayout(page);
  auto* reading =
      new QGroupBox(QStringLiteral("设置阅读密码(浏览打开方式且阅读密码不能为空有效)"), page);
  auto* reading_layout = new QVBoxLayout(reading);
  reading_layout->addWidget(Caption("阅读密码在“密码修改”菜单里设置", reading));
  reading_layout->addLayout(Row({Number(kPermissions, "free-reading-count", 0, 99999),
                                 Caption("个目录数后，需要阅读密码", reading)}));
  reading_layout->addWidget(Switch(kPermissions, "allow-saved-password", "43.允许保存密码"));
  layout->addWidget(reading);

  auto* menus = new QGroupBox(QStringLiteral("41.不显示的菜单设置"), page);
  auto* menu_layout = new QHBoxLayout(menus);
  const std::pair<std::string_view, const char*> menu_flags[] = {
      {"hide-file-menu", "文件"},
      {"hide-make-executable", "生成可执行文件"},
      {"hide-password-menu", "密码修改"},
      {"hide-help-menu", "帮助"},
      {"hide-information-menu", "软件信息"},
      {"hide-assistant-menu", "文书助手"},
  };
  for (const auto& [key, caption] : menu_flags) {
    menu_layout->addWidget(Switch(kPermissions, key, caption));
  }
  layout->addWidget(menus);

  auto* icons = new QGroupBox(QStringLiteral("42.不显示图标设置"), page);
  auto* icon_layout = new QVBoxLayout(icons);
  const std::pair<std::string_view, const char*> icon_flags[] = {
      {"hide-catalogue-icon", "目录关、开"},
      {"hide-back-forward-icons", "前进、后退"},
      {"hide-page-icons", "上、下一页"},
      {"hide-home-icon", "主页"},
      {"hide-find-icon", "查找"},
      {"hide-print-icon", "打印图标"},
      {"hide-notes-button", "读书笔记"},
      {"hide-options-icon", "选项图标"},
      {"hide-about-icon", "关于"},
  };
  auto* first_row = new QHBoxLayout;
  auto* second_row = new QHBoxLayout;
  // placed counts from 0, so the first five switches (0 to 4) go to the first row and the
  // remaining four to the second.
  int placed = 0;
  for (const auto& [key, caption] : icon_flags) {
    (placed++ < 5 ? first_row : second_row)->addWidget(Switch(kPermissions, key, caption));
  }
  icon_layout->addLayout(first_row);
  icon_layout->addLayout(second_row);
  icon_layout->addWidget(Caption("整个图标栏不显示到打开方式中设置第23项", icons));
  layout->addWidget(icons);
  layout->addStretch(1);
  return page;
}

// The two boxes are bindings of the given page, so the size values are stored with the rest of the
// settings on Accept.
QWidget* BookSettingsDialog::SizeBox(int page, std::string_view width, std::string_view height) {
  auto* size = new QGroupBox(QStringLiteral("指定封面大小"));
  auto* size_layout = new QHBoxLayout(size);
  size_layout->addWidget(Caption("宽度：", size));
  size_layout->addWidget(Number(page, width, 0, 9999));
  size_layout->addWidget(Caption("高度：", size));
  size_layout->addWidget(Number(page, height, 0, 9999));
  size_layout->addWidget(Caption("(0 = 默认大小)", size));
  return size;
}

QWidget* BookSettingsDialog::StartScreenPage() {
  auto* page = new QWidget;
  QVBoxLayout* layout = PageLayout(page);
  layout->addWidget(ScreenChoices(Screen::kStart));
  // The click delay may be 0 but the auto-close wait starts at 2 seconds.
  layout->addLayout(
      Row({Caption("等待", page), Number(kStartScreen, "start-click-delay", 0, 60),
           Caption("秒可点击进入", page), Number(kStartScreen, "start-auto-close", 2, 60),
           Caption("秒自动进入", page)}));
  layout->addWidget(SizeBox(kStartScreen, "start-width", "start-height"));
  layout->addStretch(1);
  return page;
}

QWidget* BookSettingsDialog::EndScreenPage() {
  auto* page = new QWidget;
  QVBoxLayout* layout = PageLayout(page);
  layout->addWidget(ScreenChoices(Screen::kEnd));
  layout->addLayout(Row({Caption("等待", page), Number(kEndScreen, "end-close-delay", 0, 60),
                         Caption("秒关闭", page)}));
  layout->addWidget(SizeBox(kEndScreen, "end-width", "end-height"));
  layout->addStretch(1);
  return page;
}

QWidget* BookSettingsDialog::ScreenChoices(Screen screen) {
  const bool start = screen == Screen::kStart;
  ScreenControls& controls = screen_controls(screen);
  auto* box = new QWidget;
  auto* layout = new QHBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  // The three radio buttons end up under the same parent widget, so they form one exclusive group
  // per screen.
  auto* choices = new QVBoxLayout;
  controls.file =
      new QRadioButton(start ? QStringLiteral("选择启动文件") : QStringLiteral("选择结尾文件"));
  auto* import = new QPushButton(QStringLiteral("导入文件"));
  choices->addLayout(Row({controls.file, import}));
  controls.text =
      new QRadioButton(start ? QStringLiteral("显示启动文字") : QStringLiteral("显示结尾文字"));
  choices->addWidget(controls.text);
  controls.text_box = new QPlainTextEdit;
  controls.text_box->setFixedHeight(80);
  choices->addWidget(controls.text_box);
  controls.none =
      new QRadioButton(start ? QStringLiteral("不显示封面") : QStringLiteral("不显示结尾画面"));
  // With nothing found in the settings folder the screen stays at this choice, which ScreenChosen
  // turns into empty content.
  controls.none->setChecked(true);
  choices->addWidget(controls.none);
  auto* preview_button =
      new QPushButton(start ? QStringLiteral("封面预览") : QStringLiteral("结尾预览"));
  choices->addLayout(Row({preview_button}));
  layout->addLayout(choices, 1);
  controls.preview = new QLabel;
  controls.preview->setObjectName(start ? QStringLiteral("start-preview")
                                        : QStringLiteral("end-preview"));
  controls.preview->setFixedSize(200, 150);
  controls.preview->setFrameShape(QFrame::Box);
  controls.preview->setAlignment(Qt::AlignCenter);
  controls.preview->setWordWrap(true);
  layout->addWidget(controls.preview);

  // A cancelled dialog leaves the choice and preview as they were; a chosen file is only
  // remembered here and written by Accept.
  connect(import, &QPushButton::clicked, this, [this, screen] {
    const std::optional<std::filesystem::path> chosen =
        dialogs_.AskOpenPath({"导入文件", std::string(kScreenFileFilter), {}, {}});
    if (chosen) {
      ChooseScreenFile(screen, *chosen);
    }
  });
  connect(preview_button, &QPushButton::clicked, this, [this, screen] { PreviewScreen(screen); });
  return box;
}

void BookSettingsDialog::LoadScreen(Screen screen) {
  if (settings_folder_.empty()) {
    return;
  }
  // Missing settings folder: the controls keep their default "none" choice.
  const ScreenContent found = FindScreen(ScreenFolder(settings_folder_), screen);
  ScreenControls& controls = screen_controls(screen);
  // The found text is put in the box even when it is empty; it is checked only when it has text,
  // and a found file applied after it wins the choice.
  controls.text_box->setPlainText(FromGbk(found.text));
  if (!found.text.empty()) {
    controls.text->setChecked(true);
  }
  if (!found.file.empty()) {
    ChooseScreenFile(screen, found.file);
  }
}

void BookSettingsDialog::ChooseScreenFile(Screen screen, const std::filesystem::path& file) {
  ScreenControls& controls = screen_controls(screen);
  controls.chosen = file;
  controls.file->setChecked(true);
  // Anything QPixmap cannot load, such as a page or a movie, shows the file's name instead of a
  // picture.
  const QPixmap picture(PathText(file));
  if (!picture.isNull()) {
    controls.preview->setPixmap(
        picture.scaled(controls.preview->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
  } else {
    controls.preview->setText(PathText(file.filename()));  // a page or a movie: its name
  }
}

ScreenContent BookSettingsDialog::ScreenChosen(Screen screen) const {
  const ScreenControls& controls = screen == Screen::kStart ? start_screen_ : end_screen_;
  ScreenContent content;
  // The checked button decides; a text written in the box but not chosen is ignored, and "none"
  // gives empty content.
  if (controls.file->isChecked()) {
    content.file = controls.chosen;
  } else if (controls.text->isChecked()) {
    // Text is turned into GBK, lossily, the form in which it is stored and in which LoadScreen
    // reads it back.
    content.text = gbk::FromUtf8Lossy(controls.text_box->toPlainText().toStdString());
  }
  return content;
}

QWidget* BookSettingsDialog::PreviewScreen(Screen screen) {
  const ScreenContent content = ScreenChosen(screen);
  if (content.empty()) {
    prompts_.Tell(screen == Screen::kStart ? kNoStartScreenMessage : kNoEndScreenMessage);
    return nullptr;
  }
  // Reads a spin box of the dialog by key; a key with no spin box gives 0.
  const auto value = [this](std::string_view key) {
    const auto* box = qobject_cast<QSpinBox*>(control(key));
    return box != nullptr ? box->value() : 0;
  };
  // The preview waits at least a second for each step (the boxes may hold 0).
  const auto seconds = [&](std::string_view key) { return std::max(1, value(key)); };
  // Each wait is at least one second: a start-click-delay of 0 previews as 1 second. The end
  // screen passes 0 as its click delay, and sizes of 0 are passed as they are.
  const ScreenTiming timing =
      screen == Screen::kStart
          ? TimingOf(screen, seconds("start-click-delay"), seconds("start-auto-close"),
                     value("start-width"), value("start-height"))
          : TimingOf(screen, 0, seconds("end-close-delay"), value("end-width"),
                     value("end-height"));
  return ScreenWindow::Show(content, timing, this);
}

QWidget* BookSettingsDialog::AboutPage() {
  auto* page = new QWidget;
  QVBoxLayout* layout = PageLayout(page);
  // The texts are read from the configuration file once, when the page is built; the Save button
  // below writes at once, whatever OK or Cancel does later.
  const BookConfiguration configuration(workbench_.ConfigurationFile());
  const AboutTexts texts = configuration.about();
  const std::pair<const char*, const std::string*> rows[] = {
      {"书名:", &texts.book_name}, {"作者:", &texts.author},     {"联系:", &texts.contact},
      {"主站：", &texts.web_site}, {"版权：", &texts.copyright},
  };
  for (const auto& [caption, value] : rows) {
    auto* box = new QLineEdit(QString::fromStdString(*value), page);
    box->setMinimumWidth(320);
    // Kept in the order of rows above, which the save lambda relies on when it builds AboutTexts
    // from indexes 0 to 4.
    about_boxes_.push_back(box);
    layout->addLayout(Row({Caption(caption, page), box}));
  }
  layout->addWidget(Caption("输入联系信息后，软件提示时显示这个联系方式", page));
  auto* save = new QPushButton(QStringLiteral("保存"), page);
  connect(save, &QPushButton::clicked, this, [this] {
    if (workbench_.read_only()) {
      prompts_.Tell(kBookSettingsReadOnlyMessage);
      return;
    }
    const AboutTexts edited{
        about_boxes_[0]->text().toStdString(), about_boxes_[1]->text().toStdString(),
        about_boxes_[2]->text().toStdString(), about_boxes_[3]->text().toStdString(),
        about_boxes_[4]->text().toStdString()};
    if (Status saved = BookConfiguration(workbench_.ConfigurationFile()).set_about(edited);
        !saved.ok()) {
      prompts_.Tell(saved.message());
      return;
    }
    // The book is marked changed only after the write succeeds.
    workbench_.MarkChanged();
  });
  auto* preview = new QPushButton(QStringLiteral("预览"), page);
  connect(preview, &QPushButton::clicked, this, [this] { PreviewAbout(); });
  layout->addLayout(Row({save, preview}));
  layout->addWidget(AboutPictureRow(AboutPicture::kBackground, page));
  layout->addWidget(AboutPictureRow(AboutPicture::kLogo, page));
  layout->addStretch(1);
  return page;
}

QWidget* BookSettingsDialog::AboutPictureRow(AboutPicture picture, QWidget* page) {
  const bool background = picture == AboutPicture::kBackground;
  auto* group = new QGroupBox(
      background ? QStringLiteral("背景图片(450*80)") : QStringLiteral("标志(32*32)"), page);
  auto* row = new QHBoxLayout(group);
  // Index 0 is the background and 1 the logo; ShowAboutPicture finds the label by the same rule.
  QLabel* preview = about_previews_[background ? 0 : 1] = new QLabel(group);
  preview->setObjectName(background ? QStringLiteral("about-background-preview")
                                    : QStringLiteral("about-logo-preview"));
  // The background is previewed at half of its 450 by 80 size, the logo at its full 32 by 32.
  preview->setFixedSize(background ? QSize(225, 40) : QSize(32, 32));
  preview->setFrameShape(QFrame::StyledPanel);
  auto* choose = new QPushButton(QStringLiteral("浏览"), group);
  auto* remove = new QPushButton(QStringLiteral("删除"), group);
  row->addWidget(preview);
  row->addWidget(choose);
  row->addWidget(remove);
  row->addStretch(1);
  connect(choose, &QPushButton::clicked, this, [this, picture, background] {
    const std::optional<std::filesystem::path> file = dialogs_.AskOpenPath(
        {"浏览",
         background ? std::string(kAboutBackgroundFilter) : std::string(kAboutLogoFilter),
         {},
         {}});
    if (file) {
      ChooseAboutPicture(picture, *file);
    }
  });
  connect(remove, &QPushButton::clicked, this,
          [this, picture] { RemoveAboutPictureFile(picture); });
  // Shows the picture already stored in the configuration, if there is one.
  ShowAboutPicture(picture);
  return group;
}

// Tells the read-only message and returns true, so the caller stops before touching the
// configuration.
bool BookSettingsDialog::RefusedInReadOnly() {
  if (workbench_.read_only()) {
    prompts_.Tell(kBookSettingsReadOnlyMessage);
    return true;
  }
  return false;
}

void BookSettingsDialog::ChooseAboutPicture(AboutPicture picture,
                                            const std::filesystem::path& file) {
  if (RefusedInReadOnly()) {
    return;
  }
  const BookConfiguration configuration(workbench_.ConfigurationFile());
  if (Status stored = SetAboutPicture(configuration, picture, file); !stored.ok()) {
    prompts_.Tell(stored.message());
    return;
  }
  workbench_.MarkChanged();
  ShowAboutPicture(picture);
}

void BookSettingsDialog::RemoveAboutPictureFile(AboutPicture picture) {
  if (RefusedInReadOnly()) {
    return;
  }
  if (Status removed =
          RemoveAboutPicture(BookConfiguration(workbench_.ConfigurationFile()), picture);
      !removed.ok()) {
    prompts_.Tell(removed.message());
    return;
  }
  workbench_.MarkChanged();
  ShowAboutPicture(picture);
}

void BookSettingsDialog::ShowAboutPicture(AboutPicture picture) {
  QLabel* preview = about_previews_[picture == AboutPicture::kBackground ? 0 : 1];
  // The picture is looked up again in the configuration each time, so the preview follows what was
  // stored, not the file just chosen.
  const std::filesystem::path file =
      AboutPictureFile(BookConfiguration(workbench_.ConfigurationFile()), picture);
  QPixmap pixmap;
  // No stored file and a file that cannot be loaded both leave the preview empty.
  if (file.empty() || !pixmap.load(PathText(file))) {
    preview->clear();
    return;
  }
  // The picture is stretched to fill the label exactly, ignoring its proportions.
  preview->setPixmap(
      pixmap.scaled(preview->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

QWidget* BookSettingsDialog::PreviewAbout() {
  // The window deletes itself when closed; its parent is the dialog, so one left open also goes
  // with the dialog.
  auto* window = new AboutWindow(BookConfiguration(workbench_.ConfigurationFile()), this);
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->show();
  return window;
}

// --- E-book information ---

namespace {

// The boxes of the e-book information page: caption, field and longest text.
struct InformationBox {
  // Shown as the row's label in the form.
  const char* caption;
  // Points at the BookVersionFields string this box shows and edits.
  std::string BookVersionFields::*field;
  int max_length;
};

// information_boxes_ is filled in this order, and LoadInformation and InformationShown both pair
// box i with entry i, so the table and the boxes must stay the same length and order.
constexpr InformationBox kInformationBoxes[] = {
    {"文件版本", &BookVersionFields::file_version, 7},
    {"说明", &BookVersionFields::description, 40},
    {"版权信息", &BookVersionFields::copyright, 40},
    {"备注", &BookVersionFields::comments, 40},
    {"产品版本", &BookVersionFields::product_version, 10},
    {"产品名称", &BookVersionFields::product_name, 40},
    {"公司名称", &BookVersionFields::company_name, 40},
    {"内部名称", &BookVersionFields::internal_name, 40},
    {"合法商标", &BookVersionFields::trademarks, 40},
    {"源文件名", &BookVersionFields::original_file_name, 20},
};

}  // namespace

QWidget* BookSettingsDialog::InformationPage() {
  auto* page = new QWidget;
  QVBoxLayout* layout = PageLayout(page);
  auto* form = new QFormLayout;
  for (const InformationBox& box : kInformationBoxes) {
    auto* edit = new QLineEdit(page);
    edit->setMaxLength(box.max_length);
    edit->setMinimumWidth(320);
    information_boxes_.push_back(edit);
    form->addRow(QString::fromUtf8(box.caption), edit);
  }
  layout->addLayout(form);
  layout->addWidget(Caption("设置在生成的EXE文件里点右键，点属性，对应弹出的版本信息", page));
  auto* apply = new QPushButton(QStringLiteral("确定修改"), page);
  auto* exporting = new QPushButton(QStringLiteral("导出"), page);
  auto* importing = new QPushButton(QStringLiteral("导入"), page);
  connect(apply, &QPushButton::clicked, this, [this] { StoreInformation(); });
  connect(exporting, &QPushButton::clicked, this, [this] { ExportInformation(); });
  connect(importing, &QPushButton::clicked, this, [this] { ImportInformation(); });
  layout->addLayout(Row({apply, exporting, importing}));
  layout->addStretch(1);
  LoadInformation();
  return page;
}

void BookSettingsDialog::LoadInformation() {
  Result<BookVersionFields> fields =
      ReadBookVersionFields(BookConfiguration(workbench_.ConfigurationFile()));
  // A read failure shows the defaults of an empty BookVersionFields instead of telling an error.
  const BookVersionFields shown = fields.ok() ? *fields : BookVersionFields();
  for (size_t i = 0; i < information_boxes_.size(); ++i) {
    // Texts are converted with ToQString on the way in and ToUtf8 on the way out.
    information_boxes_[i]->setText(ToQString(shown.*kInformationBoxes[i].field));
  }
}

BookVersionFields BookSettingsDialog::InformationShown() const {
  BookVersionFields fields;
  for (size_t i = 0; i < information_boxes_.size(); ++i) {
    // Surrounding spaces are trimmed from every box before it is stored.
    fields.*kInformationBoxes[i].field = ToUtf8(information_boxes_[i]->text().trimmed());
  }
  // An empty file version is replaced by the default one, so this field is never stored empty.
  if (fields.file_version.empty()) {
    fields.file_version = BookVersionFields().file_version;
  }
  return fields;
}

void BookSettingsDialog::StoreInformation() {
  if (RefusedInReadOnly()) {
    return;
  }
  // The fields are written together with a system random source; MarkChanged and the success
  // message follow only a successful write.
  if (Status written = WriteBookVersionFields(BookConfiguration(workbench_.ConfigurationFile()),
                                              InformationShown(), SystemRandom());
      !written.ok()) {
    prompts_.Tell(written.message());
    return;
  }
  workbench_.MarkChanged();
  prompts_.Tell("设置成功!");
}

void BookSettingsDialog::ExportInformation() {
  const std::filesystem::path file =
      BookVersionFile(BookConfiguration(workbench_.ConfigurationFile()));
  // An empty path means no version file has been stored yet, so the user is asked to apply the
  // fields first.
  if (file.empty()) {
    prompts_.Tell("请先点“确定修改”保存E书信息");
    return;
  }
  const std::optional<std::filesystem::path> path =
      dialogs_.AskSavePath({"导出", std::string(kBookVersionFileFilter), {}, {}});
  if (!path) {
    return;
  }
  Result<std::string> bytes = ReadFile(file);
  // The stored file is copied byte for byte; a read failure and a write failure are reported the
  // same way.
  Status written = bytes.ok() ? WriteFileAtomically(*path, *bytes) : bytes.status();
  if (!written.ok()) {
    prompts_.Tell(written.message());
  }
}

void BookSettingsDialog::ImportInformation() {
  if (RefusedInReadOnly()) {
    return;
  }
  const std::optional<std::filesystem::path> path =
      dialogs_.AskOpenPath({"导入", std::string(kBookVersionFileFilter), {}, {}});
  if (!path) {
    return;
  }
  if (Status imported =
          ImportBookVersionFile(BookConfiguration(workbench_.ConfigurationFile()), *path);
      !imported.ok()) {
    prompts_.Tell(imported.message());
    return;
  }
  workbench_.MarkChanged();
  // The boxes are refilled from the configuration, so they show what was imported rather than what
  // was typed before.
  LoadInformation();
}

QWidget* BookSettingsDialog::UpgradePage() {
  auto* page = new QWidget;
  QVBoxLayout* layout = PageLayout(page);
  auto* password = new QGroupBox(QStringLiteral("主文件升级密码设置"), page);
  auto* password_layout = new QVBoxLayout(password);
  // This box is not a binding: Accept reads it directly and leaves the stored password unchanged
  // when it is empty.
  upgrade_password_ = new QLineEdit(password);
  upgrade_password_->setObjectName(QStringLiteral("upgrade-password"));
  upgrade_password_->setEchoMode(QLineEdit::Password);
  // At most 15 characters, hidden while typed; Accept converts them to GBK before setting the
  // password.
  upgrade_password_->setMaxLength(15);
  upgrade_password_->setPlaceholderText(QStringLiteral("不填则不变"));
  password_layout->addLayout(Row({Caption("升级密码：", password), upgrade_password_}));
  layout->addWidget(password);
  layout->addWidget(Caption("升级密码为空不支持文书升级", page));
  layout->addWidget(Caption("只读或浏览打开方式、升级密码不为空才支持文书升级", page));
  // A binding of the upgrade tab, stored with the other settings on Accept, in the range 1 to 255.
  layout->addLayout(Row({Caption("升级文件为加载到", page),
                         Number(kUpgrade, "upgrade-level", 1, 255), Caption("级目录", page)}));
  layout->addStretch(1);
  return page;
}

}  // namespace mz::gui
