// The catalogue filter of browse mode: the entries whose name contains a text (letter
// case ignored, as search compares), together with all their ancestors.
#pragma once

#include <string_view>
#include <vector>

#include "catalogue/catalogue.h"

namespace mz {

// The visible entries kept by the filter `gbk_text`, in pre-order: every entry whose
// name contains the text and every ancestor of one. An empty (or blank) text keeps all.
std::vector<NodeHandle> NodesKeptByFilter(const Catalogue& catalogue, std::string_view gbk_text);

}  // namespace mz
