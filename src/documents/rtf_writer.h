// Writing the rich-text model as RTF.
//
// The output is plain RTF 1 that word processors, office suites and converters open:
// the document code page is GBK (\ansi\ansicpg936), every font is declared with
// \fcharset134. A character beyond ASCII is written as \uN followed by two fallback
// bytes (\uc2): its GBK bytes as \'hh when GBK holds it, else "??". Readers without
// \uN read the GBK bytes; the others (converters among them, which mishandle a
// double-byte \'hh pair at the end of a group) read the character itself. The colour table holds
// exactly the colours the runs use, so colours come back unchanged (link colours depend on it).
// Pictures are written as \pngblip or \jpegblip with their bytes in hexadecimal,
// metafiles as \wmetafile8 / \emfblip. Hyperlinks become HYPERLINK fields; a '"' in a
// link target is written as "%22", as a field cannot quote it.
//
// ReadRtf(WriteRtf(x)) == x for every model made by the reader (runs merged, no empty
// runs), and for any other model except that empty runs are dropped and neighbouring
// runs of equal format and link are merged.
#pragma once

#include <string>

#include "documents/rich_text.h"

namespace mz::rich {

std::string WriteRtf(const RichText& text);

}  // namespace mz::rich
