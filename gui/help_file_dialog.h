// The help-file dialog: where the help file goes, which tabs it has, the width of its
// navigation pane; "生成chm文件" writes it, with the compiler's lines in the dialog's
// progress panel; "编译chm源文件" compiles a help-file project (.hhp) written before,
// perhaps edited by hand, where it lies. The dialog only asks; the core's
// HelpFileExport and CompileHelpProject do the work.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <functional>

#include "publish/help_file_export.h"

namespace mz::gui {

class HelpFileDialog : public QDialog {
 public:
  // `generate` writes the help file to the path with the look; it returns the
  // failure to tell, or Ok. `choose` asks for the path (none: cancelled).
  using Generate =
      std::function<Status(const std::filesystem::path&, const HelpFileLook&, Progress& progress)>;
  using Choose = std::function<std::optional<std::filesystem::path>()>;

  HelpFileDialog(QWidget* parent, HelpFileLook look, int pane_width, Choose choose,
                 Generate generate);

  // The look as the fields give it now.
  HelpFileLook look() const;
  QLineEdit* path_edit() const { return path_; }
  QLabel* notes() const { return notes_; }
  QPlainTextEdit* compiler_lines() const { return lines_; }
  QPushButton* generate_button() const { return generate_; }
  // Generates as the button does; true on success.
  bool GenerateNow();

  // Where "编译chm源文件" asks for the project file; without one the button is hidden.
  void set_project_chooser(Choose choose);
  QPushButton* compile_again_button() const { return compile_again_; }
  // Compiles `project` in its folder as the button does, the compiler's lines in the
  // panel; true on success ("编译成功！").
  bool CompileAgain(const std::filesystem::path& project);

 private:
  HelpFileLook base_;
  Choose choose_;
  Choose choose_project_;
  Generate generate_call_;
  QLineEdit* path_ = nullptr;
  QCheckBox* search_ = nullptr;
  QCheckBox* advanced_ = nullptr;
  QCheckBox* index_ = nullptr;
  QCheckBox* favourites_ = nullptr;
  QCheckBox* no_toolbar_ = nullptr;
  QCheckBox* contents_page_ = nullptr;
  QSpinBox* pane_width_ = nullptr;
  QPushButton* generate_ = nullptr;
  QPushButton* compile_again_ = nullptr;
  QLabel* notes_ = nullptr;
  QLabel* progress_ = nullptr;
  QPlainTextEdit* lines_ = nullptr;
};

}  // namespace mz::gui
