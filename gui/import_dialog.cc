/*
 * Builds the batch-import dialog: radio buttons for where the imports go, a grid holding one check
 * box per import file type (all checked at first) and the link options. Choose records which
 * button ended the dialog, accepting for the two import buttons and rejecting for close, and
 * Import reads the fields into a FileImport on demand. The relative-path option can be ticked only
 * while the link option is on and the book was saved when the dialog was made.
 */
#include "import_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "qt_text.h"

namespace mz::gui {

namespace {

constexpr char kLinkNote[] = "勾上该选项后，导入的文件没有打包，发布时外部文件要一起发布!";
constexpr char kSaveFirst[] = "请先保存文件后，才能使用相对mzs路径!";

}  // namespace

// book_saved_ is fixed at construction; saving the book while the dialog is open does not change
// it.
ImportDialog::ImportDialog(QWidget* parent, bool book_saved)
    : QDialog(parent), book_saved_(book_saved) {
  setWindowTitle(QStringLiteral("批量导入"));
  setObjectName(QStringLiteral("ImportDialog"));
  auto* layout = new QVBoxLayout(this);

  auto* positions = new QHBoxLayout;
  positions->addWidget(new QLabel(QStringLiteral("导入为当前目录的")));
  same_ = new QRadioButton(QStringLiteral("同级目录"));
  child_ = new QRadioButton(QStringLiteral("子目录"));
  before_ = new QRadioButton(QStringLiteral("前插目录"));
  same_->setChecked(true);
  for (QRadioButton* each : {same_, child_, before_}) {
    positions->addWidget(each);
  }
  positions->addStretch();
  layout->addLayout(positions);

  auto* types = new QGroupBox(QStringLiteral("导入文件夹－设置导入的文件类型"));
  auto* grid = new QGridLayout(types);
  const std::span<const ImportFileType> all = ImportFileTypes();
  for (size_t i = 0; i < all.size(); ++i) {
    auto* box = new QCheckBox(ToQString(all[i].caption));
    box->setChecked(true);
    // Three boxes to a row: the box at index 4 lands in row 1, column 1.
    grid->addWidget(box, static_cast<int>(i / 3), static_cast<int>(i % 3));
    types_.push_back(box);
  }
  layout->addWidget(types);

  link_ = new QCheckBox(QStringLiteral("导入文件为外部链接"));
  relative_ = new QCheckBox(QStringLiteral("使用相对mzs文件路径"));
  relative_->setEnabled(false);
  no_links_ = new QCheckBox(
      QStringLiteral("不对网页文件进行图片等链接处理，勾上该项将加快处理速度"));
  for (QCheckBox* each : {link_, relative_, no_links_}) {
    layout->addWidget(each);
  }
  // Turning the link off also unticks the relative option; the note appears only while the dialog
  // is visible, so toggles made before it is shown stay silent.
  connect(link_, &QCheckBox::toggled, this, [this](bool on) {
    relative_->setEnabled(on);
    if (!on) {
      relative_->setChecked(false);
    } else if (isVisible()) {
      QMessageBox::information(this, windowTitle(), QString::fromUtf8(kLinkNote));
    }
  });
  connect(relative_, &QCheckBox::toggled, this, [this](bool on) {
    // On an unsaved book the tick is undone at once; that setChecked(false) re-fires toggled with
    // false, which does nothing.
    if (on && !book_saved_) {
      relative_->setChecked(false);
      if (isVisible()) {
        QMessageBox::information(this, windowTitle(), QString::fromUtf8(kSaveFirst));
      }
    }
  });

  auto* buttons = new QHBoxLayout;
  auto* documents = new QPushButton(QStringLiteral("批量导入文档"));
  auto* folder = new QPushButton(QStringLiteral("导入文件夹"));
  auto* close = new QPushButton(QStringLiteral("关闭"));
  buttons->addStretch();
  for (QPushButton* each : {documents, folder, close}) {
    buttons->addWidget(each);
  }
  layout->addLayout(buttons);
  connect(documents, &QPushButton::clicked, this, [this] { Choose(Choice::kDocuments); });
  connect(folder, &QPushButton::clicked, this, [this] { Choose(Choice::kFolder); });
  connect(close, &QPushButton::clicked, this, [this] { Choose(Choice::kClose); });
}

void ImportDialog::Choose(Choice choice) {
  // A folder import with no file type ticked shows the message and leaves the dialog open with
  // choice_ unchanged; the documents import does not check the filter.
  if (choice == Choice::kFolder && Import().filter.empty()) {
    if (isVisible()) {
      QMessageBox::information(this, windowTitle(), ToQString(kNoFileTypeMessage));
    }
    return;
  }
  choice_ = choice;
  if (choice == Choice::kClose) {
    reject();
  } else {
    accept();
  }
}

FileImport ImportDialog::Import() const {
  FileImport import;
  import.position = child_->isChecked()    ? AddPosition::kChild
                    : before_->isChecked() ? AddPosition::kBefore
                                           : AddPosition::kSameLevel;
  import.options.as_outside_link = link_->isChecked();
  // The folder itself is filled in by the window, which knows the book's path.
  import.options.page_links = no_links_->isChecked() ? PageLinks::kSkip : PageLinks::kProcess;
  // The indices of the ticked boxes, in the order of ImportFileTypes: ticking the first and third
  // gives {0, 2}, and ticking none gives the empty filter that Choose refuses for a folder.
  std::vector<size_t> chosen;
  for (size_t i = 0; i < types_.size(); ++i) {
    if (types_[i]->isChecked()) {
      chosen.push_back(i);
    }
  }
  import.filter = TypeFilter::OfTypes(chosen);
  return import;
}

}  // namespace mz::gui
