/*
 * Builds the help-file dialog and wires its three buttons: browse fills the read-only path field
 * through the choose hook, generate runs GenerateNow and accepts the dialog on success, and the
 * compile button runs CompileAgain on whatever project the project chooser returns. Both runs show
 * the hidden panel, clear its line list, disable their own button while they run and report
 * through a PanelProgress. The look handed to the generate hook is the base look with the dialog's
 * check boxes and pane width copied over. Whether the base look's compiler is found on the PATH is
 * checked once, at construction, and decides the note shown and whether both run buttons start
 * enabled.
 */
#include "help_file_dialog.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QStandardPaths>
#include <QVBoxLayout>

#include "publish/help_compiler.h"
#include "qt_text.h"

namespace mz::gui {
namespace {

constexpr const char* kSupportNote = "说明：chm格式支持文本、网页、jpg、gif、bmp图片";
constexpr const char* kNoCompilerNote =
    "没有找到生成chm所需的编译程序 chmcmd（Debian 软件包 fp-utils），不能生成chm文件";

// The dialog's panel: the last line as the label, every line in the list.
class PanelProgress final : public Progress {
 public:
  // The label and list belong to the dialog; a PanelProgress lives on the stack for one run only
  // and never outlives them.
  PanelProgress(QLabel* label, QPlainTextEdit* lines) : label_(label), lines_(lines) {}
  // Each line replaces the label and is appended to the list, and processEvents lets the panel
  // repaint while the run still holds this thread.
  void Report(std::string_view text) override {
    label_->setText(ToQString(text));
    lines_->appendPlainText(ToQString(text));
    QApplication::processEvents();
  }
  // The counts are ignored: only the event loop is kept turning.
  void Advance(uint64_t, uint64_t) override { QApplication::processEvents(); }
  void Finish() override {}

 private:
  QLabel* label_;
  QPlainTextEdit* lines_;
};

// Parented to `parent`, so the box is deleted with the dialog.
QCheckBox* Check(const char* caption, bool on, QWidget* parent) {
  auto* box = new QCheckBox(QString::fromUtf8(caption), parent);
  box->setChecked(on);
  return box;
}

}  // namespace

HelpFileDialog::HelpFileDialog(QWidget* parent, HelpFileLook look, int pane_width, Choose choose,
                               Generate generate)
    : QDialog(parent),
      base_(std::move(look)),
      choose_(std::move(choose)),
      generate_call_(std::move(generate)) {
  setWindowTitle(QStringLiteral("生成chm格式文件"));
  auto* layout = new QVBoxLayout(this);
  auto* path_row = new QHBoxLayout;
  path_ = new QLineEdit(this);
  path_->setReadOnly(true);
  path_->setPlaceholderText(QStringLiteral("要生成CHM的文件名"));
  auto* browse = new QPushButton(QStringLiteral("浏览"), this);
  path_row->addWidget(path_);
  path_row->addWidget(browse);
  layout->addLayout(path_row);
  search_ = Check("显示搜索(生成搜索可能需要较长时间)", true, this);
  advanced_ = Check("显示高级搜索(可只搜索目录等)", true, this);
  index_ = Check("显示索引", true, this);
  favourites_ = Check("显示收藏夹", true, this);
  no_toolbar_ = Check("不显示工具栏", false, this);
  contents_page_ = Check("生成首页目录链接", false, this);
  for (QCheckBox* box : {search_, advanced_, index_, favourites_, no_toolbar_, contents_page_}) {
    layout->addWidget(box);
  }
  auto* form = new QFormLayout;
  pane_width_ = new QSpinBox(this);
  // QSpinBox clamps setValue to this range, so a pane_width of 50 shows as 100 and one of 5000 as
  // 2000.
  pane_width_->setRange(100, 2000);
  pane_width_->setValue(pane_width);
  form->addRow(QStringLiteral("目录框大小"), pane_width_);
  layout->addLayout(form);
  generate_ = new QPushButton(QStringLiteral("生成chm文件"), this);
  layout->addWidget(generate_);
  compile_again_ = new QPushButton(QStringLiteral("编译chm源文件"), this);
  // Hidden until set_project_chooser gives a chooser; the click handler calls choose_project_
  // without a check, which the hidden button makes unreachable.
  compile_again_->hide();
  layout->addWidget(compile_again_);
  // A compiler that cannot be found disables both run buttons and replaces the support note with
  // the missing-compiler note; the dialog does not look again later.
  const bool compiler = !QStandardPaths::findExecutable(ToQString(base_.compiler)).isEmpty();
  notes_ = new QLabel(QString::fromUtf8(compiler ? kSupportNote : kNoCompilerNote), this);
  notes_->setWordWrap(true);
  layout->addWidget(notes_);
  generate_->setEnabled(compiler);
  compile_again_->setEnabled(compiler);
  progress_ = new QLabel(QStringLiteral("正在生成,请稍候..."), this);
  lines_ = new QPlainTextEdit(this);
  lines_->setReadOnly(true);
  progress_->hide();
  lines_->hide();
  layout->addWidget(progress_);
  layout->addWidget(lines_);

  connect(browse, &QPushButton::clicked, this, [this] {
    // A cancelled choice leaves the path field as it was.
    if (std::optional<std::filesystem::path> chosen = choose_()) {
      path_->setText(PathText(HelpFileName(*chosen)));
    }
  });
  // A failed run returns false, so the dialog stays open with the failure message in the panel.
  connect(generate_, &QPushButton::clicked, this, [this] {
    if (GenerateNow()) {
      accept();
    }
  });
  connect(compile_again_, &QPushButton::clicked, this, [this] {
    if (std::optional<std::filesystem::path> project = choose_project_()) {
      CompileAgain(*project);
    }
  });
}

void HelpFileDialog::set_project_chooser(Choose choose) {
  choose_project_ = std::move(choose);
  // The button is visible exactly when the chooser is non-empty; passing an empty chooser hides it
  // again.
  compile_again_->setVisible(static_cast<bool>(choose_project_));
}

bool HelpFileDialog::CompileAgain(const std::filesystem::path& project) {
  progress_->show();
  lines_->show();
  lines_->clear();
  compile_again_->setEnabled(false);
  PanelProgress progress(progress_, lines_);
  // The compiler runs in the project's folder on its bare file name, with the compiler from the
  // base look; each line it prints goes through Report to the label and the list.
  const Status done = CompileHelpProject(
      project.parent_path(), project.filename().string(),
      [&progress](std::string_view line) { progress.Report(line); }, base_.compiler);
  // The button is re-enabled whether or not the compile succeeded, and the list keeps every line
  // for reading afterwards.
  compile_again_->setEnabled(true);
  progress_->setText(done.ok() ? QStringLiteral("编译成功！") : ToQString(done.message()));
  return done.ok();
}

HelpFileLook HelpFileDialog::look() const {
  // Starting from the base keeps every field the dialog does not show, such as the compiler, as
  // the caller gave it.
  HelpFileLook look = base_;
  look.search = search_->isChecked();
  look.advanced_search = advanced_->isChecked();
  look.index = index_->isChecked();
  look.favourites = favourites_->isChecked();
  look.no_toolbar = no_toolbar_->isChecked();
  look.contents_page = contents_page_->isChecked();
  look.pane_width = pane_width_->value();
  return look;
}

bool HelpFileDialog::GenerateNow() {
  // An empty path asks first; cancelling returns false before the panel is shown or the button
  // disabled.
  if (path_->text().isEmpty()) {
    std::optional<std::filesystem::path> chosen = choose_();
    if (!chosen) {
      return false;
    }
    path_->setText(PathText(HelpFileName(*chosen)));
  }
  progress_->show();
  lines_->show();
  lines_->clear();
  generate_->setEnabled(false);
  PanelProgress progress(progress_, lines_);
  const Status done = generate_call_(ToPath(path_->text()), look(), progress);
  generate_->setEnabled(true);
  if (!done.ok()) {
    progress_->setText(ToQString(done.message()));
    return false;
  }
  progress_->setText(QStringLiteral("成功生成"));
  return true;
}

}  // namespace mz::gui
