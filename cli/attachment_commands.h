// The mzs subcommands for attachments: `mzs attach BOOK N FILE...` stores files as
// attachments of entry N and saves the book; `mzs attachments BOOK N` lists them
// (number, name, size in KiB, kind), one per line, tab-separated; and the
// `--attachment K` form of `mzs extract` writes attachment K (as the list numbers it)
// to a file.
//
// Attachment names come from books: without -o, or with -o naming a folder, the file is
// written there under its stored name only when that name is a plain file name inside
// the folder (no path, no "..", no drive, no device name, not empty); otherwise nothing
// is written. An existing file is replaced only with --force.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>

#include "subcommands.h"

namespace mz::cli {

void RegisterAttachmentCommands(Subcommands& subcommands);

struct AttachmentExtraction {
  std::filesystem::path book;
  size_t entry = 0;
  size_t attachment = 0;  // 1-based
  std::optional<std::filesystem::path> output;
  bool force = false;
};

// `mzs extract BOOK N --attachment K [-o PATH] [--force]`; returns the exit code.
int RunExtractAttachment(const AttachmentExtraction& request);

}  // namespace mz::cli
