/*
 * Sends a catalogue entry's document to an outside program and offers to store the file back when
 * that program saves it. Edit checks the book and the entry, copies the shown file to its editing
 * path, starts a program through the replaceable starter, and then watches the copy and its
 * folder. Each change signal runs TakeOverIfChanged, which compares a time-and-size stamp with the
 * last one seen and asks before Store writes the file into the entry. LeaveBook makes the same
 * check before another book replaces this one, and Forget ends the watch afterwards.
 */
#include "office_editing.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <system_error>

#include "app/catalogue_editor.h"
#include "app/import_files.h"
#include "app/page_store_back.h"
#include "app/web_page_edit_rules.h"
#include "base/gbk.h"
#include "qt_text.h"

namespace mz::gui {
namespace {

namespace fs = std::filesystem;

// With no program, the first argument is handed to the desktop as a local file URL; an empty
// argument list then starts nothing and gives false.
bool StartProgram(const QString& program, const QStringList& arguments) {
  if (program.isEmpty()) {
    return !arguments.isEmpty() && QDesktopServices::openUrl(QUrl::fromLocalFile(arguments[0]));
  }
  return QProcess::startDetached(program, arguments);
}

// The program `configured` names: a path to an executable file, or a name found on
// PATH; empty when there is none.
QString ExecutableProgram(const QString& configured) {
  // A slash marks a path, which must name an existing executable file; any other text is searched
  // for on PATH only.
  if (configured.contains(QLatin1Char('/'))) {
    const QFileInfo info(configured);
    return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
  }
  return QStandardPaths::findExecutable(configured);
}

}  // namespace

OfficeEditing::OfficeEditing(QObject* parent, Workbench& workbench, Prompts& prompts)
    : QObject(parent), workbench_(workbench), prompts_(prompts), starter_(&StartProgram) {
  connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this] { TakeOverIfChanged(); });
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { TakeOverIfChanged(); });
}

// The stamp joins the last-modified time, with milliseconds, and the size after a '/'. An empty
// stamp means the file is absent, and callers treat that as not changed.
QString OfficeEditing::Stamp() const {
  const QFileInfo info(PathText(watched_));
  if (!info.exists()) {
    return {};
  }
  return info.lastModified().toString(Qt::ISODateWithMs) + QLatin1Char('/') +
         QString::number(info.size());
}

bool OfficeEditing::Edit(NodeHandle node, const fs::path& shown) {
  if (Status editable = CheckEditable(workbench_); !editable.ok()) {
    prompts_.Tell(editable.message());
    return false;
  }
  const Catalogue& catalogue = workbench_.catalogue();
  if (!catalogue.Contains(node)) {
    prompts_.Tell(kNoCatalogueMessage);
    return false;
  }
  const EntryRecord& record = catalogue.record(node);
  if (record.internal_files_link_mark()) {
    prompts_.Tell(kPackedSiteMessage);
    return false;
  }
  const std::optional<OutsideEditKind> kind = OutsideEditKindOf(record);
  std::error_code error;
  if (!kind || shown.empty() || !fs::is_regular_file(shown, error)) {
    prompts_.Tell(kOnlyOfficeOrPagesMessage);
    return false;
  }
  const fs::path copy = OutsideCopyPath(shown, *kind);
  // The copy replaces any earlier copy at the editing path. A failed copy is told with the
  // busy-copy message, and nothing starts.
  if (copy != shown && !fs::copy_file(shown, copy, fs::copy_options::overwrite_existing, error)) {
    prompts_.Tell(kOutsideCopyBusyMessage);
    return false;
  }
  if (!Start(copy, *kind)) {
    return false;
  }
  // The node and the watch are set only after a program has started, so a failed start leaves any
  // earlier watch in place.
  node_ = node;
  Watch(copy);
  return true;
}

bool OfficeEditing::Start(const fs::path& file, OutsideEditKind kind) {
  const QString path = PathText(file);
  if (kind == OutsideEditKind::kWebPage) {
    const QString editor = html_editor_.trimmed();
    if (editor.isEmpty()) {
      if (starter_({}, {path})) {
        return true;
      }
      prompts_.Tell(kPageEditorFailedMessage);
      return false;
    }
    const QString program = ExecutableProgram(editor);
    if (program.isEmpty()) {
      prompts_.Tell(std::string(kPageEditorMissingMessage) + "\n" + ToUtf8(editor));
      return false;
    }
    if (starter_(program, {path})) {
      return true;
    }
    prompts_.Tell(std::string(kPageEditorFailedMessage) + "\n" + ToUtf8(program));
    return false;
  }
  // findExecutable gives an empty string when the office program is not on PATH. The default
  // starter then falls back to the desktop's program for the file.
  const QString office = QStandardPaths::findExecutable(office_program_);
  if (starter_(office, {path})) {
    return true;
  }
  prompts_.Tell(kind == OutsideEditKind::kWord ? "打开失败，可能是本机没有装word软件!"
                : kind == OutsideEditKind::kExcel ? "打开失败，可能是本机没有装excel软件!"
                                                  : "打开失败，可能是本机没有装ppt软件!");
  return false;
}

void OfficeEditing::Unwatch() {
  if (!watcher_.files().isEmpty()) {
    watcher_.removePaths(watcher_.files());
  }
  if (!watcher_.directories().isEmpty()) {
    watcher_.removePaths(watcher_.directories());
  }
}

void OfficeEditing::Watch(const fs::path& file) {
  Unwatch();
  watched_ = file;
  stamp_ = Stamp();
  // The folder is watched as well, because a program that saves by renaming replaces the file and
  // the file watch stops firing.
  watcher_.addPath(PathText(file));
  watcher_.addPath(PathText(file.parent_path()));
}

void OfficeEditing::TakeOverIfChanged() {
  // Nothing is asked in these cases: a question is already open (signals can arrive while the
  // prompt waits), the book is read-only, or the entry has gone from the catalogue.
  if (watched_.empty() || asking_ || workbench_.read_only() ||
      !workbench_.catalogue().Contains(node_)) {
    return;
  }
  const QString now = Stamp();
  if (now.isEmpty() || now == stamp_) {
    return;  // not there while the program replaces it, or not changed
  }
  // A program that saves by renaming leaves the watcher on the old file: watch the new.
  if (!watcher_.files().contains(PathText(watched_))) {
    watcher_.addPath(PathText(watched_));
  }
  // The new stamp is recorded before asking, so a No answer is not asked again for the same save.
  // Only a later save with a new time or size asks again.
  stamp_ = now;
  asking_ = true;
  const std::string name = gbk::ToUtf8Lossy(workbench_.catalogue().name(node_));
  const MessageAnswer answer =
      prompts_.Ask(Message{std::string(kStoreOutsideEditQuestion) + "\n" + name,
                           {},
                           MessageButtons::kYesNo,
                           MessageIcon::kQuestion});
  asking_ = false;
  if (answer == MessageAnswer::kYes) {
    Store();
  }
}

bool OfficeEditing::Store() {
  const Status stored = StoreShownFile(workbench_, node_, watched_);
  if (!stored.ok()) {
    prompts_.Tell(stored.message());
    return false;
  }
  emit DocumentStored(node_);
  return true;
}

bool OfficeEditing::LeaveBook() {
  if (watched_.empty() || asking_ || workbench_.read_only() ||
      !workbench_.catalogue().Contains(node_)) {
    return true;
  }
  const QString now = Stamp();
  if (now.isEmpty() || now == stamp_) {
    return true;
  }
  const std::string name = gbk::ToUtf8Lossy(workbench_.catalogue().name(node_));
  asking_ = true;
  const MessageAnswer answer =
      prompts_.Ask(Message{std::string(kStoreOutsideEditQuestion) + "\n" + name,
                           {},
                           MessageButtons::kYesNoCancel,
                           MessageIcon::kQuestion});
  asking_ = false;
  // Cancel returns before the stamp moves, so the same save is offered again on the next attempt
  // to leave.
  if (answer == MessageAnswer::kCancel) {
    return false;
  }
  stamp_ = now;
  // No marks the edit as seen without storing it. Yes returns what Store returns, so a failed
  // store also keeps the book open.
  return answer == MessageAnswer::kNo || Store();
}

void OfficeEditing::Forget() {
  Unwatch();
  watched_.clear();
  node_ = NodeHandle{};
  stamp_.clear();
}

Result<NodeHandle> OfficeEditing::NewDocument(OutsideEditKind kind, NodeHandle selected,
                                              const OfficeConverter& converter) {
  if (Status editable = CheckEditable(workbench_); !editable.ok()) {
    prompts_.Tell(editable.message());
    return editable.Shown();
  }
  // The empty document is made in a new-documents folder of the working folder and added at the
  // selected entry's level. The temporary file is then removed whether or not the add succeeded,
  // and a failed remove is ignored.
  const fs::path folder = workbench_.working_folder().path() / "new-documents";
  const char* stem = kind == OutsideEditKind::kWord ? "新建Word文档" : "新建Excel文档";
  Result<fs::path> made = MakeEmptyOfficeDocument(converter, kind, folder, stem);
  if (!made.ok()) {
    prompts_.Tell(kNewDocumentFailedMessage);
    return made.status().Shown();
  }
  Result<NodeHandle> added =
      AddFileEntry(workbench_, *made, AddPosition::kSameLevel, selected, ImportOptions{});
  std::error_code error;
  fs::remove(*made, error);
  return added;
}

}  // namespace mz::gui
