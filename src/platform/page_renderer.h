// Rendering a web page to a picture of its whole length. The desktop program and the
// command-line tool implement it with a hidden browser; tests use a double.
#pragma once

#include <filesystem>
#include <string>

#include "base/status.h"

namespace mz {

struct PageRenderOptions {
  int width = 1000;  // the browser's width in pixels; the picture has this width
  int quality = 85;  // JPEG quality, 1..100
};

class PageRenderer {
 public:
  virtual ~PageRenderer() = default;

  // Loads `page` (a file on disk, its files beside it) and returns a JPEG picture of
  // the whole rendered page: options.width wide, as tall as the page (at least the
  // height of one browser screen), the part below the first screen included. Fails
  // when the page does not load or cannot be rendered; nothing is written anywhere.
  virtual Result<std::string> RenderPage(const std::filesystem::path& page,
                                         const PageRenderOptions& options) = 0;
};

}  // namespace mz
