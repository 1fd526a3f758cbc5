#include "dialog_frame.h"

#include <QLayout>

namespace mz::gui {

void UsePlainFrame(QDialog& dialog, DialogSize size) {
  // CustomizeWindowHint turns off the window manager's default buttons; only the ones
  // named after it are drawn.
  dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                        Qt::WindowCloseButtonHint);
  dialog.setSizeGripEnabled(false);
  if (size == DialogSize::kFitsContents && dialog.layout() != nullptr) {
    dialog.layout()->setSizeConstraint(QLayout::SetFixedSize);
  }
}

}  // namespace mz::gui
