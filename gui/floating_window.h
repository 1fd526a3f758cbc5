// The floating window: a small always-on-top tile beside the main window. Files dropped
// on it are imported into the open book (file drop), dropped text becomes a new text
// entry (text drop, the default); its popup menu pastes the clipboard's text as a new
// entry, watches the clipboard (each new text becomes an entry), runs the batch import,
// switches the drop mode, shows the colour under the pointer, shows the main window,
// hides the tile and opens the guide. Nothing is dropped, pasted, imported or watched
// while the book is read-only or the main window is busy; a browse-mode book gets no
// popup menu at all. Closing the tile (not hiding it) ends the program through the main
// window's close. The tile does no book work itself: it calls the hooks its owner gives
// it.
//
// The tile is half transparent: opacity 160/255 when shown, 220/255 while the pointer
// is over it, and 200 ms after the pointer has left it fades to 100/255.
#pragma once

#include <QPoint>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "storage/book_header.h"
#include "storage/book_settings_record.h"

class QMenu;
class QMimeData;

namespace mz::gui {

inline constexpr char kFloatingWindowSection[] = "form7";  // its bounds in the positions file
inline constexpr char kDropFilesQuestion[] =
    "如果是拖放文件请切换到启用拖放文件设置!\n是否切换到启用拖放文件设置!?";

// The order dropped files are imported in: every file that is not a web page (a path
// without ".htm") in drop order, then the web pages in drop order.
std::vector<std::filesystem::path> OrderDroppedFiles(std::vector<std::filesystem::path> files);

// The tile's text while it shows the colour under the pointer: "R=r", "G=g", "B=b" and
// "$RRGGBB" (two upper-case hexadecimal digits each), one a line.
QString ColourValueText(const QColor& colour);

// Whether entering a book shows the tile. A read-only or browse-mode book whose header
// asks for it ("22.显示悬浮窗", honoured in books written after "4.9.2") shows it with
// paste and import disabled; otherwise the tile is made only when "显示悬浮窗" is
// chosen.
enum class TileAtStart { kNotShown, kShownWithoutEditing };
TileAtStart FloatingWindowAtStart(OpeningMode mode, const BookHeader& header);

class FloatingWindow : public QWidget {
  Q_OBJECT

 public:
  struct Hooks {
    // True while the book takes nothing: read-only, or the main window is busy.
    std::function<bool()> book_read_only;
    std::function<bool()> browse_mode;  // no popup menu at all
    std::function<void(const std::vector<std::filesystem::path>&)> import_files;
    std::function<void()> import_documents;               // "批量导入文档"
    std::function<void(const QString&)> make_text_entry;  // text: UTF-16
    // Whether pasted clipboard text becomes a web-page entry instead of a text entry,
    // and the hook that makes one from the clipboard's text (and its HTML, if any).
    std::function<bool()> paste_as_page;
    std::function<void(const QString& text, const QString& html)> make_page_entry;
    std::function<bool(const QString&)> ask;  // a yes/no question
    std::function<void()> show_main_window;   // to the front, as it was
    std::function<void()> maximise_main_window;
    std::function<void()> show_help;
    // The tile's close: ends the program; false when the end was refused (the close of
    // the tile is then refused too).
    std::function<bool()> end_program;
  };
  enum class DropMode { kText, kFiles };

  explicit FloatingWindow(Hooks hooks, QWidget* parent = nullptr);

  DropMode drop_mode() const { return drop_mode_; }
  void set_drop_mode(DropMode mode) { drop_mode_ = mode; }

  // What a drop of `dropped` does (the drop event calls it): files are imported in file
  // mode, text makes an entry in text mode; a text drop without text offers to switch
  // to file drop. False when nothing was taken.
  bool Drop(const QMimeData& dropped);
  // "新建目录粘贴": the clipboard's text as a new entry.
  void PasteClipboard();
  // "启用剪贴板监视" / "关闭剪贴板监视": switching it on clears the clipboard; from then
  // on every new text on the clipboard becomes a new entry.
  void SetClipboardWatch(bool on);
  bool watching_clipboard() const { return watching_clipboard_; }
  // Paste and import offered but disabled (a read-only book whose settings show the
  // tile); the other items stay as they are.
  void set_editing_disabled(bool disabled) { editing_disabled_ = disabled; }
  bool editing_disabled() const { return editing_disabled_; }
  // "打开获取RGB值" / "关闭获取RGB值": while on, the tile shows the colour under the
  // pointer, read again every kColourValueMs.
  void SetColourValue(bool on);
  bool showing_colour_value() const { return colour_timer_.isActive(); }
  QString colour_value_text() const { return colour_text_; }
  static constexpr int kColourValueMs = 100;

  // The popup menu as a right click on the tile offers it; none in browse mode.
  std::unique_ptr<QMenu> PopupMenu();

  static constexpr qreal kRestingOpacity = 160 / 255.0;
  static constexpr qreal kHoverOpacity = 220 / 255.0;
  static constexpr qreal kFadedOpacity = 100 / 255.0;
  static constexpr int kFadeDelayMs = 200;
  QTimer& fade() { return fade_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  bool ReadOnly() const { return hooks_.book_read_only && hooks_.book_read_only(); }
  void Call(const std::function<void()>& hook) const {
    if (hook) {
      hook();
    }
  }
  void ReadColourUnderPointer();

  Hooks hooks_;
  DropMode drop_mode_ = DropMode::kText;
  QPoint drag_from_;  // the press's offset inside the tile
  QTimer fade_;
  bool watching_clipboard_ = false;
  bool clearing_clipboard_ = false;  // our own clear is no new text
  bool editing_disabled_ = false;
  QTimer colour_timer_;
  QString colour_text_;
};

}  // namespace mz::gui
