/*
 * Builds the publish dialog, whose widgets are read back by choice() once the dialog closes. The
 * opening mode uses one pair of radio buttons and the reading view another. Two connections tie
 * them together: the page-flip view selects browse mode, and normal mode selects the ordinary
 * view. The icon comes from TakeIcon, either through ChooseIcon's file dialog or by a direct call.
 * TakeIcon keeps the PNG bytes in `icon_png_` and shows a 48-px preview.
 */
#include "publish_exe_dialog.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/atomic_file.h"
#include "dialog_frame.h"
#include "qt_text.h"
#include "storage/carried_book.h"
#include "storage/executable_writer.h"

namespace mz::gui {

PublishExeDialog::PublishExeDialog(QWidget* parent, Prompts& prompts, FileDialogs& dialogs,
                                   const std::string& branch_name)
    : QDialog(parent), prompts_(prompts), dialogs_(dialogs) {
  setWindowTitle(QStringLiteral("生成可执行文件"));
  setObjectName(QStringLiteral("dialog:PublishExe"));
  auto* layout = new QVBoxLayout(this);

  // Browse and normal share this group box, and ordinary and page-flip share the `reading` widget.
  // Radio buttons exclude only their siblings, so the two pairs are independent.
  auto* modes = new QGroupBox(QStringLiteral("打开方式"), this);
  auto* modes_layout = new QVBoxLayout(modes);
  browse_ = new QRadioButton(QStringLiteral("浏览模式打开(文书不可编辑，发布文书时用)"), modes);
  normal_ = new QRadioButton(QStringLiteral("普通模式打开(文书打开可编辑)"), modes);
  browse_->setChecked(true);
  modes_layout->addWidget(browse_);
  modes_layout->addWidget(normal_);
  layout->addWidget(modes);
  // "正常模式" or "翻页模式(浏览模式)"; the page-flip mode opens in browse mode.
  auto* reading = new QWidget(this);
  auto* reading_layout = new QHBoxLayout(reading);
  reading_layout->setContentsMargins(0, 0, 0, 0);
  auto* ordinary = new QRadioButton(QStringLiteral("正常模式"), reading);
  page_flip_ = new QRadioButton(QStringLiteral("翻页模式(浏览模式)"), reading);
  ordinary->setChecked(true);
  reading_layout->addWidget(ordinary);
  reading_layout->addWidget(page_flip_);
  reading_layout->addStretch();
  // Choosing the page-flip view switches to browse mode. The next connection switches normal mode
  // back to the ordinary view, so clicking these buttons does not leave page-flip and normal mode
  // checked together.
  connect(page_flip_, &QRadioButton::toggled, this, [this](bool on) {
    if (on) {
      browse_->setChecked(true);
    }
  });
  // `ordinary` has no member of its own, so the lambda keeps the pointer it needs.
  connect(normal_, &QRadioButton::toggled, this, [ordinary](bool on) {
    if (on) {
      ordinary->setChecked(true);
    }
  });
  layout->addWidget(reading);

  auto* icon = new QGroupBox(QStringLiteral("设置生成的EXE图标"), this);
  auto* icon_layout = new QHBoxLayout(icon);
  preview_ = new QLabel(QStringLiteral("(程序图标)"), icon);
  preview_->setMinimumSize(48, 48);
  auto* choose = new QPushButton(QStringLiteral("设置"), icon);
  connect(choose, &QPushButton::clicked, this, [this] { ChooseIcon(); });
  icon_layout->addWidget(preview_);
  icon_layout->addWidget(choose);
  icon_layout->addStretch();
  layout->addWidget(icon);

  // Given a name, the box says which entry's branch is published. With an empty name it shows the
  // generic text and is disabled.
  branch_ = new QCheckBox(
      branch_name.empty()
          ? QStringLiteral("目录另存为EXE(只生成当前目录及其子目录)")
          : QStringLiteral("目录另存为EXE(只生成“%1”及其子目录)").arg(ToQString(branch_name)),
      this);
  branch_->setEnabled(!branch_name.empty());
  layout->addWidget(branch_);
  launcher_ = new QCheckBox(QStringLiteral("创建启动器(加入桌面的应用程序菜单)"), this);
  layout->addWidget(launcher_);
  layout->addWidget(new QLabel(QStringLiteral("更多设置请到\n设置菜单中进行设置"), this));

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* make = buttons->addButton(QStringLiteral("确定生成"), QDialogButtonBox::AcceptRole);
  make->setObjectName(QStringLiteral("button:Make"));
  buttons->addButton(QStringLiteral("关闭"), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  UsePlainFrame(*this, DialogSize::kFitsContents);
}

// Reads the widgets at the time of the call, so it gives the user's answers only after the dialog
// has been run.
PublishExeChoice PublishExeDialog::choice() const {
  PublishExeChoice choice;
  choice.mode = normal_->isChecked() ? OpeningMode::kNormal : OpeningMode::kBrowse;
  choice.icon_png = icon_png_;
  // A box that is checked but disabled still counts as false.
  choice.branch_only = branch_->isEnabled() && branch_->isChecked();
  choice.make_launcher = launcher_->isChecked();
  choice.page_flip = page_flip_->isChecked();
  return choice;
}

void PublishExeDialog::ChooseIcon() {
  const std::optional<std::filesystem::path> path =
      dialogs_.AskOpenPath(FileDialogRequest{"选择图标", "PNG 图标(*.png)|*.png", {}, {}});
  if (path) {
    TakeIcon(*path);
  }
}

// Three checks run in order, and only the first failure is reported: reading the file, the size
// limit (checked before any decoding) and decoding the bytes as PNG. On any failure `icon_png_`
// and the preview are left unchanged.
bool PublishExeDialog::TakeIcon(const std::filesystem::path& path) {
  Result<std::string> bytes = ReadFile(path);
  std::string problem;
  QPixmap picture;
  if (!bytes.ok()) {
    problem = bytes.status().message();
  } else if (bytes->size() > kMaxIconBytes) {
    problem = kIconTooLargeMessage;
  } else if (!picture.loadFromData(reinterpret_cast<const uchar*>(bytes->data()),
                                   static_cast<uint>(bytes->size()), "PNG")) {
    problem = kIconNotPngMessage;
  }
  if (!problem.empty()) {
    prompts_.Tell(problem);
    return false;
  }
  // The bytes are taken only after all three checks pass. The preview keeps the aspect ratio, e.g.
  // a 256×128 picture is shown at 48×24.
  icon_png_ = std::move(*bytes);
  preview_->setPixmap(picture.scaled(48, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  return true;
}

}  // namespace mz::gui
