// Where the window's file dialogs start: the folder each kind of dialog last used,
// kept in the settings folder ("dialog_folders.ini"), so that the next import or merge
// starts where the last one was chosen.
#pragma once

#include <QString>
#include <filesystem>

namespace mz::gui {

class DialogFolders {
 public:
  explicit DialogFolders(const std::filesystem::path& settings_folder);

  // The folder last remembered for `purpose` ("import", "merge"...), when it still
  // exists; else empty (the dialog's own choice).
  QString Last(const QString& purpose) const;
  // Remembers the folder of `chosen`: a folder itself, or a file's folder.
  void Remember(const QString& purpose, const QString& chosen) const;

 private:
  QString file_;
};

}  // namespace mz::gui
