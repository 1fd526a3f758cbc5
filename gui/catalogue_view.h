// The catalogue tree of the main window: nodes carry their handle; a drop and an
// in-place rename are handed to the window as requests (the window carries them out
// through the catalogue commands and rebuilds the tree), never done by the widget.
#pragma once

#include <QTreeWidget>

#include "catalogue/catalogue.h"
#include "catalogue/catalogue_commands.h"

namespace mz::gui {

class CatalogueView : public QTreeWidget {
  Q_OBJECT

 public:
  explicit CatalogueView(QWidget* parent = nullptr);

  static NodeHandle HandleOf(const QTreeWidgetItem* item);
  // Whether a name is being edited in place.
  bool editing() const { return state() == EditingState; }
  // Where a drop at `position` (viewport coordinates) puts the dragged entry: on a label
  // (or right of it) as the target's last child, on the icon or the indent before the
  // target, below every node as the last root entry.
  DropPoint DropPointAt(const QPoint& position, QTreeWidgetItem** target) const;

 signals:
  void DropRequested(mz::NodeHandle dragged, mz::NodeHandle target, mz::DropPoint point);
  void RenameRequested(mz::NodeHandle node, const QString& name);
  // Files or folders of the desktop dropped on the tree (local paths), to be imported
  // where `point` says relative to `target`.
  void FilesDropped(const QStringList& paths, mz::NodeHandle target, mz::DropPoint point);

 protected:
  void dropEvent(QDropEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
};

}  // namespace mz::gui
