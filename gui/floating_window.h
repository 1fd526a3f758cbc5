// The floating window: a small always-on-top tile beside the main window. Files dropped
// on it are imported into the open book (file drop), dropped text becomes a new text
// entry (text drop, the default); its popup menu pastes the clipboard's text as a new
// entry, switches the drop mode, shows the main window and hides the tile. Nothing is
// dropped or pasted while the book is read-only. The tile does no book work itself: it
// calls the hooks its owner gives it.
#pragma once

#include <QPoint>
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

 private:
  bool ReadOnly() const { return hooks_.book_read_only && hooks_.book_read_only(); }

  Hooks hooks_;
  DropMode drop_mode_ = DropMode::kText;
  QPoint drag_from_;  // the press's offset inside the tile
};

}  // namespace mz::gui
