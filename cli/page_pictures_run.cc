#include "page_pictures_run.h"

#include <unistd.h>

#include <QApplication>
#include <iostream>
#include <memory>

#include "app/page_pictures.h"
#include "book_reading.h"
#include "engine_messages.h"
#include "page_picture_renderer.h"
#include "session.h"
#include "subcommands.h"

namespace mz::cli {
namespace {

// The browser needs an application object; it runs on the offscreen platform, so the
// tool works without a display, and without the engine's sandbox when run as root
// (the engine refuses to start one for the superuser).
std::unique_ptr<QApplication> StartBrowserApplication() {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QuietEngineStartup();
  if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) {
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  }
  QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  static int argc = 1;
  static char name[] = "mzs";
  static char* argv[] = {name, nullptr};
  return std::make_unique<QApplication>(argc, argv);
}

}  // namespace

int RunPictures(const PicturesArguments& arguments) {
  Session session;
  if (!session.OpenForChange(arguments.book)) {
    return kExitFailed;
  }
  Workbench& workbench = session.workbench();
  NodeHandle node;
  bool descendants = true;  // without N: every entry of the book
  if (arguments.index) {
    node = workbench.catalogue().NodeAtIndex(*arguments.index);
    if (!node.valid()) {
      std::cerr << "mzs: 没有目录 " << *arguments.index << '\n';
      return kExitUsage;
    }
    descendants = arguments.descendants;
  }
  const std::unique_ptr<QApplication> application = StartBrowserApplication();
  gui::BrowserPageRenderer renderer;
  const PageRenderOptions options = PagePictureOptions(nullptr);
  const PagePictureProgress progress = [&](size_t, size_t, std::string_view caption) {
    session.progress().Report(" 正在处理：" + TerminalText(caption));
    return true;
  };
  const Result<size_t> made =
      arguments.replace
          ? ReplacePagesByPictures(workbench, node, descendants, renderer, options, progress)
          : MakePagePictures(workbench, node, descendants, renderer, options, progress);
  session.progress().Finish();
  if (!made.ok()) {
    Fail(arguments.book.string(), made.status());
    return kExitFailed;
  }
  std::cout << *made << '\n';
  if (!workbench.changed()) {
    return kExitOk;
  }
  return session.Save() ? kExitOk : kExitFailed;
}

}  // namespace mz::cli
