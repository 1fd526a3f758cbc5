// The book settings dialog ("设置"): the pages of a book's settings, loaded from a copy
// of the open book's settings and stored back through the workbench by OK (the book is
// then changed and the settings reach the file with its next save). Every control is
// bound to one key of the book settings keys (app/book_settings_keys.h), so the dialog
// and `mzs settings` read and write the fields by the same rules. "导出" and "导入"
// write and read a settings file; "设成默认值" puts the current page back to the
// settings of a new book.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <filesystem>
#include <functional>
#include <vector>

#include "app/about_pictures.h"
#include "app/book_settings.h"
#include "app/book_version_file.h"
#include "app/screen_files.h"
#include "platform/file_dialogs.h"
#include "platform/prompts.h"

namespace mz::gui {

class BookSettingsDialog : public QDialog {
  Q_OBJECT

 public:
  // The page names, in order.
  static const std::vector<QString>& PageNames();

  // `settings_folder`: the program's settings folder, whose "inifile" folder keeps the
  // start and end screens; empty: the screen pages store nothing.
  BookSettingsDialog(Workbench& workbench, Prompts& prompts, FileDialogs& dialogs,
                     QWidget* parent = nullptr, std::filesystem::path settings_folder = {});

  void OpenPage(int page);
  QTabWidget* pages() const { return pages_; }
  // The settings the controls hold now.
  BookSettings Collected() const;
  // The check box, spin box or text box bound to a key (tests).
  QWidget* control(std::string_view key) const;

  // What the buttons do.
  void Accept();
  void SetPageToDefaults();
  void ExportSettings();
  void ImportSettings();

  // The start or end screen page: its three choices, the text, the chosen file and
  // its preview.
  struct ScreenControls {
    QRadioButton* file = nullptr;  // "选择启动文件" / "选择结尾文件"
    QRadioButton* text = nullptr;  // "显示启动文字" / "显示结尾文字"
    QRadioButton* none = nullptr;  // "不显示封面" / "不显示结尾画面"
    QPlainTextEdit* text_box = nullptr;
    QLabel* preview = nullptr;
    std::filesystem::path chosen;  // the file chosen or found
  };
  ScreenControls& screen_controls(Screen screen) {
    return screen == Screen::kStart ? start_screen_ : end_screen_;
  }
  // Takes `file` as the screen's file ("导入文件"), checks the file choice and previews it.
  void ChooseScreenFile(Screen screen, const std::filesystem::path& file);
  // What the page's choices make of the screen.
  ScreenContent ScreenChosen(Screen screen) const;
  // "封面预览" / "结尾预览": the start or end window with the page's choices; refused
  // with its message when there is nothing to show. Returns the window shown.
  QWidget* PreviewScreen(Screen screen);

  // The about page's pictures: "浏览" copies the chosen file into the book at once
  // (the book is then changed), "删除" removes it; "预览" shows the about window.
  void ChooseAboutPicture(AboutPicture picture, const std::filesystem::path& file);
  void RemoveAboutPictureFile(AboutPicture picture);
  QWidget* PreviewAbout();

  // The e-book information page: "确定修改" writes the boxes into the book at once,
  // "导出" and "导入" copy the information file to and from an ".eif" file.
  BookVersionFields InformationShown() const;
  void StoreInformation();
  void ExportInformation();
  void ImportInformation();

 private:
  // One control and its key: how it shows a value and gives it back.
  struct Binding {
    int page;
    std::string_view key;
    QWidget* widget;
    std::function<void(const std::string&)> show;
    std::function<std::string()> value;
  };

  QWidget* BasicPage();
  QWidget* OpeningPage();
  QWidget* PermissionsPage();
  QWidget* StartScreenPage();
  QWidget* EndScreenPage();
  QWidget* AboutPage();
  // The start or end screen's size group ("指定封面大小").
  QWidget* SizeBox(int page, std::string_view width, std::string_view height);
  QWidget* UpgradePage();
  QWidget* InformationPage();
  void LoadInformation();
  QWidget* AboutPictureRow(AboutPicture picture, QWidget* page);
  void ShowAboutPicture(AboutPicture picture);
  // Tells the read-only message and returns true in read-only and browse mode.
  bool RefusedInReadOnly();
  // The three choices of a screen page, with the text box and the preview.
  QWidget* ScreenChoices(Screen screen);
  void LoadScreen(Screen screen);

  QCheckBox* Switch(int page, std::string_view key, const char* caption);
  QSpinBox* Number(int page, std::string_view key, int lowest, int highest);
  QLineEdit* Text(int page, std::string_view key, int max_length);
  void Choice(int page, std::string_view key,
              std::vector<std::pair<QRadioButton*, std::string>> choices);
  void Load(const BookSettings& settings, int only_page = -1);

  Workbench& workbench_;
  Prompts& prompts_;
  FileDialogs& dialogs_;
  BookSettings loaded_;
  std::vector<Binding> bindings_;
  QTabWidget* pages_ = nullptr;
  std::vector<QLineEdit*> about_boxes_;
  QLabel* about_previews_[2] = {};  // background, logo
  std::vector<QLineEdit*> information_boxes_;
  std::filesystem::path settings_folder_;
  QLineEdit* upgrade_password_ = nullptr;  // "主文件升级密码设置"; empty: unchanged
  ScreenControls start_screen_;
  ScreenControls end_screen_;
};

}  // namespace mz::gui
