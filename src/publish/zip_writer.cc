/*
 * Wraps one libzip archive handle: Create opens it, AddBytes and AddFile register sources with
 * their compression, and Close writes everything; a writer destroyed without a successful Close
 * discards the archive, so nothing is written.
 */
#include "publish/zip_writer.h"

#include <cstdlib>
#include <cstring>

namespace mz {

namespace {

Status ZipError(zip_t* archive, std::string_view what) {
  return Status::IoError(std::string(what) + "：" + zip_strerror(archive));
}

}  // namespace

Result<ZipWriter> ZipWriter::Create(const std::filesystem::path& path) {
  int error = 0;
  // ZIP_EXCL makes the open fail when the path already exists.
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_EXCL, &error);
  if (!archive) {
    zip_error_t detail;
    // zip_open reports only an error code, so it is turned into a message through a temporary
    // zip_error_t.
    zip_error_init_with_code(&detail, error);
    Status status =
        Status::IoError("无法建立 " + path.string() + "：" + zip_error_strerror(&detail));
    zip_error_fini(&detail);
    return status;
  }
  return ZipWriter(archive);
}

ZipWriter::~ZipWriter() {
  if (archive_) {
    zip_discard(archive_);
  }
}

Status ZipWriter::Added(zip_int64_t index, std::string_view name, Compression compression) {
  if (index < 0) {
    return ZipError(archive_, "无法加入 " + std::string(name));
  }
  const zip_int32_t method = compression == Compression::kStored ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
  if (zip_set_file_compression(archive_, static_cast<zip_uint64_t>(index), method, 0) != 0) {
    return ZipError(archive_, "无法设定压缩方式");
  }
  return Status::Ok();
}

Status ZipWriter::AddBytes(std::string_view name, std::string_view bytes, Compression compression) {
  // libzip frees the copy with the source.
  void* copy = std::malloc(bytes.empty() ? 1 : bytes.size());
  if (!copy) {
    return Status::IoError("内存不足");
  }
  std::memcpy(copy, bytes.data(), bytes.size());
  zip_source_t* source = zip_source_buffer(archive_, copy, bytes.size(), 1);
  if (!source) {
    std::free(copy);
    return ZipError(archive_, "无法加入 " + std::string(name));
  }
  const zip_int64_t index =
      zip_file_add(archive_, std::string(name).c_str(), source, ZIP_FL_ENC_UTF_8);
  // When zip_file_add fails, the source still belongs to the caller and is freed here; Added then
  // turns the negative index into the error.
  if (index < 0) {
    zip_source_free(source);
  }
  return Added(index, name, compression);
}

Status ZipWriter::AddFile(std::string_view name, const std::filesystem::path& file,
                          Compression compression) {
  // Offset 0 and length -1 take the whole file.
  zip_source_t* source = zip_source_file(archive_, file.c_str(), 0, -1);
  if (!source) {
    return ZipError(archive_, "无法加入 " + file.string());
  }
  const zip_int64_t index =
      zip_file_add(archive_, std::string(name).c_str(), source, ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    zip_source_free(source);
  }
  return Added(index, name, compression);
}

Status ZipWriter::Close() {
  // On failure zip_close leaves the handle open, so it is discarded; either way archive_ is
  // cleared so the destructor does nothing.
  if (zip_close(archive_) != 0) {
    Status status = ZipError(archive_, "无法写入压缩包");
    zip_discard(archive_);
    archive_ = nullptr;
    return status;
  }
  archive_ = nullptr;
  return Status::Ok();
}

}  // namespace mz
