// The page renderer of the desktop program and the command-line tool: a hidden browser
// of the given width loads the page, measures its full height and prints it to a PDF
// of that one page size; Qt PDF turns the PDF into the picture. Printing lays the page
// out whole, so a page many screens long is rendered completely, with no scrolling.
//
// REQUIRES: a QApplication exists (any platform, "offscreen" included) and the calls
// come from its thread. RenderPage waits for the browser in a local event loop, so
// window events keep running meanwhile.
#pragma once

#include <memory>

#include "platform/page_renderer.h"

class QWebEngineView;

namespace mz::gui {

class BrowserPageRenderer final : public PageRenderer {
 public:
  BrowserPageRenderer();
  ~BrowserPageRenderer() override;

  Result<std::string> RenderPage(const std::filesystem::path& page,
                                 const PageRenderOptions& options) override;

 private:
  std::unique_ptr<QWebEngineView> view_;  // made at the first page
};

// The tallest picture rendered, in pixels (JPEG holds at most 65535); a longer page is
// cut there.
inline constexpr int kTallestPagePicture = 65000;

}  // namespace mz::gui
