// The about window of a book: the about page's texts ("书名:", "作者:", "联系:", "主站：",
// "版权：") under the book's background picture (shown 450 x 80) with its logo
// (32 x 32). Shown by the about command of a browse-mode or read-only book that names
// itself, and by the book settings' "预览".
#pragma once

#include <QDialog>

#include "app/book_settings_configuration.h"

namespace mz::gui {

class AboutWindow : public QDialog {
  Q_OBJECT

 public:
  AboutWindow(const BookConfiguration& configuration, QWidget* parent = nullptr);
};

}  // namespace mz::gui
