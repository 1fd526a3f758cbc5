// The keys a read-only book is read with, program-wide: Space goes to the next document
// and Enter to the previous one while the main window shows a rich-text document and the
// focus is not in a text field (unless the book turns this off); Ctrl+N, which would
// start a new book, is swallowed unless the catalogue has the focus. A normal-mode book
// keeps every key as it is.
#pragma once

#include <QObject>
#include <functional>

namespace mz::gui {

// What the program is doing when a key arrives.
struct ReadingKeyState {
  bool read_only = false;
  bool paging_off = false;        // the book turns Space and Enter paging off
  bool reading_document = false;  // a rich-text document shown, the focus not in a field
  bool catalogue_focus = false;
};

enum class ReadingKey { kPass, kNext, kPrevious, kSwallow };

// The one rule for a key press (`key`, `modifiers` as Qt gives them).
ReadingKey DecideReadingKey(int key, Qt::KeyboardModifiers modifiers, const ReadingKeyState& state);

// The filter on the whole application. `state` is asked at each key press; `step` gets
// +1 (next document) or -1 (previous).
class ReadingKeys : public QObject {
  Q_OBJECT

 public:
  ReadingKeys(std::function<ReadingKeyState()> state, std::function<void(int)> step,
              QObject* parent);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<ReadingKeyState()> state_;
  std::function<void(int)> step_;
};

}  // namespace mz::gui
