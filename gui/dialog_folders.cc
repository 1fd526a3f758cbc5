/*
 * Keeps one folder for each purpose key in an INI file inside the settings folder, opening a fresh
 * QSettings for every read and write.
 */
#include "dialog_folders.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace mz::gui {

DialogFolders::DialogFolders(const std::filesystem::path& settings_folder)
    : file_(QString::fromStdString((settings_folder / "dialog_folders.ini").string())) {
}

QString DialogFolders::Last(const QString& purpose) const {
  const QString folder = QSettings(file_, QSettings::IniFormat).value(purpose).toString();
  return !folder.isEmpty() && QDir(folder).exists() ? folder : QString();
}

void DialogFolders::Remember(const QString& purpose, const QString& chosen) const {
  if (chosen.isEmpty()) {
    return;
  }
  const QFileInfo info(chosen);
  // A chosen file such as /a/b.txt is remembered as its folder /a; a chosen folder is remembered
  // as itself.
  const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
  QSettings(file_, QSettings::IniFormat).setValue(purpose, folder);
}

}  // namespace mz::gui
