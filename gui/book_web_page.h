// The web page of the document pane: loads a book's pages and hands its in-book links
// (documents/link_address.h) to the pane instead of loading them.
//
// The engine resolves an anchor's address before navigation is asked for, and an
// in-book address such as "http://ml-第一章##洪水" does not survive that (the host is
// re-encoded, "##" becomes a fragment). So a script in a world of its own reads the
// raw href attribute on every click on an anchor whose address is in-book, stops the
// click and reports the raw text through the console channel; navigations that come
// another way (scripts setting the location, the music and flash pages) are caught in
// acceptNavigationRequest from the resolved address.
#pragma once

#include <QWebEnginePage>
#include <functional>

namespace mz::gui {

class BookWebPage : public QWebEnginePage {
 public:
  // Called with an address the view is about to follow; returns true when it was an
  // in-book link that the caller has handled (the view then stays where it is).
  using LinkHandler = std::function<bool(const QString& address)>;

  explicit BookWebPage(QObject* parent);
  void set_link_handler(LinkHandler handler) { handler_ = std::move(handler); }

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool main_frame) override;
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                int line, const QString& source) override;

 private:
  LinkHandler handler_;
};

}  // namespace mz::gui
