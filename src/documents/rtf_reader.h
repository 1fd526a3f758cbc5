// Reading RTF into the rich-text model.
//
// The reader is tolerant: it reads what real-world RTF writers produce and whatever
// damage it meets it turns into the best model it can, never an error. Unknown
// control words are ignored, unknown ignorable destinations ({\*\...}) are skipped,
// unbalanced braces are forgiven. Text bytes (\'hh escapes included, also a
// double-byte character split over two escapes) are decoded by the charset of the
// current font (\fcharset), or by the document's code page (\ansicpgN) for fonts
// without one; \fcharset134 and \ansicpg936 are GBK. \uN takes the place of the \ucN
// fallback characters that follow it.
//
// Bounded work and memory on hostile input: every input byte is looked at a fixed
// number of times, groups nest at most kMaxRtfGroupDepth deep (deeper braces are
// counted but keep the formatting of the deepest kept group, so no text is lost), and
// \binN never reaches past the end of the input. Pictures (\pngblip, \jpegblip) are
// kept as they are, device-independent bitmaps (\dibitmap) are converted to PNG, and
// metafiles are kept as placeholders.
#pragma once

#include <cstddef>
#include <string_view>

#include "documents/rich_text.h"

namespace mz::rich {

inline constexpr size_t kMaxRtfGroupDepth = 256;

// The model of an RTF document (any bytes; text that is not RTF at all is read as
// plain text in the document's default code page, GBK).
RichText ReadRtf(std::string_view rtf);

}  // namespace mz::rich
