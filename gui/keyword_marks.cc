/*
 * Builds the source of a page script that marks search terms by filling the terms and the two
 * colours into a template. The script first unwraps the spans of any earlier run and merges the
 * split text. Then, term by term, it walks the body's text nodes, splits a node around each match,
 * wraps the match in a coloured span and goes on in the text after it. Text already inside a mark
 * is not searched again, so a later term never marks inside an earlier term's span.
 */
#include "keyword_marks.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace mz::gui {
namespace {

// Wraps each occurrence in a <span data-mz-keyword> carrying the colours. A text
// whose upper-case form changes length is compared as it is.
constexpr char kScript[] = R"js(
(function (terms, background, colour) {
  var old = document.querySelectorAll('span[data-mz-keyword]');
  for (var i = 0; i < old.length; ++i) {
    var parent = old[i].parentNode;
    while (old[i].firstChild) parent.insertBefore(old[i].firstChild, old[i]);
    parent.removeChild(old[i]);
    parent.normalize();
  }
  if (!document.body) return 0;
  var skipped = {SCRIPT: 1, STYLE: 1, NOSCRIPT: 1, TEXTAREA: 1};
  var count = 0;
  var first = null;
  terms.forEach(function (term) {
    if (!term) return;
    var wanted = term.toUpperCase();
    var walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT, {
      acceptNode: function (node) {
        var parent = node.parentNode;
        if (!parent || skipped[parent.nodeName] ||
            (parent.hasAttribute && parent.hasAttribute('data-mz-keyword')))
          return NodeFilter.FILTER_REJECT;
        return NodeFilter.FILTER_ACCEPT;
      }
    });
    var nodes = [];
    while (walker.nextNode()) nodes.push(walker.currentNode);
    nodes.forEach(function (node) {
      while (node) {
        var text = node.nodeValue;
        var upper = text.toUpperCase();
        var at = upper.length === text.length ? upper.indexOf(wanted) : text.indexOf(term);
        if (at < 0) return;
        var match = node.splitText(at);
        var rest = match.splitText(term.length);
        var span = document.createElement('span');
        span.setAttribute('data-mz-keyword', '');
        span.style.backgroundColor = background;
        span.style.color = colour;
        match.parentNode.replaceChild(span, match);
        span.appendChild(match);
        if (!first) first = span;
        ++count;
        node = rest;
      }
    });
  });
  if (first) first.scrollIntoView({block: 'center'});
  return count;
})(%1, '%2', '%3')
)js";

}  // namespace

QString KeywordMarkingScript(const QStringList& terms, const QColor& background,
                             const QColor& text) {
  // JSON text is also a valid script array literal, so quotes, backslashes and non-ASCII letters
  // in the terms arrive unchanged.
  const QByteArray list =
      QJsonDocument(QJsonArray::fromStringList(terms)).toJson(QJsonDocument::Compact);
  // The three-argument arg fills %1 to %3 in one pass, so a term that itself contains "%2" is not
  // replaced a second time; QColor::name gives "#rrggbb", which needs no escaping inside the
  // single quotes.
  return QString::fromLatin1(kScript).arg(QString::fromUtf8(list), background.name(), text.name());
}

}  // namespace mz::gui
