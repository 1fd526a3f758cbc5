// The floating window: a small always-on-top tile beside the main window. Files dropped
// on it are imported into the open book (file drop), dropped text becomes a new text
// entry (text drop, the default); its popup menu pastes the clipboard's text as a new
// entry, watches the clipboard (each new text becomes an entry), switches the drop mode,
// shows the main window and hides the tile. Nothing is dropped, pasted or watched while
// the book is read-only. The tile does no book work itself: it calls the hooks its owner
// gives it.
//
// The tile is half transparent: opacity 160/255 when shown, 220/255 while the pointer
// is over it, and 200 ms after the pointer has left it fades to 100/255.
#pragma once

#include <QPoint>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <vector>

class QMimeData;

namespace mz::gui {

inline constexpr char kDropFilesQuestion[] =
    "如果是拖放文件请切换到启用拖放文件设置!\n是否切换到启用拖放文件设置!?";

// The order dropped files are imported in: every file that is not a web page (a path
// without ".htm") in drop order, then the web pages in drop order.
std::vector<std::filesystem::path> OrderDroppedFiles(std::vector<std::filesystem::path> files);

class FloatingWindow : public QWidget {
  Q_OBJECT

 public:
  struct Hooks {
    std::function<bool()> book_read_only;
    std::function<void(const std::vector<std::filesystem::path>&)> import_files;
    std::function<void(const QString&)> make_text_entry;  // text: UTF-16
    std::function<bool(const QString&)> ask;              // a yes/no question
    std::function<void()> show_main_window;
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

 private:
  bool ReadOnly() const { return hooks_.book_read_only && hooks_.book_read_only(); }

  Hooks hooks_;
  DropMode drop_mode_ = DropMode::kText;
  QPoint drag_from_;  // the press's offset inside the tile
  QTimer fade_;
  bool watching_clipboard_ = false;
  bool clearing_clipboard_ = false;  // our own clear is no new text
};

}  // namespace mz::gui
