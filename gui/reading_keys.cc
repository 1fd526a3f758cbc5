/*
 * Turns key presses into reading actions. DecideReadingKey is a pure rule over the key, its
 * modifiers and a ReadingKeyState. ReadingKeys is an event filter that asks its state callback on
 * each key press or shortcut override, applies the rule, and calls step with +1 or -1 to page. For
 * any key the rule does not pass, both the shortcut override and the press are claimed, so no
 * shortcut acts on that key.
 */
#include "reading_keys.h"

#include <QKeyEvent>

namespace mz::gui {

ReadingKey DecideReadingKey(int key, Qt::KeyboardModifiers modifiers,
                            const ReadingKeyState& state) {
  if (!state.read_only) {
    return ReadingKey::kPass;
  }
  // Keys from the keypad carry KeypadModifier, so masking it out lets the keypad Enter page like
  // Return.
  const Qt::KeyboardModifiers held = modifiers & ~Qt::KeyboardModifiers(Qt::KeypadModifier);
  if (!state.paging_off && state.reading_document && held == Qt::NoModifier) {
    if (key == Qt::Key_Space) {
      return ReadingKey::kNext;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      return ReadingKey::kPrevious;
    }
  }
  if (key == Qt::Key_N && held == Qt::ControlModifier && !state.catalogue_focus) {
    return ReadingKey::kSwallow;
  }
  return ReadingKey::kPass;
}

ReadingKeys::ReadingKeys(std::function<ReadingKeyState()> state, std::function<void(int)> step,
                         QObject* parent)
    : QObject(parent), state_(std::move(state)), step_(std::move(step)) {
}

bool ReadingKeys::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride) {
    return QObject::eventFilter(watched, event);
  }
  auto* key = static_cast<QKeyEvent*>(event);
  const ReadingKey decided = DecideReadingKey(key->key(), key->modifiers(), state_());
  if (decided == ReadingKey::kPass) {
    return false;
  }
  if (type == QEvent::ShortcutOverride) {
    // Claimed so that no shortcut takes the key; the press that follows is acted on.
    event->accept();
    return true;
  }
  if (decided != ReadingKey::kSwallow && step_) {
    step_(decided == ReadingKey::kNext ? 1 : -1);
  }
  return true;
}

}  // namespace mz::gui
