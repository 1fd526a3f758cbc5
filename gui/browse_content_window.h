// The browse content window "浏览内容": a separate, resizable reading window for
// entries that are not read in the document pane (app/browse_window_rules.h): a
// read-only rich-text view and a web view, one of them in front. Over a page that holds
// exactly one picture, a strip enlarges, shrinks or fits it; under it, for an editable
// book, "在原窗口中打开图片" takes the entry's new-window mark off and hands the entry
// back to the main window. That mark is the only thing the window ever stores.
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
};

}  // namespace mz::gui
