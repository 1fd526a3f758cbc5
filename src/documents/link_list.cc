/*
 * Converts between a rich-text document's hyperlinks and its stored GBK link list. LinkListOf
 * gathers each stretch of neighbouring runs that share a link into a record, keeping only links
 * whose target differs from their text, and FormatLinkList writes the records out. ParseLinkList
 * reads them back, and ApplyLinkList gives each stretch of same-coloured, unlinked runs the target
 * that LinkTarget finds for its text. Link texts are compared in GBK, so UTF-8 run text is
 * converted before the lookup and the target is converted back.
 */
#include "documents/link_list.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "base/gbk.h"
#include "documents/rich_text_rules.h"

namespace mz {
namespace {

constexpr std::string_view kRecordStart = "??link!!";
constexpr std::string_view kTextEnd = "!@";
constexpr std::string_view kRecordEnd = "!!end??";
constexpr size_t kDigits = 3;

// Whether the run's colour marks a link that has a target (not an annotation).
bool HasTargetColour(const rich::Run& run) {
  // A picture run never counts as link text, and neither does a run without a colour of its own;
  // only the first three reserved colours count.
  if (!run.format.colour || run.picture) {
    return false;
  }
  const rich::Colour& colour = *run.format.colour;
  return std::find(kReservedLinkColours.begin(), kReservedLinkColours.begin() + 3, colour) !=
         kReservedLinkColours.begin() + 3;
}

// A view shorter than three digits, cut off by the end of the list, still parses, possibly to 0,
// but target_start then lies beyond the list and the caller rejects it.
std::optional<size_t> ParseDigits(std::string_view digits) {
  size_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    value = value * 10 + static_cast<size_t>(c - '0');
  }
  return value;
}

}  // namespace

std::string FormatLinkList(const std::vector<LinkRecord>& records) {
  std::string out;
  for (const LinkRecord& record : records) {
    // The record is skipped, not truncated: a longer target would need four digits, and
    // ParseLinkList reads exactly three.
    if (record.target.size() > kMaxLinkTarget) {
      continue;
    }
    char digits[kDigits + 1];
    // The length is zero-padded to three digits: a 42-byte target gives "042".
    std::snprintf(digits, sizeof digits, "%03zu", record.target.size());
    out.append(kRecordStart).append(record.text).append(kTextEnd).append(digits);
    out.append(record.target).append(kRecordEnd);
  }
  return out;
}

std::vector<LinkRecord> ParseLinkList(std::string_view list) {
  std::vector<LinkRecord> records;
  size_t pos = 0;
  while ((pos = list.find(kRecordStart, pos)) != std::string_view::npos) {
    const size_t text_start = pos + kRecordStart.size();
    const size_t text_end = list.find(kTextEnd, text_start);
    // If there is no text end further on, no later record can be whole either.
    if (text_end == std::string_view::npos) {
      break;
    }
    const size_t digits_start = text_end + kTextEnd.size();
    const std::optional<size_t> length =
        ParseDigits(list.substr(digits_start, std::min(kDigits, list.size() - digits_start)));
    const size_t target_start = digits_start + kDigits;
    if (!length || target_start + *length > list.size() ||
        list.substr(target_start + *length, kRecordEnd.size()) != kRecordEnd) {
      // The search resumes just after this record's start marker, so a start marker inside the
      // damaged part is found next.
      pos = text_start;  // damaged: look for the next record
      continue;
    }
    records.push_back({std::string(list.substr(text_start, text_end - text_start)),
                       std::string(list.substr(target_start, *length))});
    pos = target_start + *length + kRecordEnd.size();
  }
  return records;
}

// The first record with the text wins.
std::string LinkTarget(const std::vector<LinkRecord>& records, std::string_view text) {
  for (const LinkRecord& record : records) {
    if (record.text == text) {
      return record.target;
    }
  }
  return std::string(text);
}

std::string LinkListOf(const rich::RichText& text) {
  std::vector<LinkRecord> records;
  bool has_links = false;
  for (const rich::Paragraph& paragraph : text.paragraphs) {
    const std::vector<rich::Run>& runs = paragraph.runs;
    // Runs are grouped within each paragraph, so a link that continues into the next paragraph
    // becomes two stretches.
    for (size_t i = 0; i < runs.size();) {
      if (runs[i].link.empty()) {
        ++i;
        continue;
      }
      has_links = true;
      std::string link_text;
      const std::string& target = runs[i].link;
      for (; i < runs.size() && runs[i].link == target; ++i) {
        link_text += runs[i].text;
      }
      LinkRecord record{gbk::FromUtf8Lossy(link_text), gbk::FromUtf8Lossy(target)};
      // The first target seen for a text is kept; a later link with the same text but another
      // target gets no record, and on reload it takes that first target.
      const bool known = std::any_of(records.begin(), records.end(), [&](const LinkRecord& r) {
        return r.text == record.text;
      });
      if (record.target != record.text && !known) {
        records.push_back(std::move(record));
      }
    }
  }
  // This tells a document with no links (empty result) from one whose links need no record, or
  // whose records were all too long to store (placeholder).
  if (!has_links) {
    return {};
  }
  std::string list = FormatLinkList(records);
  return list.empty() ? std::string(kLinkListPlaceholder) : list;
}

void ApplyLinkList(std::string_view list, rich::RichText* text) {
  const std::vector<LinkRecord> records = ParseLinkList(list);
  for (rich::Paragraph& paragraph : text->paragraphs) {
    std::vector<rich::Run>& runs = paragraph.runs;
    for (size_t i = 0; i < runs.size();) {
      // Runs that already carry a link keep it; only target-coloured runs without one are filled.
      if (!runs[i].link.empty() || !HasTargetColour(runs[i])) {
        ++i;
        continue;
      }
      const rich::Colour colour = *runs[i].format.colour;
      size_t end = i;
      std::string link_text;
      // A stretch ends at a run of another colour, so two differently coloured links side by side
      // stay apart.
      while (end < runs.size() && runs[end].link.empty() && HasTargetColour(runs[end]) &&
             *runs[end].format.colour == colour) {
        link_text += runs[end].text;
        ++end;
      }
      const std::string target =
          gbk::ToUtf8Lossy(LinkTarget(records, gbk::FromUtf8Lossy(link_text)));
      for (; i < end; ++i) {
        runs[i].link = target;
      }
    }
  }
}

}  // namespace mz
