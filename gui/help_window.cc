#include "help_window.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QVBoxLayout>

namespace mz::gui {

QString FindUserGuide(const QString& program_folder) {
  const QDir folder(program_folder);
  for (const QString& candidate : {folder.filePath(QString::fromLatin1(kUserGuideFile)),
                                   folder.filePath(QStringLiteral("../share/mzbook/") +
                                                   QString::fromLatin1(kUserGuideFile))}) {
    if (QFileInfo(candidate).isFile()) {
      return QDir::cleanPath(candidate);
    }
  }
  return {};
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
