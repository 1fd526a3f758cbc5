// Status and Result: how library code reports failure.
//
// A failed Status carries a code that callers test (IsCancelled(), IsDamaged(), ...),
// a message for the user (UTF-8, the program's interface language) and, where the
// operation numbers its steps, the number of the step that failed, so that the caller
// can build its error report. Callers branch on the code, never on the message text.
//
// A failure that has already been put in front of the user (a prompt said it) is marked
// shown(), so that the caller that receives it does not say it a second time.
//
// Library code never throws across module boundaries; it returns one of these.
#pragma once

#include <cassert>
#include <optional>
#include <string>
#include <utility>

namespace mz {

enum class StatusCode {
  kOk = 0,
  kFailed,           // a failure no caller needs to tell apart from others
  kCancelled,        // the user declined a question or cancelled a dialog
  kNotFound,         // a named file, entry or item does not exist
  kNotABook,         // the file is not a book at all (too short, no book marker)
  kDamaged,          // a book or store that is one, but whose bytes are damaged
  kTooLarge,         // an item or a file beyond a size limit of the format
  kIoError,          // the operating system refused a read, write or rename
  kRefused,          // not allowed here: read-only book, wrong password, limit reached
  kInvalidArgument,  // the caller asked for something malformed
};

class Status {
 public:
  Status() = default;  // success

  static Status Ok() { return Status(); }
  static Status Error(std::string message, int step = 0) {
    return Status(StatusCode::kFailed, std::move(message), step);
  }
  static Status Cancelled(std::string message = "操作已取消") {
    return Status(StatusCode::kCancelled, std::move(message), 0);
  }
  static Status NotFound(std::string message, int step = 0) {
    return Status(StatusCode::kNotFound, std::move(message), step);
  }
  static Status NotABook(std::string message, int step = 0) {
    return Status(StatusCode::kNotABook, std::move(message), step);
  }
  static Status Damaged(std::string message, int step = 0) {
    return Status(StatusCode::kDamaged, std::move(message), step);
  }
  static Status TooLarge(std::string message, int step = 0) {
    return Status(StatusCode::kTooLarge, std::move(message), step);
  }
  static Status IoError(std::string message, int step = 0) {
    return Status(StatusCode::kIoError, std::move(message), step);
  }
  static Status Refused(std::string message, int step = 0) {
    return Status(StatusCode::kRefused, std::move(message), step);
  }
  static Status InvalidArgument(std::string message, int step = 0) {
    return Status(StatusCode::kInvalidArgument, std::move(message), step);
  }

  bool ok() const { return code_ == StatusCode::kOk; }
  explicit operator bool() const { return ok(); }
  StatusCode code() const { return code_; }
  const std::string& message() const { return message_; }
  int step() const { return step_; }

  bool IsCancelled() const { return code_ == StatusCode::kCancelled; }
  bool IsNotFound() const { return code_ == StatusCode::kNotFound; }
  bool IsNotABook() const { return code_ == StatusCode::kNotABook; }
  bool IsDamaged() const { return code_ == StatusCode::kDamaged; }
  bool IsTooLarge() const { return code_ == StatusCode::kTooLarge; }
  bool IsIoError() const { return code_ == StatusCode::kIoError; }
  bool IsRefused() const { return code_ == StatusCode::kRefused; }
  bool IsInvalidArgument() const { return code_ == StatusCode::kInvalidArgument; }

  // True when the user has already been told of this failure (by a prompt or a
  // message box at the place it happened).
  bool shown() const { return shown_; }
  // The same failure, marked as already told to the user.
  Status Shown() const {
    Status copy = *this;
    copy.shown_ = !ok();
    return copy;
  }
  // The same failure told in other words (a caller's fuller message), code, step and
  // shown() kept.
  Status WithMessage(std::string message) const {
    Status copy = *this;
    copy.message_ = std::move(message);
    return copy;
  }
  // The same failure with a step number (for error reports), code and message kept.
  Status WithStep(int step) const {
    Status copy = *this;
    copy.step_ = step;
    return copy;
  }

 private:
  Status(StatusCode code, std::string message, int step)
      : code_(code), message_(std::move(message)), step_(step) {}

  StatusCode code_ = StatusCode::kOk;
  std::string message_;
  int step_ = 0;
  bool shown_ = false;
};

// Either a value or the Status of the failure that prevented it.
template <typename T>
class Result {
 public:
  Result(T value) : value_(std::move(value)) {}  // NOLINT: implicit by design
  Result(Status status) : status_(std::move(status)) {  // NOLINT: implicit by design
    assert(!status_.ok() && "a Result built from a Status must be a failure");
  }

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  const Status& status() const { return status_; }

  T& value() & {
    assert(ok());
    return *value_;
  }
  const T& value() const& {
    assert(ok());
    return *value_;
  }
  T&& value() && {
    assert(ok());
    return std::move(*value_);
  }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

 private:
  std::optional<T> value_;
  Status status_;
};

}  // namespace mz
