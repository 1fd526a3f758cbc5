// The software settings dialog ("软件设置"): the program-wide settings on nine pages.
// Controls show the stored values when the dialog is made; nothing is stored before OK,
// which writes the record fields, the pictures and the small files outside the record,
// then saves the record. Cancel drops every change.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "app/appearance_files.h"
#include "app/settings_folder.h"
#include "app/settings_record.h"
#include "app/software_settings.h"
#include "platform/file_dialogs.h"
#include "platform/prompts.h"

namespace mz::gui {

class SoftwareSettingsDialog : public QDialog {
  Q_OBJECT

 public:
  SoftwareSettingsDialog(QWidget* parent, SettingsRecord& record, SettingsFolder folder,
                         Prompts& prompts, FileDialogs& dialogs);

  QTabWidget* pages() { return pages_; }
  // The control of a record field, by its caption (tests).
  QWidget* FieldControl(std::string_view caption) const;
  // OK: stores everything and saves the record. False when the record could not be
  // written (the user was told; the dialog stays open).
  bool Store();

 private:
  struct FieldBinding {
    const SettingField* field;
    QWidget* widget;
    int32_t colour = 0;  // kColour: the chosen value
  };
  struct PictureControl {
    PictureSlot slot;
    QCheckBox* enabled;
    QLabel* shown;
    std::optional<std::filesystem::path> chosen;  // a new file, copied at OK
  };

  QWidget* BuildPage(SettingPage page);
  void AddFields(SettingPage page, QFormLayout* form);
  void AddExtras(SettingPage page, QFormLayout* form);
  void AddPicture(QFormLayout* form, const char* caption, PictureSlot slot, bool banner);
  QWidget* PathRow(QLineEdit* edit, bool folder);
  void ShowColour(QPushButton* button, int32_t value);
  void PreviewTransition();
  void ExportAll();
  void ImportAll();
  void RestoreDefaults();
  void StoreFiles();
  void StorePictures();
  void AddTextTitle(QFormLayout* form);
  void StoreTextTitle();

  SettingsRecord& record_;
  SettingsFolder folder_;
  Prompts& prompts_;
  FileDialogs& dialogs_;
  QTabWidget* pages_ = nullptr;
  std::vector<FieldBinding> fields_;
  std::vector<PictureControl> pictures_;

  // Controls of the values kept outside the record.
  QPlainTextEdit* summary_template_ = nullptr;
  QLineEdit* link_address_ = nullptr;
  QCheckBox* link_on_open_ = nullptr;
  QCheckBox* link_on_close_ = nullptr;
  QCheckBox* banner_above_ = nullptr;
  QLineEdit* banner_address_ = nullptr;
  QCheckBox* home_prompt_ = nullptr;
  QLineEdit* home_address_ = nullptr;
  QLineEdit* pdf_watermark_ = nullptr;
  QLineEdit* index_link_ = nullptr;
  QLineEdit* index_name_ = nullptr;
  QLineEdit* signature_text_ = nullptr;
  QLineEdit* signature_font_ = nullptr;
  QSpinBox* signature_size_ = nullptr;
  QSpinBox* signature_opacity_ = nullptr;
  QCheckBox* signature_white_ = nullptr;
  QLineEdit* signature_picture_ = nullptr;
  std::array<QSpinBox*, 4> signature_box_{};  // left, top, width, height
  QLineEdit* backup_folder_ = nullptr;
  QLineEdit* page_editor_ = nullptr;
  QCheckBox* exe_icon_on_ = nullptr;
  QLineEdit* exe_icon_ = nullptr;
  QListWidget* transitions_ = nullptr;
  QCheckBox* transition_pictures_ = nullptr;
  QCheckBox* transition_pages_ = nullptr;
  QLabel* transition_preview_ = nullptr;
  QLabel* template_state_ = nullptr;
  std::optional<std::filesystem::path> new_template_;
  bool clear_template_ = false;
  std::array<QPlainTextEdit*, kSiteSnippets> snippets_{};
  QComboBox* skin_ = nullptr;
  QCheckBox* custom_skin_ = nullptr;
  // "55.文本文档标题": the group's check box turns the title format on.
  struct TextTitleControls {
    QGroupBox* group = nullptr;
    QLineEdit* font = nullptr;
    QSpinBox* size = nullptr;
    QCheckBox* bold = nullptr;
    QCheckBox* centred = nullptr;
    int32_t colour = 0;
    bool italic = false, underline = false, strike = false;  // from the font dialog
  };
  TextTitleControls title_;
};

}  // namespace mz::gui
