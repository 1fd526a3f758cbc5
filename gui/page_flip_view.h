// The page-flip window: the open book read as a printed book, two pages at a time.
//
// A toolbar ("首页", "上一页", "下一页", the main window's music, about and help
// commands where it gives them, the five zoom tools, the page box with "GO", "退出")
// above the page area. A turn forward first scrolls a zoomed right page that is not at
// its end by one view height (back: the left page, up). Space and Page Down turn
// forward, Page Up back; Enter goes to the page typed in
// the page box when it has the focus, else turns back; Escape closes the window. A
// click on the right page turns forward, on the left page back: at once with the right
// button, after the double-click time with the left one (a double-click cancels it).
// The page box reads "«left»-«right»"; a typed number is clamped to the book's pages,
// text that is not a number turns into "输入数字".
#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

#include "app/workbench.h"
#include "page_flip_book.h"
#include "page_flip_frame.h"

class QLineEdit;
class QToolBar;

namespace mz::gui {

class PageFlipSpread;

// What the window shows and offers besides the book; the defaults are those of a new
// settings record.
struct PageFlipOptions {
  TextLook text;
  bool scaling = true;        // pictures larger than their page are fitted to it
  int caption_distance = 20;  // of the caption strip from the page's bottom
  bool zoom_tools = true;     // the five zoom buttons
  bool page_box = false;      // the page box, its label and "GO"
  // The main window's commands; a missing one has no button.
  std::function<void()> music;
  std::function<void()> comments;
  std::function<void()> about;
  std::function<void()> help;
};

class PageFlipView : public QWidget {
  Q_OBJECT

 public:
  // The window for the open book of `workbench`, which must outlive it. `size` is the
  // whole window's size.
  PageFlipView(const Workbench& workbench, QSize size, PageFlipOptions options = {},
               QWidget* parent = nullptr);
  ~PageFlipView() override;

  // The spread shown (0-based) and how many there are.
  size_t spread() const { return spread_; }
  size_t spread_count() const { return book_ ? book_->spreads().size() : 0; }
  PageFlipBook* book() const { return book_.get(); }
  PageFlipSpread* spread_area() const { return area_; }
  QLineEdit* page_box() const { return page_box_; }
  QToolBar* toolbar() const { return toolbar_; }
  // Whether a left click's turn waits for the double-click time.
  bool click_turn_pending() const { return click_delay_.isActive(); }

  // Starts at spread `spread` (clamped).
  void ShowSpread(size_t spread);
  // Turns one spread forward or back; false at the end (or start) and while a turn
  // runs.
  bool TurnForward();
  bool TurnBack();
  // Goes to 1-based page `page` (clamped), turning when it lies on another spread.
  void GoToPage(long page);
  // The leaf (0-based page) on the left of the shown spread; ShowLeaf starts at the
  // spread that holds `leaf` (a leaf beyond the book: the first spread).
  size_t left_leaf() const;
  void ShowLeaf(size_t leaf);

  // Draws the window's frame from a skin instead of the system's frame. Call before the
  // window is shown.
  void ApplyFrame(PageFlipFrame frame);
  const std::optional<PageFlipFrame>& frame() const { return frame_; }

  // Automatic turning: every `seconds` (0 to 120) a turn forward; 0 turns it off. The
  // interval starts again after every turn.
  void SetAutoTurnSeconds(int seconds);
  int auto_turn_seconds() const { return auto_turn_seconds_; }
  QTimer& auto_turn() { return auto_turn_; }

 signals:
  void Closed();

 protected:
  void keyReleaseEvent(QKeyEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void BuildToolbar();
  void Relayout();
  void ShowPageNumbers();
  void GoToTypedPage();
  void Clicked(bool right_page, Qt::MouseButton button);
  bool TurnTo(size_t spread, bool forward);

  const Workbench& workbench_;
  PageFlipOptions options_;
  std::unique_ptr<PageFlipBook> book_;
  QToolBar* toolbar_ = nullptr;
  QLineEdit* page_box_ = nullptr;
  PageFlipSpread* area_ = nullptr;
  std::optional<PageFlipFrame> frame_;
  size_t spread_ = 0;
  QTimer click_delay_;
  QTimer auto_turn_;
  int auto_turn_seconds_ = 0;
  bool pending_click_forward_ = true;
};

}  // namespace mz::gui
