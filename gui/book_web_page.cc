#include "book_web_page.h"

#include <QUrl>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

namespace mz::gui {
namespace {

// What the click script writes before a raw address.
const QString kLinkReport = QStringLiteral("mz-book-link:");

// Reports the raw href of a clicked in-book anchor and keeps the engine from loading it.
const char* const kClickScript = R"(
document.addEventListener('click', function (event) {
  var node = event.target;
  while (node && !(node.tagName && node.tagName.toLowerCase() === 'a' && node.hasAttribute('href'))) {
    node = node.parentNode;
  }
  if (!node) return;
  var raw = node.getAttribute('href');
  if (!/^\s*http:\/*(ml|zs|vi)-/i.test(raw)) return;
  event.preventDefault();
  event.stopPropagation();
  console.log('mz-book-link:' + raw);
}, true);
)";

}  // namespace

BookWebPage::BookWebPage(QObject* parent) : QWebEnginePage(parent) {
  // Pages come from books other people made: their scripts may not reach the network
  // from a local page, open windows or read the clipboard.
  settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
  settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
  settings()->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
  QWebEngineScript script;
  script.setName(QStringLiteral("mz-link-capture"));
  script.setSourceCode(QString::fromUtf8(kClickScript));
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setWorldId(QWebEngineScript::ApplicationWorld);
  script.setRunsOnSubFrames(true);
  scripts().insert(script);
}

bool BookWebPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool) {
  if (handler_ && handler_(QUrl::fromPercentEncoding(url.toEncoded()))) {
    return false;
  }
  // Only pages and addresses a book may open are followed.
  const QString scheme = url.scheme();
  return scheme == QLatin1String("file") || scheme == QLatin1String("http") ||
         scheme == QLatin1String("https") || scheme == QLatin1String("about") ||
         scheme == QLatin1String("data");
}

void BookWebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message,
                                           int, const QString&) {
  if (handler_ && message.startsWith(kLinkReport)) {
    handler_(message.mid(kLinkReport.size()));
  }
}

}  // namespace mz::gui
