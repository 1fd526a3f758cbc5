// Where keyword search gets the text of an entry: the plain-text copy when the entry
// has one, else the document itself decoded (rich text through the RTF reader, a web
// page through its page text), and the summary from the summary index or the summary
// store. Texts are GBK.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "storage/entry_data.h"
#include "storage/entry_record.h"

namespace mz {

// Whether content search looks at this entry: Word, Word 2007 and web-archive entries
// with a plain-text copy; rich-text and web-page entries with stored content.
bool IsContentCandidate(const EntryRecord& record);

// The texts a search reads. Implementations must allow calls from several threads at
// once, each with its own `worker` number (0-based).
class SearchTexts {
 public:
  virtual ~SearchTexts() = default;
  // The document's text, or none when it cannot be read (it then does not match).
  virtual std::optional<std::string> ContentText(const EntryRecord& record,
                                                 size_t worker) const = 0;
  // The summary of entry `index`; empty when it has none.
  virtual std::string SummaryText(size_t index, const EntryRecord& record) const = 0;
};

// The texts of a book's entries as stored in its file and data stores. Web pages
// without a copy are unpacked into `scratch`/worker-N. With a summary index (browse
// mode) summaries come from it, by entry index.
class StoredSearchTexts : public SearchTexts {
 public:
  StoredSearchTexts(EntryDataSources sources, std::filesystem::path scratch,
                    std::optional<std::vector<std::string>> summary_index = std::nullopt);

  std::optional<std::string> ContentText(const EntryRecord& record, size_t worker) const override;
  std::string SummaryText(size_t index, const EntryRecord& record) const override;

 private:
  EntryDataSources sources_;
  std::filesystem::path scratch_;
  std::optional<std::vector<std::string>> summary_index_;
};

}  // namespace mz
