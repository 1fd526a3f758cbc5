/*
 * Shows one entry's content in a window of its own: rich text in a read-only RichTextPage or a
 * local file in a web view, stacked so that one is in front at a time. Show picks the view from
 * the display's viewer and remembers the node. The picture strip appears only after a web load,
 * when a script finds exactly one IMG, and its buttons run that script again to resize the picture
 * in place. The find box and the text menu act on the rich text only. The window deletes itself
 * when closed, and closes itself when it loses activation after having been active.
 */
#include "browse_content_window.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include "book_web_page.h"
#include "qt_text.h"

namespace mz::gui {
namespace {

// The scripts run in a world of their own, apart from the page's scripts.
constexpr quint32 kWindowWorld = QWebEngineScript::ApplicationWorld;

// The size of the page's picture when it holds exactly one and it is an IMG element:
// its width and height attributes, or the picture's own size where they are missing.
const char* const kPictureSizeScript = R"(
(function () {
  if (document.images.length !== 1 || document.images[0].tagName !== 'IMG') return null;
  var picture = document.images[0];
  return [parseInt(picture.getAttribute('width'), 10) || picture.naturalWidth,
          parseInt(picture.getAttribute('height'), 10) || picture.naturalHeight];
})()
)";

}  // namespace

BrowseContentWindow::BrowseContentWindow(QWidget* parent, Workbench& workbench, Prompts& prompts)
    : QWidget(parent, Qt::Window), workbench_(workbench), prompts_(prompts) {
  setObjectName(QStringLiteral("browse-content-window"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("浏览内容"));
  resize(840, 630);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  picture_strip_ = new QWidget(this);
  auto* pictures = new QHBoxLayout(picture_strip_);
  pictures->setContentsMargins(4, 2, 4, 2);
  const struct {
    const char* caption;
    PictureSizing mode;
  } kButtons[] = {{"放大图片", PictureSizing::kEnlarge},
                  {"缩小图片", PictureSizing::kShrink},
                  {"图片全部可视", PictureSizing::kFitView}};
  // The three picture buttons share one command, each capturing its own sizing mode by value.
  for (const auto& each : kButtons) {
    auto* button = new QPushButton(QString::fromUtf8(each.caption), picture_strip_);
    connect(button, &QPushButton::clicked, this,
            [this, mode = each.mode] { ResizePictureCommand(mode); });
    pictures->addWidget(button);
  }
  pictures->addStretch();
  picture_strip_->hide();
  layout->addWidget(picture_strip_);

  views_ = new QStackedWidget(this);
  text_ = new RichTextPage(views_);
  text_->SetEditable(false);
  views_->addWidget(text_);
  BuildTextMenu();
  web_ = new QWebEngineView(views_);
  // The page's parent is the window, not the view, so the page outlives the view; the destructor
  // deletes the two in that order.
  web_->setPage(new BookWebPage(this));
  views_->addWidget(web_);
  layout->addWidget(views_, 1);
  BuildFindBox(this);
  layout->addWidget(find_box_);
  // Every finished load decides the picture strip afresh, so a strip left from an earlier page
  // never stays.
  connect(web_, &QWebEngineView::loadFinished, this, [this](bool) { AfterPageLoaded(); });

  main_window_strip_ = new QWidget(this);
  auto* bottom = new QHBoxLayout(main_window_strip_);
  main_window_button_ = new QPushButton(QStringLiteral("在原窗口中打开图片"), main_window_strip_);
  connect(main_window_button_, &QPushButton::clicked, this, [this] { OpenInMainWindow(); });
  bottom->addStretch();
  bottom->addWidget(main_window_button_);
  bottom->addStretch();
  main_window_strip_->hide();
  layout->addWidget(main_window_strip_);
}

BrowseContentWindow::~BrowseContentWindow() {
  // The view goes before the page it shows.
  QWebEnginePage* page = web_->page();
  delete web_;
  // Deleting the page detaches it from the window, so Qt's child cleanup does not delete it a
  // second time.
  delete page;
}

// Returns false, showing nothing and keeping the old node, for any other viewer and for a web page
// or picture without a file. An absent rich text is shown as an empty one. For web content the
// picture strip is settled later in AfterPageLoaded.
bool BrowseContentWindow::Show(NodeHandle node, const EntryDisplay& display,
                               bool offer_main_window) {
  switch (display.viewer) {
    case Viewer::kRichText:
      text_->Load(display.text.value_or(rich::RichText{}), display.plain_text, display.word_wrap);
      views_->setCurrentWidget(text_);
      picture_strip_->hide();
      break;
    case Viewer::kWebPage:
    case Viewer::kPicture:
      if (display.file.empty()) {
        return false;
      }
      web_->setUrl(QUrl::fromLocalFile(PathText(display.file)));
      views_->setCurrentWidget(web_);
      break;
    default:
      return false;
  }
  // The node is set only once a view took the content, so OpenInMainWindow always acts on what is
  // shown.
  node_ = node;
  main_window_strip_->setVisible(offer_main_window);
  show();
  raise();
  activateWindow();
  return true;
}

void BrowseContentWindow::BuildTextMenu() {
  QTextEdit* editor = text_->editor();
  text_menu_ = new QMenu(this);
  connect(text_menu_->addAction(QStringLiteral("打印(&P)")), &QAction::triggered, this,
          [this] { PrintCommand(); });
  QAction* find = text_menu_->addAction(QStringLiteral("查找(&F)"));
  find->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
  find->setShortcutContext(Qt::WindowShortcut);
  addAction(find);  // Ctrl+F works without the menu
  connect(find, &QAction::triggered, this, [this] { OpenFind(); });
  connect(text_menu_->addAction(QStringLiteral("复制(&C)")), &QAction::triggered, editor,
          &QTextEdit::copy);
  connect(text_menu_->addAction(QStringLiteral("全选(&A)")), &QAction::triggered, editor,
          &QTextEdit::selectAll);
  QAction* wrap = text_menu_->addAction(QStringLiteral("自动换行"));
  wrap->setCheckable(true);
  // The item starts checked; toggling it calls SetWordWrap on the rich text page directly.
  wrap->setChecked(true);
  connect(wrap, &QAction::toggled, this, [this](bool on) { text_->SetWordWrap(on); });
  // The editor's own menu is replaced; the click point is mapped from the viewport to screen
  // coordinates for the popup.
  editor->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(editor, &QWidget::customContextMenuRequested, this, [this, editor](const QPoint& at) {
    text_menu_->popup(editor->viewport()->mapToGlobal(at));
  });
}

void BrowseContentWindow::BuildFindBox(QWidget* parent) {
  find_box_ = new QWidget(parent);
  find_box_->setObjectName(QStringLiteral("browse-find-box"));
  auto* row = new QHBoxLayout(find_box_);
  row->setContentsMargins(4, 2, 4, 2);
  row->addWidget(new QLabel(QStringLiteral("查找内容："), find_box_));
  find_field_ = new QLineEdit(find_box_);
  row->addWidget(find_field_, 1);
  auto* next = new QPushButton(QStringLiteral("查找下一个"), find_box_);
  row->addWidget(next);
  auto* close = new QPushButton(QStringLiteral("关闭"), find_box_);
  row->addWidget(close);
  connect(find_field_, &QLineEdit::returnPressed, this, [this] { FindNext(find_field_->text()); });
  connect(next, &QPushButton::clicked, this, [this] { FindNext(find_field_->text()); });
  connect(close, &QPushButton::clicked, find_box_, &QWidget::hide);
  find_box_->hide();
}

void BrowseContentWindow::OpenFind() {
  if (web_in_front()) {
    return;  // the find works on the rich text
  }
  // Each opening restarts the search from the top. A selection, cut to its first 20 characters,
  // becomes the search text; otherwise the previous text stays in the field.
  find_position_ = 0;
  const QString selected = text_->editor()->textCursor().selectedText();
  if (!selected.isEmpty()) {
    find_field_->setText(selected.left(20));
  }
  find_box_->show();
  find_field_->setFocus();
  find_field_->selectAll();
}

// Searches forward from find_position_, which sits just past the last match. When nothing is
// found, or the text is empty, it tells kFindFinishedMessage, drops the selection and rewinds to
// 0. With two matches, the third press reports the end and the fourth finds the first match again.
bool BrowseContentWindow::FindNext(const QString& text) {
  QTextEdit* editor = text_->editor();
  const QTextCursor found =
      text.isEmpty() ? QTextCursor() : editor->document()->find(text, find_position_);
  if (found.isNull()) {
    prompts_.Tell(kFindFinishedMessage);
    QTextCursor none = editor->textCursor();
    none.clearSelection();
    editor->setTextCursor(none);
    find_position_ = 0;
    return false;
  }
  editor->setTextCursor(found);
  editor->setFocus();
  find_position_ = found.selectionEnd();
  return true;
}

void BrowseContentWindow::PrintCommand() {
  QPrinter printer(QPrinter::HighResolution);
  QPrintDialog dialog(&printer, this);
  if (dialog.exec() == QDialog::Accepted) {
    Print(printer);
  }
}

void BrowseContentWindow::Print(QPrinter& printer) {
  // Prints the rich text document whichever view is in front, with the application's name as the
  // document name.
  printer.setDocName(QCoreApplication::applicationName());
  text_->editor()->document()->print(&printer);
}

void BrowseContentWindow::AfterPageLoaded() {
  picture_strip_->hide();
  if (!web_in_front()) {
    return;
  }
  // The script answers asynchronously and the window may be deleted by then, so the callback goes
  // through a QPointer and does nothing once it is null.
  QPointer<BrowseContentWindow> window(this);
  web_->page()->runJavaScript(QString::fromUtf8(kPictureSizeScript), kWindowWorld,
                              [window](const QVariant& size) {
                                // A two-item list means the script found exactly one IMG; null
                                // from any other page leaves the strip hidden.
                                if (window && size.toList().size() == 2) {
                                  window->picture_strip_->show();
                                }
                              });
}

void BrowseContentWindow::ResizePictureCommand(PictureSizing mode) {
  // The view's size is taken now, before the asynchronous answer, and is then given to
  // ResizePicture together with the picture's attribute or natural size.
  const PictureSize view{web_->width(), web_->height()};
  QPointer<BrowseContentWindow> window(this);
  web_->page()->runJavaScript(
      QString::fromUtf8(kPictureSizeScript), kWindowWorld,
      [window, mode, view](const QVariant& answer) {
        const QVariantList size = answer.toList();
        if (!window || size.size() != 2) {
          return;  // not exactly one picture: nothing to do
        }
        const PictureSize resized =
            ResizePicture(PictureSize{size[0].toInt(), size[1].toInt()}, mode, view);
        // The new size is written back as the picture's width and height attributes in the same
        // script world, without reloading the page.
        window->web_->page()->runJavaScript(
            QStringLiteral("(function () { var p = document.images[0];"
                           " p.setAttribute('width', '%1'); p.setAttribute('height', '%2');"
                           " return true; })()")
                .arg(resized.width)
                .arg(resized.height),
            kWindowWorld);
      });
}

void BrowseContentWindow::OpenInMainWindow() {
  // Only a successful ClearNewWindowMark lets the window emit the request and close; on failure
  // its message is told and the window stays open.
  const Status cleared = ClearNewWindowMark(workbench_, node_);
  if (!cleared.ok()) {
    prompts_.Tell(cleared.message());
    return;
  }
  emit OpenInMainWindowRequested(node_);
  close();
}

void BrowseContentWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::ActivationChange) {
    return;
  }
  // Closing waits until the window has been active once, so an activation change before that does
  // nothing. A window that is already hidden is not closed again.
  if (isActiveWindow()) {
    was_active_ = true;
  } else if (was_active_ && isVisible()) {
    close();
  }
}

}  // namespace mz::gui
