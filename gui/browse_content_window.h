// The browse content window "浏览内容": a separate, resizable reading window for
// entries that are not read in the document pane (app/browse_window_rules.h): a
// read-only rich-text view and a web view, one of them in front. Over a page that holds
// exactly one picture, a strip enlarges, shrinks or fits it; under it, for an editable
// book, "在原窗口中打开图片" takes the entry's new-window mark off and hands the entry
// back to the main window. That mark is the only thing the window ever stores.
//
// The rich text view's context menu: "打印(&P)" (the print dialog, then the text printed
// under the application's name), "查找(&F)" (Ctrl+F: a find box searching down from where
// the last match ended, without case; "查找结束!" when nothing more is found, and the
// next search starts at the top), "复制(&C)", "全选(&A)" and "自动换行".
//
// The window closes itself once it has been active and stops being so (another window
// comes to the front), and is freed when it closes.
#pragma once

#include <QStackedWidget>
#include <QWebEngineView>
#include <QWidget>

#include "app/browse_window_rules.h"
#include "app/entry_display.h"
#include "app/workbench.h"
#include "rich_text_page.h"

class QLineEdit;
class QMenu;
class QPrinter;
class QPushButton;

namespace mz::gui {

class BrowseContentWindow : public QWidget {
  Q_OBJECT

 public:
  BrowseContentWindow(QWidget* parent, Workbench& workbench, Prompts& prompts);
  ~BrowseContentWindow() override;

  // Shows the prepared document of `node`: rich text in the read-only view, a page or
  // a picture in the web view. False (nothing shown) for a document neither view shows.
  // `offer_main_window` shows the strip with "在原窗口中打开图片".
  bool Show(NodeHandle node, const EntryDisplay& display, bool offer_main_window);
  NodeHandle entry() const { return node_; }

  // The picture strip's buttons: the one picture of the page resized.
  void ResizePictureCommand(PictureSizing mode);
  // "在原窗口中打开图片": the mark cleared, the entry handed back, the window closed.
  void OpenInMainWindow();

  // "查找(&F)": the find box with the start of the selection (up to 20 characters).
  void OpenFind();
  // One find-next of `text` from the find position; false (told "查找结束!", the
  // selection removed, the position back at the start) when there is no further match.
  bool FindNext(const QString& text);
  // "打印(&P)": the print dialog, then Print.
  void PrintCommand();
  // The rich text onto `printer`, titled with the application's name.
  void Print(QPrinter& printer);
  QMenu* text_menu() { return text_menu_; }
  QWidget* find_box() { return find_box_; }
  QLineEdit* find_field() { return find_field_; }

  QWebEngineView* web_view() { return web_; }
  RichTextPage* text_view() { return text_; }
  QWidget* picture_strip() { return picture_strip_; }
  QPushButton* main_window_button() { return main_window_button_; }
  bool web_in_front() const { return views_->currentWidget() == web_; }

 signals:
  // The entry is to be shown in the main window.
  void OpenInMainWindowRequested(mz::NodeHandle node);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void AfterPageLoaded();
  void BuildTextMenu();
  void BuildFindBox(QWidget* parent);

  Workbench& workbench_;
  Prompts& prompts_;
  NodeHandle node_;
  QStackedWidget* views_ = nullptr;
  RichTextPage* text_ = nullptr;
  QWebEngineView* web_ = nullptr;
  QWidget* picture_strip_ = nullptr;
  QWidget* main_window_strip_ = nullptr;
  QPushButton* main_window_button_ = nullptr;
  bool was_active_ = false;
  QMenu* text_menu_ = nullptr;
  QWidget* find_box_ = nullptr;
  QLineEdit* find_field_ = nullptr;
  int find_position_ = 0;
};

}  // namespace mz::gui
