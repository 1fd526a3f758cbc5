// The platform interfaces of the core, with real windows: message boxes, file dialogs
// and the progress panel.
#pragma once

#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QWidget>
#include <functional>
#include <string>

#include "platform/file_dialogs.h"
#include "platform/progress.h"
#include "platform/prompts.h"

namespace mz::gui {

// The width a message box needs so that the window manager can show `caption` whole in
// its title bar: the caption's text in `metrics` and room for the frame's icon and
// buttons.
int CaptionWidth(const QString& caption, const QFontMetrics& metrics);

// Message boxes with Chinese button texts, over `parent`, captioned with `caption()`
// unless the message names its own, and at least CaptionWidth wide.
class QtPrompts final : public Prompts {
 public:
  QtPrompts(QWidget* parent, std::function<std::string()> caption)
      : parent_(parent), caption_(std::move(caption)) {}
  MessageAnswer Ask(const Message& message) override;
  std::optional<PasswordAnswer> AskPassword(const PasswordRequest& request) override;

 private:
  QWidget* parent_;
  std::function<std::string()> caption_;
};

// The progress panel: a text and a bar at the foot of the window. While it is shown the
// window's working area takes no input; every report lets pending window events run.
class QtProgress final : public Progress {
 public:
  QtProgress(QWidget* blocked_area, QLabel* text, QProgressBar* bar)
      : blocked_area_(blocked_area), text_(text), bar_(bar) {}
  void Report(std::string_view text) override;
  void Advance(uint64_t done, uint64_t total) override;
  void Finish() override;

 private:
  void ShowPanel();
  QWidget* blocked_area_;
  QLabel* text_;
  QProgressBar* bar_;
};

// The core's filter form "描述|*.a;*.b|描述|*.c" as a Qt name filter list.
QString QtNameFilter(std::string_view filter);

class QtFileDialogs final : public FileDialogs {
 public:
  explicit QtFileDialogs(QWidget* parent) : parent_(parent) {}
  std::optional<std::filesystem::path> AskOpenPath(const FileDialogRequest& request) override;
  std::optional<std::filesystem::path> AskSavePath(const FileDialogRequest& request) override;
  // Where a dialog starts when the request names no folder (a software setting).
  void set_default_folder(std::filesystem::path folder) { default_folder_ = std::move(folder); }

 private:
  FileDialogRequest WithDefaultFolder(FileDialogRequest request) const;

  QWidget* parent_;
  std::filesystem::path default_folder_;
};

}  // namespace mz::gui
