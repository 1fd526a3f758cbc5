// File choosers. The core asks for a path through this interface; the desktop program
// shows a file dialog, the tests answer from a script.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace mz {

struct FileDialogRequest {
  std::string title;  // UTF-8
  // Alternating descriptions and patterns joined by '|': "书(*.mzs)|*.mzs|备份(*.bak1)|*.bak1".
  std::string filter;
  std::filesystem::path folder;  // where to start; empty: the dialog's own choice
  std::filesystem::path preset;  // a file name to offer; may be empty
};

class FileDialogs {
 public:
  virtual ~FileDialogs() = default;
  // The chosen path, or nullopt when the user cancelled.
  virtual std::optional<std::filesystem::path> AskOpenPath(const FileDialogRequest& request) = 0;
  // The path to save to, or nullopt when the user cancelled. Whether an existing file
  // may be replaced is the caller's decision, not the dialog's.
  virtual std::optional<std::filesystem::path> AskSavePath(const FileDialogRequest& request) = 0;
};

}  // namespace mz
