// The recycle bin panel: the branches deleted from the catalogue, with the commands
// that bring them back ("还原", "全部还原") or remove them for good ("删除", "清空").
// The commands are CatalogueEditor's; the panel lists the bin and reports refusals.
#pragma once

#include <QPushButton>
#include <QTreeWidget>
#include <QWidget>

#include "app/catalogue_editor.h"
#include "app/workbench.h"
#include "platform/prompts.h"

namespace mz::gui {

class RecycleBinPanel : public QWidget {
  Q_OBJECT

 public:
  RecycleBinPanel(QWidget* parent, Workbench& workbench, Prompts& prompts);

  // Lists the bin as it is now, its first node selected.
  void Refresh();

  // The bin entry selected in the list; not valid when none is.
  NodeHandle selected() const;

  QTreeWidget* tree() { return tree_; }
  QPushButton* restore_all_button() { return restore_all_; }
  QPushButton* restore_button() { return restore_; }
  QPushButton* delete_button() { return delete_; }
  QPushButton* empty_button() { return empty_; }
  QPushButton* close_button() { return close_; }

 signals:
  // A command ran: the catalogue or the bin may have changed, so the window rebuilds
  // its tree and updates the bin button.
  void Changed();
  // "关闭": the panel is hidden; the window takes input again.
  void Closed();

 private:
  void Run(const Status& status);

  Workbench& workbench_;
  Prompts& prompts_;
  CatalogueEditor editor_;
  QTreeWidget* tree_;
  QPushButton* restore_all_;
  QPushButton* restore_;
  QPushButton* delete_;
  QPushButton* empty_;
  QPushButton* close_;
};

}  // namespace mz::gui
