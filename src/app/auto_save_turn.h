// When the automatic save runs.
//
// The save timer only makes a save due; the save itself runs while nobody else owns the
// book. A search, an import or any other long task takes a hold on the book for as long
// as it runs (BookHolds::Take), and the window adds what it sees itself (a modal dialog
// open, its working area disabled by the progress panel). A save that falls due while
// the book is owned waits and runs at the first check after the book is free: once,
// however often the timer fired meanwhile.
#pragma once

namespace mz {

// Who owns the open book for a while. Holds nest; the book is free when none is left.
class BookHolds {
 public:
  // Ends its hold when it goes.
  class Hold {
   public:
    explicit Hold(BookHolds& holds) : holds_(&holds) { ++holds_->count_; }
    ~Hold() { Release(); }
    Hold(Hold&& other) noexcept : holds_(other.holds_) { other.holds_ = nullptr; }
    Hold& operator=(Hold&&) = delete;
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

   private:
    void Release() {
      if (holds_ != nullptr) {
        --holds_->count_;
        holds_ = nullptr;
      }
    }
    BookHolds* holds_;
  };

  // A hold on the book until the returned object goes.
  [[nodiscard]] Hold Take() { return Hold(*this); }
  bool held() const { return count_ > 0; }

 private:
  int count_ = 0;
};

class AutoSaveTurn {
 public:
  // The save timer fired. True: save now. False: the book is owned and the save waits.
  bool TimerFired(bool book_free);
  // A later look while a save waits. True (once): the book is free, save now.
  bool Check(bool book_free);
  // A save is due and waits for the book.
  bool waiting() const { return waiting_; }

 private:
  bool waiting_ = false;
};

}  // namespace mz
