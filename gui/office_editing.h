// Editing an entry's document in an outside program and taking the edit back: Word,
// Excel and PowerPoint documents in LibreOffice (or the desktop's program for the
// file when LibreOffice is not there), web pages in the configured HTML editor (or the
// desktop's program for pages). Programs start with an argument list, never through a
// shell.
//
// The edited file is watched (the file and its folder, since office programs save by
// writing a new file and renaming it). Each time it has been saved with new contents
// the user is asked whether the entry's document is to be replaced; Yes stores it
// (app/page_store_back.h). Nothing happens in a read-only or browse-mode book. A new
// Word or Excel document is made by LibreOffice from an empty file, becomes a new entry
// after the selected entry's last sibling and is opened for editing at once.
#pragma once

#include <QDateTime>
#include <QFileSystemWatcher>
#include <QObject>
#include <filesystem>
#include <functional>

#include "app/outside_editing.h"
#include "app/workbench.h"

namespace mz::gui {

class OfficeEditing : public QObject {
  Q_OBJECT

 public:
  // Starts `program` with `arguments`; an empty program asks the desktop to open the
  // file arguments[0] with its program. False when nothing could be started.
  using Starter = std::function<bool(const QString& program, const QStringList& arguments)>;

  OfficeEditing(QObject* parent, Workbench& workbench, Prompts& prompts);

  void set_starter(Starter starter) { starter_ = std::move(starter); }
  // The office program (found on PATH) and the HTML editor (the software settings'
  // outside page editor: a path, or a name found on PATH); an empty editor: the
  // desktop's program for pages. A configured editor that is not an executable file
  // is told (kPageEditorMissingMessage) and nothing starts.
  void set_office_program(QString program) { office_program_ = std::move(program); }
  void set_html_editor(QString program) { html_editor_ = std::move(program); }

  // Opens the entry's `shown` file (what the entry's document was written to) in its
  // outside program. Told and false when the entry's document cannot be edited outside,
  // the copy cannot be made or no program starts.
  bool Edit(NodeHandle node, const std::filesystem::path& shown);
  // A new empty Word or Excel document as a new entry after `selected`'s last sibling;
  // the new entry's node (it is then the workbench's current entry), or the failure
  // (shown).
  Result<NodeHandle> NewDocument(OutsideEditKind kind, NodeHandle selected,
                                 const OfficeConverter& converter);
  // Asks and stores when the watched file was saved with new contents since it was
  // opened or last taken over.
  void TakeOverIfChanged();
  const std::filesystem::path& watched() const { return watched_; }

  // Another book is about to replace this one: an outside edit saved since it was last
  // taken over is offered for storing (Yes stores it, No drops it). False: Cancel, or
  // the store failed (told); the book stays.
  bool LeaveBook();
  // The book was replaced: the watch ends (the edited file belongs to the old book).
  void Forget();

 signals:
  // The edited document was stored into the entry `node`.
  void DocumentStored(mz::NodeHandle node);

 private:
  bool Start(const std::filesystem::path& file, OutsideEditKind kind);
  void Watch(const std::filesystem::path& file);
  void Unwatch();
  // Stores the watched file into the entry and tells the window; told on failure.
  bool Store();
  QString Stamp() const;

  Workbench& workbench_;
  Prompts& prompts_;
  Starter starter_;
  QString office_program_ = QStringLiteral("soffice");
  QString html_editor_;
  QFileSystemWatcher watcher_;
  std::filesystem::path watched_;
  NodeHandle node_;
  QString stamp_;  // modification time and size of the watched file when last seen
  bool asking_ = false;
};

}  // namespace mz::gui
