#include "engine_messages.h"

#include <QLoggingCategory>
#include <QStringList>

namespace mz::cli {
namespace {

QtMessageHandler previous_handler = nullptr;

void DropStartupReports(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (IsEngineStartupReport(message)) {
    return;
  }
  if (previous_handler != nullptr) {
    previous_handler(type, context, message);
  }
}

}  // namespace

bool IsEngineStartupReport(const QString& message) {
  // How the engine and Qt word them at start-up; a report of a failure later on (a
  // page that cannot load, a picture that cannot be written) matches none of these.
  static const QStringList kReports = {
      QStringLiteral("QStandardPaths: XDG_RUNTIME_DIR not set"),
      QStringLiteral("Sandboxing disabled by user."),
      QStringLiteral("WebEngineContext used before QtWebEngineCore::initialize()"),
      QStringLiteral("No suitable graphics backend found"),
  };
  const QString text = message.trimmed();
  for (const QString& report : kReports) {
    if (text.startsWith(report)) {
      return true;
    }
  }
  return false;
}

void QuietEngineStartup() {
  QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
  previous_handler = qInstallMessageHandler(DropStartupReports);
}

}  // namespace mz::cli
