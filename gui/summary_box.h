// The summary box under the catalogue: the shown entry's summary with its "确定".
//
// It reads and stores the summary of the workbench's current entry through the entry
// property editor; the window loads it after showing an entry and stores an edited
// summary before leaving that entry.
#pragma once

#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

#include "app/entry_property_editor.h"
#include "app/workbench.h"
#include "platform/prompts.h"

namespace mz::gui {

class SummaryBox : public QWidget {
  Q_OBJECT

 public:
  SummaryBox(QWidget* parent, Workbench& workbench, Prompts& prompts);

  // Shows the current entry's summary; the box counts as unedited afterwards.
  void Load();
  // Read-only exactly when the rich-text editor is; "确定" is offered only when not.
  void SetReadOnly(bool read_only);
  // "确定": stores the summary when the text was edited. True when it was stored.
  bool Store();

  QPlainTextEdit* text_box() { return text_; }
  QPushButton* ok_button() { return ok_; }

 signals:
  void Stored();

 private:
  Prompts& prompts_;
  EntryPropertyEditor editor_;
  QPlainTextEdit* text_;
  QPushButton* ok_;
};

}  // namespace mz::gui
