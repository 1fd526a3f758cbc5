/*
 * Packs a folder tree, or an HTML page with its companion files folder, into a flat stream of
 * records, and unpacks such a stream into a destination folder. Every record begins with a
 * ten-byte tag whose first byte is its type. Folder and file records follow this with a four-byte
 * name length and a GBK name. File records then add a four-byte data length and chunk-encoded
 * data, and a lone end tag closes the stream. Writing walks folders depth first, files before
 * sub-folders. Reading first collects every record without decoding, resolves and checks all
 * target paths, and only then creates folders and decodes files.
 */
#include "storage/folder_pack.h"

#include <algorithm>
#include <cstring>
#include <system_error>
#include <vector>

#include "base/coding.h"
#include "base/gbk.h"
#include "base/safe_path.h"
#include "storage/block_codec.h"

namespace mz {
namespace {

namespace fs = std::filesystem;

// The type is written into the first tag byte; reading stops at kEndRecord and rejects any other
// value outside these three.
enum RecordType : uint8_t { kFolderRecord = 1, kFileRecord = 2, kEndRecord = 100 };

constexpr size_t kTagSize = 10;
// No name in a pack is longer than a path can be; a larger length is damage.
constexpr uint32_t kMaxStoredNameLength = 4096;
// The longest file name component the file systems here accept.
constexpr size_t kMaxComponentBytes = 255;

std::string Fixed32(uint32_t value) {
  std::string bytes(4, '\0');
  EncodeFixed32(reinterpret_cast<uint8_t*>(bytes.data()), value);
  return bytes;
}

// The type goes in byte 0; the remaining nine bytes stay zero.
Status WriteTag(ByteSink& out, RecordType type) {
  std::string tag(kTagSize, '\0');
  tag[0] = static_cast<char>(type);
  return out.Write(tag);
}

// Names are stored in GBK; a name that cannot be converted fails the whole pack, with its UTF-8
// form in the message.
Result<std::string> StoredName(const std::string& utf8_name) {
  Result<std::string> name = gbk::FromUtf8(utf8_name);
  if (!name.ok()) {
    return Status::Error("文件名无法保存到书中（" + utf8_name + "）: " + name.status().message());
  }
  return name;
}

Status WriteNamedTag(ByteSink& out, RecordType type, std::string_view stored_name) {
  if (Status status = WriteTag(out, type); !status.ok()) {
    return status;
  }
  if (Status status = out.Write(Fixed32(static_cast<uint32_t>(stored_name.size()))); !status.ok()) {
    return status;
  }
  return out.Write(stored_name);
}

Status WriteFileRecord(ByteSink& out, std::string_view stored_name, const fs::path& file,
                       RandomSource& random) {
  if (Status status = WriteNamedTag(out, kFileRecord, stored_name); !status.ok()) {
    return status;
  }
  Result<FileRegion> data = FileRegion::Open(file);
  if (!data.ok()) {
    return data.status();
  }
  // The data length is unknown until encoding finishes, so a zero placeholder is written here and
  // patched afterwards. An empty file keeps that zero and gets no data, which DecodePack handles
  // by skipping decoding.
  const uint64_t length_at = out.position();
  if (Status status = out.Write(Fixed32(0)); !status.ok()) {
    return status;
  }
  if (data->size() == 0) {
    return Status::Ok();
  }
  // The compression is chosen from the file's name alone.
  const Compression compression = CompressionForFileName(file.filename().string());
  if (Status status = EncodeChunked(*data, compression, random, out); !status.ok()) {
    return status;
  }
  // The length excludes the four-byte length word itself. With the placeholder at 100 and the
  // position at 1104 after encoding, the stored length is 1000.
  const uint64_t length = out.position() - length_at - 4;
  if (length > UINT32_MAX) {
    return Status::Error("文件太大，无法打包: " + file.string());
  }
  return out.Patch(length_at, Fixed32(static_cast<uint32_t>(length)));
}

// A folder's record, its files, then its sub-folders, in name order.
Status WriteFolderTree(ByteSink& out, const fs::path& folder, const std::string& stored_name,
                       RandomSource& random) {
  // stored_name is the whole backslash-joined path from the packed root, so the limit applies to
  // the full path. It is checked before any byte of this folder is written.
  if (stored_name.size() > kMaxPackFolderName) {
    return Status::Error(std::string(kFolderNameTooLongMessage));
  }
  if (Status status = WriteNamedTag(out, kFolderRecord, stored_name); !status.ok()) {
    return status;
  }
  std::vector<fs::directory_entry> files;
  std::vector<fs::directory_entry> folders;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    // Symbolic links are skipped, so they are neither followed nor packed.
    if (entry.is_symlink(error)) {
      continue;
    }
    if (entry.is_directory(error)) {
      folders.push_back(entry);
    } else if (entry.is_regular_file(error) &&
               entry.path().filename().string().find("nomzsave") == std::string::npos) {
      files.push_back(entry);
    }
  }
  if (error) {
    return Status::Error("无法读取目录 " + folder.string() + ": " + error.message());
  }
  // Sorting by file name gives the same record order for the same folder contents.
  const auto by_name = [](const fs::directory_entry& a, const fs::directory_entry& b) {
    return a.path().filename() < b.path().filename();
  };
  std::sort(files.begin(), files.end(), by_name);
  std::sort(folders.begin(), folders.end(), by_name);
  for (const fs::directory_entry& file : files) {
    Result<std::string> name = StoredName(file.path().filename().string());
    if (!name.ok()) {
      return name.status();
    }
    if (Status status = WriteFileRecord(out, *name, file.path(), random); !status.ok()) {
      return status;
    }
  }
  for (const fs::directory_entry& sub : folders) {
    Result<std::string> name = StoredName(sub.path().filename().string());
    if (!name.ok()) {
      return name.status();
    }
    // Folder records carry their full path, for example "book\images", while file records carry
    // only their own name. A file belongs to the nearest folder record before it, which is how
    // DecodePack rebuilds paths.
    if (Status status = WriteFolderTree(out, sub.path(), stored_name + "\\" + *name, random);
        !status.ok()) {
      return status;
    }
  }
  return Status::Ok();
}

Status WriteFolderPack(ByteSink& out, const fs::path& folder, RandomSource& random) {
  Result<std::string> name = StoredName(folder.filename().string());
  if (!name.ok()) {
    return name.status();
  }
  if (Status status = WriteFolderTree(out, folder, *name, random); !status.ok()) {
    return status;
  }
  return WriteTag(out, kEndRecord);
}

// One record as read from a pack.
struct PackRecord {
  RecordType type;
  std::string name;      // GBK as stored
  uint64_t data_offset;  // file records: where the encoded data starts
  uint32_t data_length;
};

Status Damaged(std::string_view what) {
  return Status::Damaged("数据包已损坏（" + std::string(what) + "），无法解开");
}

// Reads the record structure without decoding any data.
Result<std::vector<PackRecord>> ReadRecords(const ByteSource& pack) {
  std::vector<PackRecord> records;
  std::string bytes;
  uint64_t offset = 0;
  // A leading zero word marks a page pack. A folder pack starts with a tag whose first byte is 1,
  // so the two kinds cannot be confused.
  if (pack.size() >= 4 && pack.ReadAt(0, 4, &bytes).ok() && bytes == std::string(4, '\0')) {
    offset = 4;  // the zero word of a pack made from a main file
  }
  // read_u32 advances offset only when all four bytes were read.
  const auto read_u32 = [&](uint32_t* value) {
    if (!pack.ReadAt(offset, 4, &bytes).ok()) {
      return false;
    }
    *value = DecodeFixed32(reinterpret_cast<const uint8_t*>(bytes.data()));
    offset += 4;
    return true;
  };
  for (;;) {
    // Running out of bytes before an end tag counts as damage, so a truncated pack is rejected.
    if (!pack.ReadAt(offset, kTagSize, &bytes).ok()) {
      return Damaged("缺少结束标记");
    }
    offset += kTagSize;
    const auto type = static_cast<uint8_t>(bytes[0]);
    if (type == kEndRecord) {
      return records;
    }
    if (type != kFolderRecord && type != kFileRecord) {
      return Damaged("未知的记录类型 " + std::to_string(type));
    }
    PackRecord record{static_cast<RecordType>(type), {}, 0, 0};
    uint32_t name_length = 0;
    // A zero-length name, or one longer than kMaxStoredNameLength, is treated as damage before any
    // bytes are read for it.
    if (!read_u32(&name_length) || name_length == 0 || name_length > kMaxStoredNameLength ||
        !pack.ReadAt(offset, name_length, &record.name).ok()) {
      return Damaged("名称");
    }
    offset += name_length;
    if (type == kFileRecord) {
      // The data length is compared with the bytes left after the length word, so every recorded
      // data range lies inside the pack.
      if (!read_u32(&record.data_length) || record.data_length > pack.size() - offset) {
        return Damaged("文件长度");
      }
      record.data_offset = offset;
      offset += record.data_length;
    }
    records.push_back(std::move(record));
  }
}

// Components longer than the file system takes are shortened to their first 253 bytes
// (at a character boundary) + "~1".
fs::path FitComponents(const fs::path& base, const fs::path& joined) {
  fs::path fitted = base;
  // Only the components below base are fitted; base itself is kept as given.
  for (const fs::path& component : joined.lexically_relative(base)) {
    std::string name = component.string();
    if (name.size() > kMaxComponentBytes) {
      // The cut starts at 253 so that adding "~1" gives at most 255 bytes. It backs off while the
      // byte at cut is a UTF-8 continuation byte (10xxxxxx). For a three-byte character starting
      // at byte 252, cut becomes 252 and the name becomes 254 bytes.
      size_t cut = kMaxComponentBytes - 2;
      while (cut > 0 && (static_cast<uint8_t>(name[cut]) & 0xC0) == 0x80) {
        --cut;  // not inside a UTF-8 sequence
      }
      name = name.substr(0, cut) + "~1";
    }
    fitted /= name;
  }
  return fitted;
}

}  // namespace

// For /a/page.htm this tries /a/page.files, then /a/page_files. symlink_status means a symbolic
// link to a folder is not accepted, and an empty path means neither folder exists.
fs::path PageFilesFolder(const fs::path& main_file) {
  const fs::path stem = main_file.parent_path() / main_file.stem();
  std::error_code error;
  fs::path folder = stem;
  folder += ".files";
  if (fs::is_directory(fs::symlink_status(folder, error))) {
    return folder;
  }
  fs::path fallback = stem;
  fallback += "_files";
  if (fs::is_directory(fs::symlink_status(fallback, error))) {
    return fallback;
  }
  return {};
}

Status EncodePagePack(const fs::path& main_file, RandomSource& random, ByteSink& out) {
  std::string name = main_file.filename().string();
  // A name containing "_mtmpf" is stored as the text before it plus ".htm", so "x_mtmpf3" is
  // packed as "x.htm".
  if (const size_t mark = name.find("_mtmpf"); mark != std::string::npos) {
    name = name.substr(0, mark) + ".htm";
  }
  Result<std::string> stored = StoredName(name);
  if (!stored.ok()) {
    return stored.status();
  }
  // The zero word is what ReadRecords uses to tell a page pack from a folder pack.
  if (Status status = out.Write(Fixed32(0)); !status.ok()) {
    return status;
  }
  if (Status status = WriteFileRecord(out, *stored, main_file, random); !status.ok()) {
    return status;
  }
  const fs::path folder = PageFilesFolder(main_file);
  if (folder.empty()) {
    // Without a companion folder, the pack holds just the main file and the end tag.
    return WriteTag(out, kEndRecord);
  }
  return WriteFolderPack(out, folder, random);
}

Status EncodeFolderPack(const fs::path& folder, RandomSource& random, ByteSink& out) {
  return WriteFolderPack(out, folder, random);
}

Result<fs::path> DecodePack(const ByteSource& pack, const fs::path& destination) {
  Result<std::vector<PackRecord>> records = ReadRecords(pack);
  if (!records.ok()) {
    return records.status();
  }
  std::error_code error;
  fs::create_directories(destination, error);
  if (error) {
    return Status::Error("无法创建目录 " + destination.string() + ": " + error.message());
  }
  // Check every name first: a pack with one hostile name writes nothing at all.
  std::vector<fs::path> targets;
  std::string folder;  // stored name of the current folder; empty at the root
  for (const PackRecord& record : *records) {
    // Folder records already hold full paths. File records are joined to the current folder with a
    // backslash, and a file before any folder record, such as a page pack's main file, keeps its
    // bare name.
    const std::string stored = record.type == kFolderRecord ? record.name
                               : folder.empty()             ? record.name
                                                            : folder + "\\" + record.name;
    // Any name that SafeJoin refuses ends the unpacking before a single folder or file under
    // destination is created.
    Result<fs::path> target = SafeJoin(destination, stored);
    if (!target.ok()) {
      return target.status();
    }
    // targets stays parallel to records, so the second loop finds each record's path by the same
    // index.
    targets.push_back(FitComponents(destination, *target));
    if (record.type == kFolderRecord) {
      folder = record.name;
    }
  }
  fs::path main_file;
  for (size_t i = 0; i < records->size(); ++i) {
    const PackRecord& record = (*records)[i];
    if (record.type == kFolderRecord) {
      fs::create_directories(targets[i], error);
      if (error) {
        return Status::Error("无法创建目录 " + targets[i].string() + ": " + error.message());
      }
      continue;
    }
    fs::create_directories(targets[i].parent_path(), error);
    Result<FileSink> sink = FileSink::Create(targets[i]);
    if (!sink.ok()) {
      return sink.status();
    }
    // A zero-length record still creates an empty file.
    if (record.data_length > 0) {
      if (Status status =
              DecodeChunked(SubSource(pack, record.data_offset, record.data_length), *sink);
          !status.ok()) {
        return status;
      }
    }
    if (Status status = sink->Close(); !status.ok()) {
      return status;
    }
    // Only a file in the first record counts as the main file. For a folder pack the first record
    // is a folder, so the returned path stays empty.
    if (main_file.empty() && i == 0) {
      main_file = targets[i];
    }
  }
  return main_file;
}

}  // namespace mz
