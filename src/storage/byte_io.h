// Where encoded bytes come from and where decoded bytes go.
//
// Codecs read through a ByteSource (a file region or memory) and write through a
// ByteSink (a file or memory), so that a large file is streamed piece by piece instead
// of being held whole.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/atomic_file.h"
#include "base/posix_file.h"
#include "base/status.h"

namespace mz {

// The message when a file that holds a book's data has disappeared (Status::NotFound).
// Record bytes as the text a sink writes.
inline std::string_view AsChars(std::span<const uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

inline constexpr std::string_view kDataFileDeletedMessage = "数据文件已被删除！";

// The failure when a range runs past the end of its file: the file is damaged.
Status PastTheEnd();

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual Status Write(std::string_view bytes) = 0;
  // Writes `length` bytes of the open file `in` from `offset`, as Write would. Sinks
  // that are files themselves let the kernel copy (copy_file_range); the default reads
  // slice by slice.
  virtual Status WriteFromFile(const PosixFile& in, uint64_t offset, uint64_t length);
  // Bytes written so far.
  virtual uint64_t position() const = 0;
  // Overwrites bytes written earlier, at `offset` (a length field that is only known
  // once what follows it has been written). The range must lie in what was written.
  virtual Status Patch(uint64_t offset, std::string_view bytes) = 0;
};

class StringSink final : public ByteSink {
 public:
  Status Write(std::string_view bytes) override {
    data_.append(bytes);
    return Status::Ok();
  }
  uint64_t position() const override { return data_.size(); }
  Status Patch(uint64_t offset, std::string_view bytes) override;
  const std::string& data() const { return data_; }
  std::string& data() { return data_; }

 private:
  std::string data_;
};

// Counts what is written and keeps nothing: for checking that data decodes.
class DiscardSink final : public ByteSink {
 public:
  Status Write(std::string_view bytes) override {
    written_ += bytes.size();
    return Status::Ok();
  }
  uint64_t position() const override { return written_; }
  Status Patch(uint64_t, std::string_view) override { return Status::Ok(); }

 private:
  uint64_t written_ = 0;
};

// Writes a new file (replacing one that exists). The file is closed by the destructor;
// Close reports errors of the final flush.
class FileSink final : public ByteSink {
 public:
  static Result<FileSink> Create(const std::filesystem::path& path);
  FileSink(FileSink&& other) noexcept;
  FileSink& operator=(FileSink&&) = delete;
  ~FileSink() override;

  Status Write(std::string_view bytes) override;
  Status WriteFromFile(const PosixFile& in, uint64_t offset, uint64_t length) override;
  uint64_t position() const override { return written_; }
  Status Patch(uint64_t offset, std::string_view bytes) override;
  Status Close();

 private:
  explicit FileSink(PosixFile file) : file_(std::move(file)) {}
  PosixFile file_;
  uint64_t written_ = 0;
};

// Writes `bytes` as the whole file at `path` (replacing one that exists) without
// waiting for the disk: a scratch copy that is read and removed soon after and need not
// survive a crash. WriteFileAtomically is the form for a file that must.
Status WriteScratchFile(const std::filesystem::path& path, std::string_view bytes);

// Writes a new file that replaces its target only when committed (ReplacingFile): the
// new file of a save. Stored bytes copied from another file go through the kernel.
class ReplacingSink final : public ByteSink {
 public:
  explicit ReplacingSink(ReplacingFile file) : file_(std::move(file)) {}

  Status Write(std::string_view bytes) override { return file_.Write(bytes); }
  Status WriteFromFile(const PosixFile& in, uint64_t offset, uint64_t length) override;
  uint64_t position() const override { return file_.position(); }
  Status Patch(uint64_t offset, std::string_view bytes) override {
    return file_.Patch(offset, bytes);
  }
  // The file itself: flush, commit.
  ReplacingFile& file() { return file_; }

 private:
  ReplacingFile file_;
};

// A readable range of bytes of known size.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual uint64_t size() const = 0;
  // Reads exactly `length` bytes at `offset` into *out (replacing its content). A range
  // past the end is an error.
  virtual Status ReadAt(uint64_t offset, uint64_t length, std::string* out) const = 0;
};

class StringSource final : public ByteSource {
 public:
  explicit StringSource(std::string_view bytes) : bytes_(bytes) {}
  uint64_t size() const override { return bytes_.size(); }
  Status ReadAt(uint64_t offset, uint64_t length, std::string* out) const override;

 private:
  std::string_view bytes_;  // not owned
};

// A range of another source; the range is clamped to the parent's end.
class SubSource final : public ByteSource {
 public:
  SubSource(const ByteSource& parent, uint64_t begin, uint64_t length)
      : parent_(parent),
        begin_(begin),
        length_(begin < parent.size() ? std::min(length, parent.size() - begin) : 0) {}
  uint64_t size() const override { return length_; }
  Status ReadAt(uint64_t offset, uint64_t length, std::string* out) const override {
    if (offset > length_ || length > length_ - offset) {
      return PastTheEnd();
    }
    return parent_.ReadAt(begin_ + offset, length, out);
  }

 private:
  const ByteSource& parent_;
  uint64_t begin_;
  uint64_t length_;
};

// `length` bytes of a file starting at `begin`; the range is clamped to the file, so a
// length recorded past the end of the file shows up as a short source.
class FileRegion final : public ByteSource {
 public:
  static Result<FileRegion> Open(const std::filesystem::path& path, uint64_t begin,
                                 uint64_t length);
  // The whole file.
  static Result<FileRegion> Open(const std::filesystem::path& path);
  FileRegion(FileRegion&& other) noexcept = default;
  FileRegion& operator=(FileRegion&&) = delete;

  uint64_t size() const override { return length_; }
  Status ReadAt(uint64_t offset, uint64_t length, std::string* out) const override;
  // Writes `length` bytes from `offset` of the region to `out`, letting a file sink
  // take them straight from the file.
  Status CopyTo(uint64_t offset, uint64_t length, ByteSink& out) const;

 private:
  FileRegion(PosixFile file, uint64_t begin, uint64_t length)
      : file_(std::move(file)), begin_(begin), length_(length) {}
  PosixFile file_;
  uint64_t begin_ = 0;
  uint64_t length_ = 0;
};

// Copies `length` bytes from `in` at `in_offset` to `out` at `out_offset` in the
// kernel where it can (copy_file_range), else through a buffer.
Status CopyFileBytes(const PosixFile& in, uint64_t in_offset, PosixFile& out, uint64_t out_offset,
                     uint64_t length);

// Writes `length` bytes of `source` from `offset` to `out`; straight from file to file
// when both are files.
Status CopyBytes(const ByteSource& source, uint64_t offset, uint64_t length, ByteSink& out);

}  // namespace mz
