// The index list: every visible entry that holds a document, sorted by name, and the
// lookup that jumps to the first name starting with the longest possible prefix of what
// the reader types, by the name itself or by its pinyin initials.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/catalogue.h"

namespace mz {

struct IndexListItem {
  std::string name;  // GBK, as the catalogue holds it
  size_t index = 0;  // entry index
};

// The visible entries whose content length is above 0, sorted by name (GBK byte order,
// which puts the common characters in pinyin order); equal names by entry index.
std::vector<IndexListItem> BuildIndexList(const Catalogue& catalogue);

// The position in `items` the typed text leads to. The text (GBK) is trimmed and
// upper-cased; for L from its length down to 1 the first item whose name starts with
// its first L bytes (letter case ignored) wins, or with `pinyin` the first whose name's
// pinyin initials do. A leading "《" or "“" and then a leading "<" or '"' of a name
// are passed over. None for an empty text or when nothing matches.
std::optional<size_t> LookUpIndexList(const std::vector<IndexListItem>& items,
                                      std::string_view typed_gbk, bool pinyin);

}  // namespace mz
