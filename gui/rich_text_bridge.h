// The rich-text model shown in Qt's text document, and read back from it after editing.
//
// Paragraphs become blocks, runs become character formats, links become anchors and
// pictures become images, so that a QTextEdit shows and edits the model. What the text
// document cannot hold by itself is kept beside it, so that
// ReadDocument(FillDocument(x)) == x for every model the RTF reader makes (any other
// model comes back with empty runs dropped and equal neighbouring runs merged):
//
// - Distances: document units are pixels at 96 dpi, so one pixel is 15 twips
//   (indents, paragraph spacing, exact and minimum line heights, shown picture sizes).
//   Font sizes are points: half_points / 2, halves kept.
// - The font of runs without their own font is the document's default font; the
//   model's default font name is kept on the document, also when no run uses it.
// - The baseline offset of a run and the raw line spacing of a paragraph are kept in
//   user properties of their formats (QTextFormat::UserProperty + 0x100 onwards) beside
//   the nearest display Qt has; a line spacing changed in the editor is read as shown.
// - A picture is an image resource named "mzpicture:N"; its original bytes, kind and
//   own size are kept as a second resource, so an image copied within the document
//   still leads back to them. Metafiles and pictures that cannot be decoded show a grey
//   placeholder.
// - Characters the text document takes for its own structure (CR, LF, U+2029, U+FFFC,
//   U+FDD0, U+FDD1) are shown by a stand-in character that carries the original in its
//   format.
// - U+2028 (line break) and '\f' (page break) are characters of the document's text.
// - A document that is one empty block has no paragraphs, unless it was filled from a
//   model of one empty paragraph.
#pragma once

#include <QColor>
#include <QTextDocument>

#include "documents/rich_text.h"

namespace mz::gui {

// Replaces the content of `document` with `text` and leaves it unmodified, with no
// undo steps. An empty default font name leaves the document's default font as it is.
void FillDocument(const rich::RichText& text, QTextDocument* document);

// The model of what `document` holds now. The result keeps the reader's invariants:
// runs hold non-empty text or one picture, neighbouring text runs of equal format and
// link are merged. Text without its own font size has the document's default size;
// pictures the editor added without original bytes come back as PNG.
rich::RichText ReadDocument(const QTextDocument& document);

QColor ToQColor(const rich::Colour& colour);
rich::Colour ToColour(const QColor& colour);

}  // namespace mz::gui
