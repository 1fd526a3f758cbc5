/*
 * Keeps the visible nodes whose folded name contains the filter text, as found by FindAtBoundary,
 * plus their ancestors, collected in a set and then emitted in pre-order.
 */
#include "search/catalogue_filter.h"

#include <set>

#include "search/search_terms.h"

namespace mz {

std::vector<NodeHandle> NodesKeptByFilter(const Catalogue& catalogue, std::string_view gbk_text) {
  const std::span<const NodeHandle> order = catalogue.Preorder(CatalogueTree::kVisible);
  // The whole text is one term: "+" has no meaning here.
  const std::vector<std::string> terms = SplitSearchTerms(gbk_text, false);
  if (terms.empty()) {
    return {order.begin(), order.end()};
  }
  std::set<uint32_t> kept;
  for (NodeHandle node : order) {
    if (FindAtBoundary(FoldForSearch(catalogue.name(node)), terms.front()) ==
        std::string_view::npos) {
      continue;
    }
    // Walks up from a match, stopping at the first node already kept, whose ancestors are already
    // in the set.
    for (NodeHandle up = node; up.valid() && kept.insert(up.value).second;
         up = catalogue.Parent(up)) {
    }
  }
  std::vector<NodeHandle> nodes;
  for (NodeHandle node : order) {
    if (kept.count(node.value) != 0) {
      nodes.push_back(node);
    }
  }
  return nodes;
}

}  // namespace mz
