/*
 * Keeps one running instance per book and lets later launches hand their target to it. A launch
 * key becomes a channel key. The first process to take an exclusive flock on that key's lock file
 * listens on a Unix socket named from the same hash. A later process that finds the lock taken
 * connects and sends its text instead, and the owner collects that text with Poll. Separately,
 * each instance holds a locked file named by its id. The open-book list pairs book paths with such
 * ids, so FindOpenBook can test liveness and drop lines of dead instances.
 */
#include "app/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "base/gbk.h"
#include "base/line_file.h"
#include "base/posix_file.h"
#include "storage/working_folder.h"

namespace mz {
namespace {

namespace fs = std::filesystem;

// ChannelKey reduces any launch key containing this title and ".mzs" to the title alone, so all
// such launches meet on one channel.
constexpr std::string_view kHelpTitle = "使用帮助";
// Poll drops any text longer than this, counting bytes as they arrive.
constexpr size_t kMaxHandoffBytes = 64 * 1024;
// Bounds how many non-empty lines FindOpenBook checks in one call; later lines are kept unchecked.
constexpr int kMaxListLines = 200;

// Reads errno at the call, so callers that close a descriptor first save errno and restore it
// before calling.
std::string ErrnoText(std::string_view what) {
  return std::string(what) + ": " + std::strerror(errno);
}

// FNV-1a, 64 bits: enough to keep the channels of different books apart; the name is
// only a meeting point, never trusted for anything else.
std::string HashName(std::string_view key) {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (unsigned char byte : key) {
    hash ^= byte;
    hash *= 0x100000001b3ull;
  }
  // Fills from the last digit backwards with the low nibble each time, so the 16 digits are the
  // hash in ordinary hex order with leading zeros kept.
  char text[17];
  for (int i = 15; i >= 0; --i) {
    text[i] = "0123456789abcdef"[hash & 0xF];
    hash >>= 4;
  }
  text[16] = '\0';
  return std::string("mzbook-") + text;
}

fs::path SocketPath(const fs::path& folder, std::string_view key) {
  return folder / (HashName(key) + ".sock");
}
fs::path ChannelLockPath(const fs::path& folder, std::string_view key) {
  return folder / (HashName(key) + ".lock");
}
fs::path InstanceLockPath(const fs::path& folder, std::string_view id) {
  return folder / ("mzbook-instance-" + std::string(id) + ".lock");
}

// The memset leaves a terminating zero, so the path must be strictly shorter than sun_path. A
// longer path is refused, never cut.
bool FillAddress(const fs::path& path, sockaddr_un* address) {
  std::memset(address, 0, sizeof *address);
  address->sun_family = AF_UNIX;
  const std::string& text = path.native();
  if (text.size() >= sizeof address->sun_path) {
    return false;
  }
  std::memcpy(address->sun_path, text.data(), text.size());
  return true;
}

// Twenty digits is the most an unsigned 64-bit number needs, the type Acquire builds ids from.
bool IsDecimal(std::string_view text) {
  if (text.empty() || text.size() > 20) {
    return false;
  }
  for (char c : text) {
    if (c < '0' || c > '9') {
      return false;
    }
  }
  return true;
}

std::string_view Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The path and id fields of a list line; nullopt when the line has no separator.
struct ListLine {
  std::string_view path;
  std::string_view id;
};
// The id is whatever lies between the first and second separator, trimmed, or the rest of the line
// when there is no second separator. The date field is ignored. For "a.mzs" + sep + " 42 " + sep +
// date the fields are "a.mzs" and "42".
std::optional<ListLine> SplitListLine(std::string_view line) {
  const size_t first = line.find(kListSeparator);
  if (first == std::string_view::npos) {
    return std::nullopt;
  }
  std::string_view rest = line.substr(first + kListSeparator.size());
  const size_t second = rest.find(kListSeparator);
  return ListLine{line.substr(0, first), Trim(rest.substr(0, second))};
}

// An empty list removes the file rather than writing an empty one. A file that is already gone is
// not an error for std::filesystem::remove.
Status WriteList(const fs::path& list, const std::vector<std::string>& lines) {
  if (lines.empty()) {
    std::error_code error;
    fs::remove(list, error);
    return error ? Status::Error(list.string() + ": " + error.message()) : Status::Ok();
  }
  return WriteLocalLines(list, lines, MissingFolder::kCreate);
}

}  // namespace

// XDG_RUNTIME_DIR is used only when it is absolute, a real directory and owned by this user. lstat
// does not follow a symlink, so a link at that name fails S_ISDIR. Otherwise a working root under
// the system temporary folder is used.
Result<fs::path> InstanceFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && fs::path(runtime).is_absolute()) {
    struct stat info;
    if (lstat(runtime, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid()) {
      return fs::path(runtime);
    }
  }
  return PrepareWorkingRoot(SystemTempFolder());
}

std::string ChannelKey(std::string_view launch_key) {
  if (launch_key.find(kHelpTitle) != std::string_view::npos &&
      gbk::ContainsIgnoreCase(launch_key, ".mzs")) {
    return std::string(kHelpTitle);
  }
  return std::string(launch_key);
}

// --- HandoffChannel ---

HandoffChannel::HandoffChannel(fs::path socket_path, int lock_fd, int socket_fd)
    : socket_path_(std::move(socket_path)), lock_fd_(lock_fd), socket_fd_(socket_fd) {
}

// The moved-from channel keeps -1 in both descriptors, so its destructor neither unlinks the
// socket nor releases the lock.
HandoffChannel::HandoffChannel(HandoffChannel&& other) noexcept
    : socket_path_(std::move(other.socket_path_)),
      lock_fd_(std::exchange(other.lock_fd_, -1)),
      socket_fd_(std::exchange(other.socket_fd_, -1)) {
}

HandoffChannel& HandoffChannel::operator=(HandoffChannel&& other) noexcept {
  if (this != &other) {
    // Releases this channel's own socket and lock before taking over the other's.
    Close();
    socket_path_ = std::move(other.socket_path_);
    lock_fd_ = std::exchange(other.lock_fd_, -1);
    socket_fd_ = std::exchange(other.socket_fd_, -1);
  }
  return *this;
}

HandoffChannel::~HandoffChannel() {
  Close();
}

void HandoffChannel::Close() {
  if (socket_fd_ >= 0) {
    // Still holding the lock: no new owner can have bound the name yet.
    unlink(socket_path_.c_str());
    close(socket_fd_);
    socket_fd_ = -1;
  }
  if (lock_fd_ >= 0) {
    close(lock_fd_);
    lock_fd_ = -1;
  }
}

// Returns an empty optional when another process holds the key's lock, an error for any other
// failure, and otherwise a listening channel. The lock file is never removed. flock releases with
// the descriptor, so an owner that crashed frees the key.
Result<std::optional<HandoffChannel>> HandoffChannel::TryClaim(const fs::path& folder,
                                                               std::string_view key) {
  const fs::path lock_path = ChannelLockPath(folder, key);
  const int lock_fd = open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock_fd < 0) {
    return Status::Error(ErrnoText(lock_path.string()));
  }
  if (flock(lock_fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    close(lock_fd);
    if (error == EWOULDBLOCK) {
      return std::optional<HandoffChannel>();
    }
    // close may have changed errno, so the flock error is put back before it is formatted.
    errno = error;
    return Status::Error(ErrnoText(lock_path.string()));
  }
  const fs::path socket_path = SocketPath(folder, key);
  sockaddr_un address;
  if (!FillAddress(socket_path, &address)) {
    close(lock_fd);
    return Status::Error("socket path too long: " + socket_path.string());
  }
  // Whatever is left at the name belongs to an owner that died without cleaning up.
  unlink(socket_path.c_str());
  // Non-blocking, so accept4 in Poll returns at once when nobody is waiting. Up to eight
  // connections can queue.
  const int socket_fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (socket_fd < 0 ||
      bind(socket_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(socket_fd, 8) != 0) {
    const Status status = Status::Error(ErrnoText(socket_path.string()));
    if (socket_fd >= 0) {
      close(socket_fd);
    }
    close(lock_fd);
    return status;
  }
  return std::optional<HandoffChannel>(HandoffChannel(socket_path, lock_fd, socket_fd));
}

// Drains every pending connection in one call, and a peer of another user is closed unread. Each
// read waits at most half a second. A text counts only when the sender closed its end without
// passing the limit. 65536 bytes followed by end of file is kept. A sender that goes on reaches
// 69632 bytes after the 17th read, which ends the loop, and the text is dropped.
std::vector<std::string> HandoffChannel::Poll() {
  std::vector<std::string> texts;
  while (socket_fd_ >= 0) {
    const int peer = accept4(socket_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (peer < 0) {
      break;  // EAGAIN: nobody waiting; other errors: try again at the next poll
    }
    ucred credentials;
    socklen_t length = sizeof credentials;
    const bool same_user = getsockopt(peer, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 &&
                           credentials.uid == getuid();
    timeval limit{0, 500 * 1000};
    setsockopt(peer, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    std::string text;
    char buffer[4096];
    bool complete = false;
    while (same_user && text.size() <= kMaxHandoffBytes) {
      const ssize_t got = RetryOnInterrupt([&] { return read(peer, buffer, sizeof buffer); });
      if (got == 0) {
        complete = true;
        break;
      }
      if (got < 0) {
        break;
      }
      text.append(buffer, static_cast<size_t>(got));
    }
    close(peer);
    if (complete && text.size() <= kMaxHandoffBytes) {
      texts.push_back(std::move(text));
    }
  }
  return texts;
}

// Retries every 20 ms until patience runs out while the socket is missing, refused or its queue is
// full; any other connect error fails at once. After the whole text is sent, close marks its end
// for Poll. An empty text is a connection closed at once, which Poll takes as an empty string.
Status SendHandoff(const fs::path& folder, std::string_view key, std::string_view text,
                   std::chrono::milliseconds patience) {
  sockaddr_un address;
  const fs::path socket_path = SocketPath(folder, key);
  if (!FillAddress(socket_path, &address)) {
    return Status::Error("socket path too long: " + socket_path.string());
  }
  const auto deadline = std::chrono::steady_clock::now() + patience;
  for (;;) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
      return Status::Error(ErrnoText("socket"));
    }
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
      size_t sent = 0;
      while (sent < text.size()) {
        const ssize_t done = RetryOnInterrupt(
            [&] { return send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL); });
        if (done <= 0) {
          const Status status = Status::Error(ErrnoText(socket_path.string()));
          close(fd);
          return status;
        }
        sent += static_cast<size_t>(done);
      }
      close(fd);
      return Status::Ok();
    }
    const int error = errno;
    close(fd);
    if ((error != ENOENT && error != ECONNREFUSED && error != EAGAIN) ||
        std::chrono::steady_clock::now() >= deadline) {
      errno = error;
      return Status::Error(ErrnoText(socket_path.string()));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// An empty launch key returns a start with no channel and handed_off false. So do two rounds that
// fail both to claim and to send. Otherwise exactly one of channel and handed_off is set.
Result<InstanceStart> StartInstance(const fs::path& folder, std::string_view launch_key,
                                    std::string_view target_entry) {
  InstanceStart start;
  if (launch_key.empty()) {
    return start;
  }
  const std::string key = ChannelKey(launch_key);
  // Twice: when the owner ends between our failed claim and our send, its channel is
  // free on the second try.
  for (int attempt = 0; attempt < 2; ++attempt) {
    Result<std::optional<HandoffChannel>> claimed = HandoffChannel::TryClaim(folder, key);
    if (!claimed.ok()) {
      return claimed.status();
    }
    if (claimed->has_value()) {
      start.channel = std::move(*claimed);
      return start;
    }
    if (SendHandoff(folder, key, target_entry).ok()) {
      start.handed_off = true;
      return start;
    }
  }
  return start;
}

// --- InstanceLock ---

InstanceLock::InstanceLock(fs::path path, std::string id, int fd)
    : path_(std::move(path)), id_(std::move(id)), fd_(fd) {
}

InstanceLock::InstanceLock(InstanceLock&& other) noexcept
    : path_(std::move(other.path_)), id_(std::move(other.id_)), fd_(std::exchange(other.fd_, -1)) {
}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) {
      unlink(path_.c_str());
      close(fd_);
    }
    path_ = std::move(other.path_);
    id_ = std::move(other.id_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

InstanceLock::~InstanceLock() {
  if (fd_ >= 0) {
    unlink(path_.c_str());
    close(fd_);
  }
}

Result<InstanceLock> InstanceLock::Acquire(const fs::path& folder) {
  // Process ids are unique among live processes; the microseconds keep a reused pid
  // from naming the same instance as a dead one's stale list lines.
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  // For pid 4321 at the 250000th microsecond of a second, the id is 4321 * 1000000 + 250000 =
  // 4321250000.
  const uint64_t number =
      static_cast<uint64_t>(getpid()) * 1000000u + static_cast<uint64_t>(micros % 1000000);
  const std::string id = std::to_string(number);
  const fs::path path = InstanceLockPath(folder, id);
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    return Status::Error(ErrnoText(path.string()));
  }
  // The lock is held for the instance's lifetime. The destructor removes the file and then closes
  // the descriptor, which releases it.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const Status status = Status::Error(ErrnoText(path.string()));
    close(fd);
    return status;
  }
  return InstanceLock(path, id, fd);
}

// A missing file or a non-decimal id counts as dead. The instance is alive only when our
// non-blocking lock fails with EWOULDBLOCK, meaning someone else holds it.
bool IsInstanceAlive(const fs::path& folder, std::string_view id) {
  if (!IsDecimal(id)) {
    return false;
  }
  const fs::path path = InstanceLockPath(folder, id);
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    return false;
  }
  const bool alive = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  if (!alive) {
    unlink(path.c_str());  // holding its lock: nobody else is using this file
  }
  close(fd);
  return alive;
}

// --- Open-book list ---

std::string OpenBookLine(std::string_view book_path, std::string_view id, const LocalTime& date) {
  // Path, id and date joined by kListSeparator, the layout SplitListLine reads back.
  std::string line(book_path);
  line += kListSeparator;
  line += id;
  line += kListSeparator;
  line += FormatDate(date);
  return line;
}

Status RecordOpenBook(const fs::path& list, std::string_view book_path, std::string_view id,
                      const LocalTime& date) {
  // Appends without looking for an earlier line with the same book or id.
  return line_file::Append(list, OpenBookLine(book_path, id, date));
}

// Returns the id of the first live line whose trimmed path equals the trimmed book path. An
// unreadable list gives nullopt and changes nothing. Lines without a separator, and lines whose id
// alive rejects, are dropped. Empty lines, lines after a match and lines past the 200th checked
// are kept as they are. The list is rewritten only when a line was dropped, and removed when none
// remain.
std::optional<std::string> FindOpenBook(const fs::path& list, std::string_view book_path,
                                        const InstanceAlive& alive) {
  Result<std::vector<std::string>> lines = ReadLocalLines(list);
  if (!lines.ok()) {
    return std::nullopt;
  }
  const std::string_view wanted = Trim(book_path);
  std::vector<std::string> kept;
  std::optional<std::string> found;
  bool dropped = false;
  int examined = 0;
  for (std::string& line : *lines) {
    if (found || examined >= kMaxListLines || line.empty()) {
      kept.push_back(std::move(line));
      continue;
    }
    ++examined;
    const std::optional<ListLine> fields = SplitListLine(line);
    if (!fields || !alive(fields->id)) {
      dropped = true;
      continue;
    }
    if (Trim(fields->path) == wanted) {
      found = std::string(fields->id);
    }
    kept.push_back(std::move(line));
  }
  if (dropped) {
    (void)WriteList(list, kept);  // a failed clean-up only leaves dead lines for next time
  }
  return found;
}

// Removes every line whose trimmed id field equals id exactly. The file is rewritten only when
// something was removed, and deleted when nothing is left. A list that cannot be read is returned
// as an error.
Status ForgetInstance(const fs::path& list, std::string_view id) {
  Result<std::vector<std::string>> lines = ReadLocalLines(list);
  if (!lines.ok()) {
    return lines.status();
  }
  const size_t before = lines->size();
  std::erase_if(*lines, [id](const std::string& line) {
    const std::optional<ListLine> fields = SplitListLine(line);
    return fields && fields->id == id;
  });
  return lines->size() == before ? Status::Ok() : WriteList(list, *lines);
}

}  // namespace mz
