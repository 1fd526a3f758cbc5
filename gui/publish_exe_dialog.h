// The generation dialog of an e-book executable ("生成可执行文件"): the opening mode of
// the published book, its icon, whether only the current entry's branch is published,
// and whether a launcher is made. The dialog only asks; MainWindow publishes.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QRadioButton>
#include <filesystem>
#include <string>

#include "platform/file_dialogs.h"
#include "platform/prompts.h"
#include "storage/book_data.h"

namespace mz::gui {

struct PublishExeChoice {
  OpeningMode mode = OpeningMode::kBrowse;
  std::string icon_png;  // the chosen icon's bytes; empty: the program's own icon
  bool branch_only = false;
  bool make_launcher = false;
  bool page_flip = false;  // "翻页模式(浏览模式)": read in the page-flip view
};

class PublishExeDialog : public QDialog {
  Q_OBJECT

 public:
  // `branch_name` (UTF-8): the current entry's name; empty: no entry is selected and
  // the branch choice is off.
  PublishExeDialog(QWidget* parent, Prompts& prompts, FileDialogs& dialogs,
                   const std::string& branch_name);

  PublishExeChoice choice() const;

  // Takes the PNG file at `path` as the icon; false (after saying why) when it is no
  // PNG picture or too large.
  bool TakeIcon(const std::filesystem::path& path);

  QRadioButton* browse_mode() { return browse_; }
  QRadioButton* normal_mode() { return normal_; }
  QCheckBox* branch_only() { return branch_; }
  QCheckBox* make_launcher() { return launcher_; }
  QRadioButton* page_flip_mode() { return page_flip_; }
  QLabel* icon_preview() { return preview_; }

 private:
  void ChooseIcon();

  Prompts& prompts_;
  FileDialogs& dialogs_;
  QRadioButton* browse_;
  QRadioButton* normal_;
  QRadioButton* page_flip_ = nullptr;
  QCheckBox* branch_;
  QCheckBox* launcher_;
  QLabel* preview_;
  std::string icon_png_;
};

}  // namespace mz::gui
