// The notes pad "读书笔记": the reader's own notes on the open book, kept in the
// settings folder (app/reader_files.h). "保存" writes them and hides the pad; "关闭"
// hides it without saving.
#pragma once

#include <QDialog>
#include <QPlainTextEdit>
#include <functional>
#include <optional>
#include <string>

#include "base/status.h"

namespace mz::gui {

class NotesWindow : public QDialog {
  Q_OBJECT

 public:
  // `save` stores the pad's text (UTF-8) and tells its own failure; the pad stays open
  // then.
  NotesWindow(QWidget* parent, std::function<Status(const std::string&)> save);

  // Shows the pad in front with `text` (none: the pad keeps what it holds).
  void Open(const std::optional<std::string>& text);
  QPlainTextEdit* editor() { return editor_; }
  // The "保存" button's work.
  bool Save();

 private:
  std::function<Status(const std::string&)> save_;
  QPlainTextEdit* editor_;
};

}  // namespace mz::gui
