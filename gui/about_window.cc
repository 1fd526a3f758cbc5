/*
 * Builds the about dialog of a book from its configuration: an optional background picture across
 * the top, an optional logo beside a form of the about texts, and a single button that accepts.
 * PictureLabel gives null for a picture that is missing or does not load, so the dialog simply
 * leaves it out. A text row appears only when its value is not empty.
 */
#include "about_window.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include "app/about_pictures.h"
#include "dialog_frame.h"
#include "qt_text.h"

namespace mz::gui {
namespace {

// The picture scaled to `size`, or nothing when there is none or it does not load.
QLabel* PictureLabel(const BookConfiguration& configuration, AboutPicture picture, QSize size,
                     const QString& name, QWidget* parent) {
  const std::filesystem::path file = AboutPictureFile(configuration, picture);
  QPixmap pixmap;
  // An empty path means the book has no such picture; a file that exists but does not load is
  // treated the same way, and the caller adds nothing.
  if (file.empty() || !pixmap.load(PathText(file))) {
    return nullptr;
  }
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setFixedSize(size);
  // IgnoreAspectRatio stretches the picture to exactly `size`, for instance 450 x 80 for the
  // background, whatever its own proportions.
  label->setPixmap(pixmap.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  return label;
}

}  // namespace

AboutWindow::AboutWindow(const BookConfiguration& configuration, QWidget* parent)
    : QDialog(parent) {
  const AboutTexts texts = configuration.about();
  setWindowTitle(QStringLiteral("关于") + ToQString(texts.book_name));
  UsePlainFrame(*this, DialogSize::kFitsContents);
  auto* layout = new QVBoxLayout(this);
  if (QLabel* background = PictureLabel(configuration, AboutPicture::kBackground, {450, 80},
                                        QStringLiteral("about-background"), this)) {
    layout->addWidget(background, 0, Qt::AlignHCenter);
  }
  auto* body = new QHBoxLayout;
  if (QLabel* logo = PictureLabel(configuration, AboutPicture::kLogo, {32, 32},
                                  QStringLiteral("about-logo"), this)) {
    body->addWidget(logo, 0, Qt::AlignTop);
  }
  auto* form = new QFormLayout;
  // The values are pointers into `texts`, which lives until the end of the constructor, so the
  // labels made from them take their own copies in time.
  const std::pair<const char*, const std::string*> rows[] = {
      {"书名:", &texts.book_name}, {"作者:", &texts.author},     {"联系:", &texts.contact},
      {"主站：", &texts.web_site}, {"版权：", &texts.copyright},
  };
  for (const auto& [caption, value] : rows) {
    // An empty value gives no row at all, so a book with only a name shows a single line.
    if (!value->empty()) {
      auto* text = new QLabel(ToQString(*value), this);
      text->setTextInteractionFlags(Qt::TextSelectableByMouse);
      form->addRow(ToQString(caption), text);
    }
  }
  body->addLayout(form, 1);
  layout->addLayout(body);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(buttons);
  setMinimumWidth(470);
}

}  // namespace mz::gui
