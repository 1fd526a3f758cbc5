/*
 * Counts for the book's texts: character totals in UTF-16 units, and the sum of the numbers in a
 * text, read one character at a time with the open number and a sign factor as state.
 */
#include "publish/text_counts.h"

#include <cmath>
#include <string>

#include "base/gbk.h"
#include "search/search_texts.h"

namespace mz {

uint64_t CharacterCount(std::string_view utf8) {
  uint64_t units = 0;
  for (char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    // Continuation bytes (10xxxxxx) are skipped, so each sequence counts once at its lead byte:
    // "中" (three bytes) counts 1.
    if ((byte & 0xC0) != 0x80) {
      units += byte >= 0xF0 ? 2 : 1;  // a four-byte sequence is a surrogate pair
    }
  }
  return units;
}

uint64_t BookCharacterCount(const Catalogue& catalogue, const EntryDataSources& sources,
                            const std::filesystem::path& scratch) {
  const StoredSearchTexts texts(sources, scratch);
  uint64_t total = 0;
  for (NodeHandle node : catalogue.Preorder(CatalogueTree::kVisible)) {
    const EntryRecord& record = catalogue.record(node);
    if (!IsContentCandidate(record)) {
      continue;
    }
    // Stored texts are GBK and are converted to UTF-8 (lossily) before counting; an entry without
    // text adds nothing.
    if (std::optional<std::string> text = texts.ContentText(record, 0)) {
      total += CharacterCount(gbk::ToUtf8Lossy(*text));
    }
  }
  return total;
}

namespace {

constexpr size_t kMaxSummedCharacters = 100000;

// One number being read: its characters, whether it has a digit and a point.
struct OpenNumber {
  std::string text;
  bool digit = false;
  bool point = false;

  bool open() const { return !text.empty(); }
};

}  // namespace

NumberSum SumOfNumbers(std::u16string_view text) {
  text = text.substr(0, std::min(text.size(), kMaxSummedCharacters));
  NumberSum result;
  double factor = 1;
  OpenNumber number;
  // Adds the open number only if it holds a digit, so a lone sign adds nothing, then sets the
  // factor for the next number from the character that ended this one.
  auto close = [&](char16_t ended_by) {
    if (number.digit) {
      result.sum += factor * std::stod(number.text);
      ++result.count;
    }
    number = OpenNumber();
    if (ended_by == u'-') {
      factor = -1;
    } else if (ended_by == u'+' || ended_by == u' ') {
      factor = 1;
    }
  };
  for (char16_t c : text) {
    if (c >= u'0' && c <= u'9') {
      number.text += static_cast<char>(c);
      number.digit = true;
    } else if (c == u'.' && number.open() && !number.point) {
      number.text += '.';
      number.point = true;
    } else if ((c == u'+' || c == u'-') && !number.open()) {
      number.text += static_cast<char>(c);
    } else if (number.open()) {
      close(c);
    }
  }
  if (number.open()) {
    close(u'\0');
  }
  if (result.count > 0) {
    // Sum 10 over 3 numbers: 3.3333 * 100 = 333.33 rounds to 333, giving 3.33.
    result.average = std::round(result.sum / static_cast<double>(result.count) * 100) / 100;
  }
  return result;
}

}  // namespace mz
