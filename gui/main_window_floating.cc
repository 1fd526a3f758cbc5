// The floating tile's side of the main window: the hooks through which the tile imports,
// makes entries, shows the main window and ends the program; the tile shown when a
// read-only book asks for it; its bounds kept at exit; and the program-wide reading keys
// of a read-only book.
#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTimer>
#include <string>
#include <system_error>

#include "base/atomic_file.h"
#include "base/gbk.h"
#include "base/ini_file.h"
#include "floating_window.h"
#include "help_window.h"
#include "main_window.h"
#include "qt_text.h"
#include "reading_keys.h"

namespace mz::gui {
namespace {

// The guide's section on the tile, found by its heading.
constexpr char kTileGuideHeading[] = "悬浮窗的右键菜单";

// A file name for an entry's text: its first line, nothing that leaves the folder.
QString DroppedFileTitle(const QString& text) {
  QString title = text.trimmed().section(QLatin1Char('\n'), 0, 0).trimmed().left(30);
  title.replace(QLatin1Char('/'), QLatin1Char('_'));
  if (title.isEmpty() || title == QStringLiteral(".") || title == QStringLiteral("..")) {
    title = QStringLiteral("新建目录");
  }
  return title;
}

// Whether keys typed into `focus` are text: a line, a number box or an editable text.
bool TakesTyping(const QWidget* focus) {
  if (qobject_cast<const QLineEdit*>(focus) != nullptr ||
      qobject_cast<const QAbstractSpinBox*>(focus) != nullptr) {
    return true;
  }
  if (const auto* text = qobject_cast<const QTextEdit*>(focus)) {
    return !text->isReadOnly();
  }
  if (const auto* text = qobject_cast<const QPlainTextEdit*>(focus)) {
    return !text->isReadOnly();
  }
  return false;
}

}  // namespace

void MainWindow::InstallReadingKeys() {
  auto state = [this] {
    const QWidget* focus = QApplication::focusWidget();
    ReadingKeyState now;
    now.read_only = workbench_->read_only();
    now.paging_off = workbench_->blocks().settings.space_enter_page_turn_off();
    now.reading_document = pane() == Pane::kRichText && focus != nullptr &&
                           focus->window() == this && !TakesTyping(focus);
    now.catalogue_focus = tree_ != nullptr && tree_->hasFocus();
    return now;
  };
  qApp->installEventFilter(new ReadingKeys(
      state, [this](int delta) { StepEntry(delta); }, this));
}

FloatingWindow* MainWindow::floating_window() const {
  return floating_;
}

FloatingWindow* MainWindow::ShowFloatingWindowCommand() {
  MakeFloatingWindow();
  floating_->show();
  floating_->raise();
  return floating_;
}

void MainWindow::MakeFloatingWindow() {
  if (floating_) {
    return;
  }
  FloatingWindow::Hooks hooks;
  hooks.book_read_only = [this] {
    return workbench_->read_only() || !isEnabled() || !centralWidget()->isEnabled();
  };
  hooks.browse_mode = [this] { return workbench_->opening_mode() == OpeningMode::kBrowse; };
  hooks.import_files = [this](const std::vector<std::filesystem::path>& files) {
    ImportPathsCommand(files, FileImport{});
  };
  hooks.import_documents = [this] { ImportCommand(); };
  hooks.make_text_entry = [this](const QString& text) { MakeTextEntry(text); };
  hooks.paste_as_page = [this] { return settings_record().Switch(settings::kFloatingPasteAsPage); };
  hooks.make_page_entry = [this](const QString& text, const QString& html) {
    MakePageEntry(text, html);
  };
  hooks.ask = [this](const QString& question) {
    return prompts_.Ask(
               Message{ToUtf8(question), {}, MessageButtons::kYesNo, MessageIcon::kQuestion}) ==
           MessageAnswer::kYes;
  };
  hooks.show_main_window = [this] { BringMainWindowForward(); };
  hooks.maximise_main_window = [this] {
    showMaximized();
    raise();
    activateWindow();
  };
  hooks.show_help = [this] {
    if (HelpWindow* help = ShowUserGuide(this)) {
      help->browser()->find(QString::fromUtf8(kTileGuideHeading));
    }
  };
  hooks.end_program = [this] { return close(); };
  floating_ = new FloatingWindow(std::move(hooks), this);
}

void MainWindow::BringMainWindowForward() {
  // A minimised or hidden window comes back without taking the focus from where the
  // user works; a window already shown comes to the front.
  if (isMinimized() || isHidden()) {
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    showNormal();
    setAttribute(Qt::WA_ShowWithoutActivating, false);
    raise();
    return;
  }
  raise();
  activateWindow();
}

void MainWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange && isMinimized() && floating_ &&
      floating_->isVisible()) {
    // After the state change has been handled: the window leaves the task bar too.
    QTimer::singleShot(0, this, [this] {
      if (isMinimized()) {
        hide();
      }
    });
  }
}

void MainWindow::ShowFloatingWindowForBook() {
  if (FloatingWindowAtStart(workbench_->opening_mode(), workbench_->blocks().header) ==
      TileAtStart::kNotShown) {
    return;
  }
  MakeFloatingWindow();
  floating_->set_editing_disabled(true);
  floating_->show();
}

void MainWindow::SaveFloatingWindowBounds() {
  if (!floating_) {
    return;
  }
  const std::filesystem::path places = setup_.settings.PositionsIni();
  const QRect bounds = floating_->geometry();
  // Bounds that cannot be written only mean the tile starts at its usual place.
  (void)IniWriteString(places, kFloatingWindowSection, "top", std::to_string(bounds.top()));
  (void)IniWriteString(places, kFloatingWindowSection, "left", std::to_string(bounds.left()));
  (void)IniWriteString(places, kFloatingWindowSection, "height", std::to_string(bounds.height()));
  (void)IniWriteString(places, kFloatingWindowSection, "width", std::to_string(bounds.width()));
  floating_->hide();
}

void MainWindow::MakeTextEntry(const QString& text) {
  // The text goes in as a plain-text document named after its first line.
  const QString title = DroppedFileTitle(text);
  const std::filesystem::path folder = workbench_->working_folder().path() / "droppedtext";
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  const std::filesystem::path file = folder / (ToUtf8(title) + ".txt");
  QString body = text;
  body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
      .replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  if (WriteFileAtomically(file, gbk::FromUtf8Lossy(ToUtf8(body))).ok()) {
    ImportPathsCommand({file}, FileImport{});
  }
  std::filesystem::remove_all(folder, ignored);
}

void MainWindow::MakePageEntry(const QString& text, const QString& html) {
  // The page file is named after the clipboard text's first line: the import's title
  // rules make the entry's name of it. Its body is the clipboard's HTML, or the text
  // itself when it carries none.
  const QString title = DroppedFileTitle(text);
  const QString body =
      html.isEmpty() ? QStringLiteral("<pre>%1</pre>").arg(text.toHtmlEscaped()) : html;
  const QString page = QStringLiteral(
                           "<html><head><meta charset=\"utf-8\"><title>%1</title></head>"
                           "<body>%2</body></html>")
                           .arg(title.toHtmlEscaped(), body);
  const std::filesystem::path folder = workbench_->working_folder().path() / "droppedpage";
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  const std::filesystem::path file = folder / (ToUtf8(title) + ".htm");
  if (WriteFileAtomically(file, ToUtf8(page)).ok()) {
    ImportPathsCommand({file}, FileImport{});
  }
  std::filesystem::remove_all(folder, ignored);
}

}  // namespace mz::gui
