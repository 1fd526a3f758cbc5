/*
 * A timer tick on an owned book sets waiting_; Check clears it, returning true once, when the book
 * is free.
 */
#include "app/auto_save_turn.h"

namespace mz {

bool AutoSaveTurn::TimerFired(bool book_free) {
  waiting_ = !book_free;
  return book_free;
}

bool AutoSaveTurn::Check(bool book_free) {
  if (!waiting_ || !book_free) {
    return false;
  }
  waiting_ = false;
  return true;
}

}  // namespace mz
