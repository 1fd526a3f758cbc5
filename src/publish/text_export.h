// All rich-text entries as one text file.
//
// For every rich-text entry with a stored document, in catalogue order: its caption
// (cut to 50 characters) on a line of its own, then its text one paragraph per line,
// exactly as `mzs text` prints it (whole texts, never cut). A guarded entry gives its
// caption and kGuardedEntryText. Other kinds, link entries and empty entries give
// nothing.
#pragma once

#include "publish/export_text.h"
#include "publish/publisher.h"

namespace mz {

// The caption line is cut to this many characters.
inline constexpr size_t kTextExportCaptionCharacters = 50;

class TextExport final : public Publisher {
 public:
  explicit TextExport(TextEncoding encoding) : encoding_(encoding) {}

  std::string_view name() const override { return "text"; }
  bool writes_folder() const override { return false; }
  Result<PublishReport> Publish(const PublishSource& source, const std::filesystem::path& target,
                                const PublishOptions& options, Progress& progress) override;

 private:
  TextEncoding encoding_;
};

}  // namespace mz
