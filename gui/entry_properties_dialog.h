// The entry properties panel and the summary box.
//
// The panel shows the settings of the current entry on seven pages. Each page has its
// own "确定", which hands that page to EntryPropertyEditor: the editor applies it to the
// current entry, or to every marked entry of a multi-selection, and marks the book
// changed. The pages only show values and hand them back; what a setting does to the
// entry records is the editor's business. Closing the panel forgets what was not
// confirmed.
//
// The summary box (under the catalogue) shows the current entry's summary and stores
// it when its "确定" is pressed after an edit.
#pragma once

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QWidget>
#include <filesystem>
#include <memory>
#include <optional>

#include "app/entry_property_editor.h"
#include "app/settings_record.h"
#include "app/workbench.h"
#include "platform/file_dialogs.h"
#include "platform/prompts.h"

namespace mz::gui {

// "目录图标": the display and selected icon numbers, each offered with its image.
class IconsPage : public QWidget {
  Q_OBJECT

 public:
  explicit IconsPage(QWidget* parent = nullptr);
  void Load(const IconSettings& icons);
  IconSettings Settings() const;

  // Item n of either box is icon number n ("初始" for 0).
  QComboBox* display_icon() { return display_icon_; }
  QComboBox* selected_icon() { return selected_icon_; }
  QCheckBox* same_as_display() { return same_as_display_; }
  QCheckBox* include_descendants() { return include_descendants_; }
  QPushButton* display_default_button() { return display_default_; }
  QPushButton* selected_default_button() { return selected_default_; }
  QPushButton* custom_button() { return custom_; }
  QPushButton* reload_button() { return reload_; }
  QPushButton* ok_button() { return ok_; }

 private:
  QComboBox* display_icon_;
  QComboBox* selected_icon_;
  QCheckBox* same_as_display_;
  QCheckBox* include_descendants_;
  QPushButton* display_default_;
  QPushButton* selected_default_;
  QPushButton* custom_;
  QPushButton* reload_;
  QPushButton* ok_;
};

// "目录权限": the reading-password mark and how far it spreads.
class PermissionsPage : public QWidget {
  Q_OBJECT

 public:
  explicit PermissionsPage(QWidget* parent = nullptr);
  void Load(const PermissionSettings& permissions);
  PermissionSettings Settings() const;

  QCheckBox* reading_password() { return reading_password_; }
  QCheckBox* include_descendants() { return include_descendants_; }
  QCheckBox* following_siblings() { return following_siblings_; }
  QPushButton* password_button() { return password_; }
  QPushButton* ok_button() { return ok_; }

 private:
  QCheckBox* reading_password_;
  QCheckBox* include_descendants_;
  QCheckBox* following_siblings_;
  QPushButton* password_;
  QPushButton* ok_;
};

// "音乐&&视频": the entry's music or video.
class MusicPage : public QWidget {
  Q_OBJECT

 public:
  explicit MusicPage(QWidget* parent = nullptr);
  void Load(const MusicSettings& music);
  MusicSettings Settings() const;

  QCheckBox* has_music() { return has_music_; }
  QLineEdit* path_box() { return path_; }
  QPushButton* choose_button() { return choose_; }
  QCheckBox* external_link() { return external_link_; }
  QCheckBox* play_after_storing() { return play_after_storing_; }
  QCheckBox* inherit_music() { return inherit_music_; }
  QCheckBox* inherit_for_descendants() { return inherit_for_descendants_; }
  QPushButton* ok_button() { return ok_; }

 private:
  QCheckBox* has_music_;
  QLineEdit* path_;
  QPushButton* choose_;
  QCheckBox* external_link_;
  QCheckBox* play_after_storing_;
  QCheckBox* inherit_music_;
  QCheckBox* inherit_for_descendants_;
  QPushButton* ok_;
};

// "翻页设置": how the page-flip view shows the entry.
class PageFlipPage : public QWidget {
  Q_OBJECT

 public:
  explicit PageFlipPage(QWidget* parent = nullptr);
  void Load(const PageFlipSettings& page_flip);
  PageFlipSettings Settings() const;

  QRadioButton* mode_button(PageFlipMode mode);
  QCheckBox* mode_for_descendants() { return mode_for_descendants_; }
  QCheckBox* name_on_picture() { return name_on_picture_; }
  QCheckBox* name_for_descendants() { return name_for_descendants_; }
  QCheckBox* text_paging() { return text_paging_; }
  QCheckBox* paging_for_descendants() { return paging_for_descendants_; }
  QPushButton* ok_button() { return ok_; }

 private:
  QButtonGroup* modes_;
  QCheckBox* mode_for_descendants_;
  QCheckBox* name_on_picture_;
  QCheckBox* name_for_descendants_;
  QCheckBox* text_paging_;
  QCheckBox* paging_for_descendants_;
  QPushButton* ok_;
};

// "PDF设置": how a PDF entry opens.
class PdfPage : public QWidget {
  Q_OBJECT

 public:
  explicit PdfPage(QWidget* parent = nullptr);
  void Load(const PdfSettings& pdf);
  PdfSettings Settings() const;

  QRadioButton* fit_width() { return fit_width_; }
  QRadioButton* actual_size() { return actual_size_; }
  QRadioButton* layout_button(PdfPageLayout layout);
  QCheckBox* show_outline() { return show_outline_; }
  QCheckBox* open_from_memory() { return open_from_memory_; }
  QPushButton* ok_button() { return ok_; }

 private:
  QRadioButton* fit_width_;
  QRadioButton* actual_size_;
  QButtonGroup* layouts_;
  QCheckBox* show_outline_;
  QCheckBox* open_from_memory_;
  QPushButton* ok_;
};

// "其它设置": display options, hiding, and links to outside files and addresses.
class OtherPage : public QWidget {
  Q_OBJECT

 public:
  explicit OtherPage(QWidget* parent = nullptr);
  void Load(const OtherSettings& other);
  OtherSettings Settings() const;
  // Options 30, 31, 34/35 and 38/39 as the controls hold them now; the icon and
  // permission pages write these too.
  DisplayOptions Display() const;

  QCheckBox* expand_on_open() { return expand_on_open_; }
  // Enabled only for a picture entry.
  QCheckBox* picture_in_new_window() { return picture_in_new_window_; }
  QCheckBox* hidden() { return hidden_; }
  QCheckBox* hidden_in_new_window() { return hidden_in_new_window_; }
  QCheckBox* internal_files_link() { return internal_files_link_; }
  QCheckBox* use_web_template() { return use_web_template_; }
  QCheckBox* web_template_for_descendants() { return web_template_for_descendants_; }
  QCheckBox* pictures_as_web_page() { return pictures_as_web_page_; }
  QCheckBox* pictures_for_descendants() { return pictures_for_descendants_; }
  QLineEdit* runnable_file() { return runnable_file_; }
  QPushButton* choose_runnable_button() { return choose_runnable_; }
  QLineEdit* outside_file() { return outside_file_; }
  QLineEdit* web_address() { return web_address_; }
  QPushButton* ok_button() { return ok_; }

 private:
  bool picture_option_offered_ = false;
  QCheckBox* expand_on_open_;
  QCheckBox* picture_in_new_window_;
  QCheckBox* hidden_;
  QCheckBox* hidden_in_new_window_;
  QCheckBox* internal_files_link_;
  QCheckBox* use_web_template_;
  QCheckBox* web_template_for_descendants_;
  QCheckBox* pictures_as_web_page_;
  QCheckBox* pictures_for_descendants_;
  QLineEdit* runnable_file_;
  QPushButton* choose_runnable_;
  QLineEdit* outside_file_;
  QLineEdit* web_address_;
  QPushButton* ok_;
};

// "目录信息": what the entry is, shown only.
class InfoPage : public QWidget {
  Q_OBJECT

 public:
  explicit InfoPage(QWidget* parent = nullptr);
  void Load(const EntryInfo& info);

  QLabel* entry_id() { return entry_id_; }
  QLabel* created() { return created_; }
  QLabel* modified() { return modified_; }
  QLabel* data_size() { return data_size_; }

 private:
  QLabel* entry_id_;
  QLabel* created_;
  QLabel* modified_;
  QLabel* data_size_;
};

// The properties panel: modal over the main window while it is open.
class EntryPropertiesDialog : public QDialog {
  Q_OBJECT

 public:
  EntryPropertiesDialog(QWidget* parent, Workbench& workbench, Prompts& prompts);
  ~EntryPropertiesDialog() override;

  // Fills the pages from the current entry. False with an empty catalogue, after the
  // editor has told the user to create an entry first.
  bool Load();

  // The software settings: "设为默认" stores icon numbers in them (and saves them to
  // `file` at once), and their "34.1" option keeps the selected icon byte unwritten.
  // Without them "设为默认" is not offered.
  void SetSoftwareSettings(SettingsRecord* settings, std::filesystem::path file);
  // The file chooser of the music page and of option 60; a Qt file dialog by default.
  void SetFileDialogs(FileDialogs* dialogs);

  QTabWidget* tabs() { return tabs_; }
  IconsPage* icons_page() { return icons_; }
  PermissionsPage* permissions_page() { return permissions_; }
  MusicPage* music_page() { return music_; }
  PageFlipPage* page_flip_page() { return page_flip_; }
  PdfPage* pdf_page() { return pdf_; }
  OtherPage* other_page() { return other_; }
  InfoPage* info_page() { return info_; }
  QPushButton* close_button() { return close_; }

 signals:
  // A page changed the book: the window redraws the catalogue and shows the entry again.
  void Applied();
  // The music page stored music that should start playing now.
  void PlayMusicRequested();
  // "自定义": the software settings on their icon page.
  void CustomIconsRequested();
  // "初始化": the custom icons loaded into the catalogue images again.
  void ReloadIconsRequested();
  // "设置阅读密码": the book's reading password.
  void ReadingPasswordRequested();

 private:
  void ApplyIcons();
  void ApplyPermissions();
  void ApplyMusic();
  void ApplyPageFlip();
  void ApplyPdf();
  void ApplyOther();
  void StoreDefaultIcon(bool selected);
  // Asks for a file and puts its path into `box`.
  void ChooseFile(QLineEdit* box, const char* title, const char* filter);
  // After a page's OK: true when it was applied; a refusal is told to the user.
  bool Finish(const Status& status);
  FileDialogs& file_dialogs();

  Prompts& prompts_;
  EntryPropertyEditor editor_;
  SettingsRecord* settings_ = nullptr;
  std::filesystem::path settings_file_;
  FileDialogs* dialogs_ = nullptr;
  std::unique_ptr<FileDialogs> own_dialogs_;

  QTabWidget* tabs_;
  IconsPage* icons_;
  PermissionsPage* permissions_;
  MusicPage* music_;
  PageFlipPage* page_flip_;
  PdfPage* pdf_;
  OtherPage* other_;
  InfoPage* info_;
  QPushButton* close_;
};

}  // namespace mz::gui
