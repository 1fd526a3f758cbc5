// The counting tools on texts: characters of the whole book, characters of one text,
// and the sum and average of the numbers in a selection.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "base/status.h"
#include "catalogue/catalogue.h"
#include "storage/entry_data.h"

namespace mz {

// The characters of a UTF-8 text as the window counts them: UTF-16 code units (a
// Chinese character counts one; a character outside the basic plane, two).
uint64_t CharacterCount(std::string_view utf8);

// The characters of every entry of the visible catalogue that content search reads
// (rich text and web pages with stored content, Word and web-archive documents with a
// plain-text copy). Web pages without a copy are unpacked into `scratch`. An entry whose
// text cannot be read counts nothing.
uint64_t BookCharacterCount(const Catalogue& catalogue, const EntryDataSources& sources,
                            const std::filesystem::path& scratch);

struct NumberSum {
  double sum = 0;
  size_t count = 0;
  double average = 0;  // sum / count rounded to two decimals; 0 without numbers
};

// The numbers in `text` (at most the first 100,000 characters) added up. Digits make a
// number; one '.' is taken per number after a digit or a sign; '+' or '-' starts a
// number's sign when no number is open; anything else ends the open number. Each number
// is multiplied by the factor the character that ended the number before it left: -1
// after '-', +1 after '+' or a blank, else the factor before (+1 at first). So "5-3"
// sums to 2, "5 -3" to 2 and "1.5.2" to 3.5.
NumberSum SumOfNumbers(std::u16string_view text);

}  // namespace mz
