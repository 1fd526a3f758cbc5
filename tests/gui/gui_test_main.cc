// The tests of the desktop program share one QApplication. Without a display they use
// Qt's offscreen platform. The web view's sandbox cannot run as root, which the test
// machines are: it is switched off here, for the tests only. Qt's own texts are
// Chinese, as in the program.
//
// A message box or dialog that no test answers would wait for a person for ever and
// the run would end at CTest's time limit without a word. The watchdog below closes a
// modal window that has been open for a minute and fails the running test with the
// window's caption and text.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include "qt_translations.h"

namespace {

constexpr int kModalLimitMs = 60000;

class ModalWatchdog {
 public:
  ModalWatchdog() {
    timer_.setInterval(1000);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Check(); });
    timer_.start();
  }

 private:
  void Check() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal != watched_) {
      watched_ = modal;
      open_for_.start();
      return;
    }
    if (modal == nullptr || open_for_.elapsed() < kModalLimitMs) {
      return;
    }
    QString text;
    for (const QLabel* label : modal->findChildren<QLabel*>()) {
      text += label->text() + QLatin1Char(' ');
    }
    ADD_FAILURE() << "a window was left open with nobody to answer it: \""
                  << modal->windowTitle().toStdString() << "\" " << text.toStdString();
    if (auto* dialog = qobject_cast<QDialog*>(modal)) {
      dialog->reject();
    } else {
      modal->close();
    }
    watched_ = nullptr;
  }

  QTimer timer_;
  QPointer<QWidget> watched_;
  QElapsedTimer open_for_;
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
  QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  ::testing::InitGoogleTest(&argc, argv);
  QApplication application(argc, argv);
  mz::gui::InstallQtChineseTexts(application);
  ModalWatchdog watchdog;
  return RUN_ALL_TESTS();
}
