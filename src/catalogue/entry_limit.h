// EntryLimit: how many entries the catalogue of one window may hold.
//
// A window starts with the lower limit; once a book file has been opened in it the
// higher limit holds for the rest of the window's life (starting a new book does not
// lower it again). Big-file mode always allows the higher limit. The limit counts the
// entries already present: adding is refused once the count has reached it.
#pragma once

#include <cstddef>

namespace mz {

class EntryLimit {
 public:
  static constexpr size_t kBeforeBookOpened = 10000;
  static constexpr size_t kAfterBookOpened = 30000;

  void NoteBookFileOpened() { book_file_opened_ = true; }
  void set_big_file_mode(bool on) { big_file_mode_ = on; }

  size_t limit() const {
    return book_file_opened_ || big_file_mode_ ? kAfterBookOpened : kBeforeBookOpened;
  }
  // Whether one more entry may be added to a catalogue holding entry_count entries.
  bool AllowsAdding(size_t entry_count) const { return entry_count < limit(); }

 private:
  bool book_file_opened_ = false;
  bool big_file_mode_ = false;
};

}  // namespace mz
