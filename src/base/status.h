// Status and Result: how library code reports failure.
//
// A failed Status carries a message for the user (UTF-8, the program's interface
// language) and, where the operation numbers its steps, the number of the step that
// failed, so that the caller can build its error report. Library code never throws
// across module boundaries; it returns one of these.
#pragma once

#include <cassert>
#include <optional>
#include <string>
#include <utility>

namespace mz {

class Status {
 public:
  Status() = default;  // success

  static Status Ok() { return Status(); }
  static Status Error(std::string message, int step = 0) {
    return Status(std::move(message), step);
  }

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const std::string& message() const { return message_; }
  int step() const { return step_; }

 private:
  Status(std::string message, int step)
      : failed_(true), message_(std::move(message)), step_(step) {}

  bool failed_ = false;
  std::string message_;
  int step_ = 0;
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
