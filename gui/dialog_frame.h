// The frame of the program's dialogs: a title and a close button, nothing to minimise
// or maximise. A small dialog also keeps the size its contents need, so the window
// manager offers no resize handle on it.
#pragma once

#include <QDialog>

namespace mz::gui {

enum class DialogSize { kFitsContents, kResizable };

// REQUIRES: called before the dialog is first shown.
void UsePlainFrame(QDialog& dialog, DialogSize size);

}  // namespace mz::gui
