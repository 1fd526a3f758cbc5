/*
 * Finds the guide relative to the running binary through FindSupportFile and shows it as Markdown
 * in a QTextBrowser that fills a top-level window. ShowUserGuide keeps at most one such window in
 * a static QPointer; because the window is deleted on close, the pointer then becomes null and the
 * next call builds a fresh one.
 */
#include "help_window.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QVBoxLayout>
#include <filesystem>

#include "app/support_files.h"

namespace mz::gui {

QString FindUserGuide(const QString& program_folder) {
  const std::filesystem::path found = FindSupportFile(program_folder.toStdString(), kUserGuideFile);
  return QString::fromStdString(found.string());
}

HelpWindow::HelpWindow(const QString& guide_path, QWidget* parent)
    : QWidget(parent, Qt::Window), browser_(new QTextBrowser(this)) {
  setObjectName(QStringLiteral("helpWindow"));
  setWindowTitle(QStringLiteral("mzbook 用户指南"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(browser_);
  browser_->setOpenExternalLinks(true);
  browser_->document()->setDocumentMargin(16);
  QFile file(guide_path);
  // An empty path (no guide found) and an unreadable file both fall to the plain-text line that
  // names the file looked for.
  if (!guide_path.isEmpty() && file.open(QIODevice::ReadOnly)) {
    browser_->setMarkdown(QString::fromUtf8(file.readAll()));
  } else {
    browser_->setPlainText(QStringLiteral("找不到用户指南文件 %1（应在程序所在文件夹或 "
                                          "share/mzbook 中）。")
                               .arg(QString::fromLatin1(kUserGuideFile)));
  }
  resize(760, 640);
}

HelpWindow* ShowUserGuide(QWidget* parent) {
  static QPointer<HelpWindow> shown;
  // The parent is used only when the window is first built; later calls just show, raise and
  // activate the existing one.
  if (shown.isNull()) {
    shown = new HelpWindow(FindUserGuide(QApplication::applicationDirPath()), parent);
    shown->setAttribute(Qt::WA_DeleteOnClose);
  }
  shown->show();
  shown->raise();
  shown->activateWindow();
  return shown;
}

}  // namespace mz::gui
