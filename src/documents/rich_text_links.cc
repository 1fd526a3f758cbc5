/*
 * Finds the hyperlinks of a rich-text model by text colour. A run whose colour equals an entry of
 * kReservedLinkColours is link text of the type at that entry's index. RichTextLinksOf walks each
 * paragraph's runs and joins neighbouring runs of one type and one target into a link. When no
 * target was recorded, the joined text becomes the target.
 */
#include "documents/rich_text_links.h"

#include "documents/rich_text_rules.h"

namespace mz {
namespace {

std::optional<RichLinkType> TypeOfRun(const rich::Run& run) {
  // Pictures and runs with the automatic colour are never link text.
  if (run.picture || !run.format.colour) {
    return std::nullopt;
  }
  return RichLinkTypeOfColour(*run.format.colour);
}

}  // namespace

std::optional<RichLinkType> RichLinkTypeOfColour(const rich::Colour& colour) {
  // The table's order must match RichLinkType: index 0 gives kEntry and index 3 gives kAnnotation,
  // through the cast below.
  for (size_t i = 0; i < kReservedLinkColours.size(); ++i) {
    if (kReservedLinkColours[i] == colour) {
      return static_cast<RichLinkType>(i);
    }
  }
  return std::nullopt;
}

rich::Colour ColourOfRichLinkType(RichLinkType type) {
  return kReservedLinkColours[static_cast<size_t>(type)];
}

std::vector<RichTextLink> RichTextLinksOf(const rich::RichText& text) {
  std::vector<RichTextLink> links;
  for (const rich::Paragraph& paragraph : text.paragraphs) {
    const std::vector<rich::Run>& runs = paragraph.runs;
    for (size_t i = 0; i < runs.size();) {
      const std::optional<RichLinkType> type = TypeOfRun(runs[i]);
      if (!type) {
        ++i;
        continue;
      }
      RichTextLink link{*type, {}, runs[i].link};
      // The inner loop stops at the paragraph's last run, so a link never spans two paragraphs.
      for (; i < runs.size() && TypeOfRun(runs[i]) == type && runs[i].link == link.target; ++i) {
        link.text += runs[i].text;
      }
      if (link.target.empty()) {
        link.target = link.text;
      }
      links.push_back(std::move(link));
    }
  }
  return links;
}

}  // namespace mz
