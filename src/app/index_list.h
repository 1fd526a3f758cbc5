// The lookup of the index list (NameIndexList of catalogue_commands.h): it jumps to the
// first name starting with the longest possible prefix of what the reader types, by the
// name itself or by its pinyin initials.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "catalogue/catalogue_commands.h"

namespace mz {

// The position in `items` the typed text leads to. The text (GBK) is trimmed and
// upper-cased; for L from its length down to 1 the first item whose name starts with
// its first L bytes (letter case ignored) wins, or with `pinyin` the first whose name's
// pinyin initials do. A leading "《" or "“" and then a leading "<" or '"' of a name
// are passed over. None for an empty text or when nothing matches.
std::optional<size_t> LookUpIndexList(std::span<const IndexListItem> items,
                                      std::string_view typed_gbk, bool pinyin);

}  // namespace mz
