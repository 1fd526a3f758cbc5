// Marking the keywords of a search in a shown web page: every occurrence of every term
// gets the marking colours, and the number of marks is the script's result. Marks of
// an earlier run are taken out first, so marking twice never nests them.
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

namespace mz::gui {

// A script for the page's own document: compares letters without regard to case,
// skips script and style text, and scrolls the first mark to the middle of the view.
// Its value is the number of marks made (0 for an empty list or a page without body).
QString KeywordMarkingScript(const QStringList& terms, const QColor& background,
                             const QColor& text);

}  // namespace mz::gui
