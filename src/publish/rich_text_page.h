// A rich-text document as the body of a web page, for the help file and the web site.
//
// Paragraphs become <p> with their alignment; runs keep bold, italic, underline,
// strike, colour, size, super- and subscript; line breaks become <br>, tabs a wide
// blank. Every text is escaped, so a document can never add markup of its own. Links
// keep their targets when they are in-book addresses ("http://ml-..." and the other
// forms, rewritten later) or http/https/mailto addresses; any other scheme is dropped
// and the text stays plain. PNG and JPEG pictures become files beside the page
// (`picture_prefix` + "N.png" / ".jpg"); a metafile, which browsers cannot show,
// leaves its alternative text.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "documents/rich_text.h"

namespace mz {

struct RichTextBody {
  std::string html;  // UTF-8
  // The pictures to write: (name relative to the page, the picture file's bytes).
  std::vector<std::pair<std::string, std::string>> pictures;
};

RichTextBody RichTextPageBody(const rich::RichText& text, std::string_view picture_prefix);

}  // namespace mz
