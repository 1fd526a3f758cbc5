// Qt's own texts in Chinese: the buttons of standard dialogs, the file dialog, the
// context menus of text fields. Our own texts are Chinese in the source; Qt's come from
// the translation files of the Qt installation (qt6-translations-l10n).
#pragma once

#include <QCoreApplication>

namespace mz::gui {

// Installs Qt's Chinese (China) translations on `application` and returns how many
// catalogues were found. A missing file leaves those texts in English; nothing fails.
// REQUIRES: the application object exists.
int InstallQtChineseTexts(QCoreApplication& application);

}  // namespace mz::gui
