// The user guide in a window of its own: docs/guide.md, shown as formatted text.
//
// The guide is a Markdown file that travels with the program: an installation keeps it
// in share/mzbook beside the bin folder, the build folder in its own share/mzbook (and a
// copy next to the binary), as app/support_files.h finds them. It is found relative to the running binary, never through the working
// folder.
#pragma once

#include <QString>
#include <QTextBrowser>
#include <QWidget>

namespace mz::gui {

// The guide's file name, next to the binary or in <prefix>/share/mzbook.
inline constexpr const char* kUserGuideFile = "guide.md";

// The first existing guide for a program in `program_folder`: ../share/mzbook, then the
// folder itself. Empty when there is none.
QString FindUserGuide(const QString& program_folder);

// A window with the guide (or, when it cannot be read, a line that says where it was
// looked for). External links open in the desktop's browser.
class HelpWindow final : public QWidget {
  Q_OBJECT

 public:
  explicit HelpWindow(const QString& guide_path, QWidget* parent = nullptr);

  QTextBrowser* browser() const { return browser_; }

 private:
  QTextBrowser* browser_;
};

// Opens the guide of the running program, or raises the window that already shows it.
// The window is shared by the whole program and deleted when it is closed.
HelpWindow* ShowUserGuide(QWidget* parent);

}  // namespace mz::gui
