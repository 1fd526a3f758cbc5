#include "qt_translations.h"

#include <QLibraryInfo>
#include <QTranslator>

namespace mz::gui {

int InstallQtChineseTexts(QCoreApplication& application) {
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  int installed = 0;
  // qtbase: dialogs, buttons and menus of the widgets; the others: the web view's
  // context menu and the media player's messages.
  for (const char* catalogue : {"qtbase_zh_CN", "qtwebengine_zh_CN", "qtmultimedia_zh_CN"}) {
    auto* translator = new QTranslator(&application);
    if (translator->load(QString::fromLatin1(catalogue), folder)) {
      QCoreApplication::installTranslator(translator);
      ++installed;
    } else {
      delete translator;
    }
  }
  return installed;
}

}  // namespace mz::gui
