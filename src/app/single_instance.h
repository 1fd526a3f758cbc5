// One instance per book: a second start with the same book hands its target entry to
// the instance that already shows the book, and ends.
//
// Each launch key names a hand-off channel: a lock file, held with an exclusive flock
// by the instance that owns the key, and a Unix-domain stream socket on which that
// instance listens. Both live in a per-user folder and are named from a hash of the
// key, so any key length works. A second start that cannot take the lock connects and
// sends the target entry text (original letter case, possibly empty: then the owner is
// only brought to the front). The owner polls its socket from its event loop; nothing
// here needs a thread.
//
// Instances also have an id: a decimal number with a lock file of its own that the
// instance holds for its whole life. The open-book list and the working-folder journal
// name instances by id; an instance is alive exactly while it holds that lock.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "base/status.h"

namespace mz {

// The per-user folder for channels and instance locks: $XDG_RUNTIME_DIR when it names
// an absolute folder owned by this user, otherwise the working root (created when
// missing).
Result<std::filesystem::path> InstanceFolder();

// The key whose channel a start looks for. A start of the help book (its name holds
// "使用帮助" and ".mzs") looks for whichever instance shows the help book, wherever the
// book file lies; every other start looks for its own launch key.
std::string ChannelKey(std::string_view launch_key);

// The owner side of a channel.
class HandoffChannel {
 public:
  // Takes the channel of `key` in `folder`: nullopt (not an error) when a live process
  // owns it already.
  static Result<std::optional<HandoffChannel>> TryClaim(const std::filesystem::path& folder,
                                                        std::string_view key);

  HandoffChannel(HandoffChannel&& other) noexcept;
  HandoffChannel& operator=(HandoffChannel&& other) noexcept;
  HandoffChannel(const HandoffChannel&) = delete;
  HandoffChannel& operator=(const HandoffChannel&) = delete;
  // Removes the socket and releases the lock.
  ~HandoffChannel();

  // The target entry texts that arrived since the last call, oldest first. Never
  // blocks for a connection; a sender that connected is read to its end (it writes at
  // once and closes), with a short time limit against a stuck sender.
  std::vector<std::string> Poll();

  // The listening socket, for an event loop that waits for it to become readable.
  int fd() const { return socket_fd_; }

 private:
  HandoffChannel(std::filesystem::path socket_path, int lock_fd, int socket_fd);
  void Close();

  std::filesystem::path socket_path_;
  int lock_fd_ = -1;
  int socket_fd_ = -1;
};

// Sends text to the owner of the channel of `key`. A freshly started owner may not be
// listening yet, so connecting is retried for up to `patience`.
Status SendHandoff(const std::filesystem::path& folder, std::string_view key, std::string_view text,
                   std::chrono::milliseconds patience = std::chrono::milliseconds(3000));

// What a start with a launch key does.
struct InstanceStart {
  bool handed_off = false;                // true: end the process with code 0
  std::optional<HandoffChannel> channel;  // when this process runs and owns the key
};

// Claims the key's channel, or hands target_entry to its owner. An empty key (no book
// given) always runs, without a channel. When the owner can be neither reached nor
// replaced, this process runs on its own: two instances then show the book, which is
// what two starts at the same moment could always give.
Result<InstanceStart> StartInstance(const std::filesystem::path& folder,
                                    std::string_view launch_key, std::string_view target_entry);

// This instance's id and the lock that proves it alive.
class InstanceLock {
 public:
  static Result<InstanceLock> Acquire(const std::filesystem::path& folder);

  InstanceLock(InstanceLock&& other) noexcept;
  InstanceLock& operator=(InstanceLock&& other) noexcept;
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;
  ~InstanceLock();

  const std::string& id() const { return id_; }

 private:
  InstanceLock(std::filesystem::path path, std::string id, int fd);

  std::filesystem::path path_;
  std::string id_;
  int fd_ = -1;
};

// Whether the instance `id` is alive (holds its lock). The lock file of a dead
// instance is removed on the way. An id that is not a decimal number is never alive.
bool IsInstanceAlive(const std::filesystem::path& folder, std::string_view id);

using InstanceAlive = std::function<bool(std::string_view id)>;

// --- The open-book list: "path,,,,id,,,,yyyy-mm-dd", one line per book opened in
// normal mode from a file.

std::string OpenBookLine(std::string_view book_path, std::string_view id, const LocalTime& date);
Status RecordOpenBook(const std::filesystem::path& list, std::string_view book_path,
                      std::string_view id, const LocalTime& date);

// The id of a live instance that has book_path open (trimmed paths compared exactly:
// file names differ by letter case here), or nullopt. Lines of dead instances and lines
// that cannot be parsed are removed; at most 200 lines are looked at.
std::optional<std::string> FindOpenBook(const std::filesystem::path& list,
                                        std::string_view book_path, const InstanceAlive& alive);

// Removes every line of instance `id` (its id field equal, not merely contained).
Status ForgetInstance(const std::filesystem::path& list, std::string_view id);

// The field separator of the instance lists.
inline constexpr std::string_view kListSeparator = ",,,,";

}  // namespace mz
