/*
 * Checks how pages become XHTML for an EPUB book and how the book's contents files are built. Each
 * page goes through PageAsXhtml with a caller-supplied pair of resolvers and comes back as
 * separate head and body text. The tests pin four behaviours: structure is kept, old
 * presentational markup turns into style, scripts and controls are dropped, and pictures,
 * stylesheets and links survive only as the resolvers allow. libxml2's strict parser then confirms
 * that even badly broken pages yield well-formed documents. The last test checks that the
 * navigation document and the NCX nest entries by depth.
 */
#include "publish/epub_xhtml.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>

#include <string>
#include <vector>

#include "base/gbk.h"
#include "publish/epub_package.h"

namespace mz {
namespace {

// Pictures and stylesheets named "ok*" are in the book (as "r/" + name); links to
// "http://ml-..." are in-book links to "e/1.xhtml"; web links stay.
XhtmlReferences TestReferences() {
  // When a resolver returns nullopt, a picture is left out, url() becomes none, and a link loses
  // its href.
  XhtmlReferences references;
  references.resource = [](std::string_view name) -> std::optional<std::string> {
    if (name.starts_with("ok")) {
      return "r/" + std::string(name);
    }
    return std::nullopt;
  };
  references.link = [](std::string_view href) -> std::optional<std::string> {
    if (href.starts_with("http://ml-")) {
      return std::string("1.xhtml");
    }
    if (href.starts_with("https://")) {
      return std::string(href);
    }
    return std::nullopt;
  };
  return references;
}

// "UTF-8" is passed as the charset so that the UTF-8 literals in the tables are read as they are
// written.
std::string BodyOf(std::string_view page) {
  return PageAsXhtml(page, "UTF-8", TestReferences()).body;
}

// Whether `document` is well-formed XML (libxml2's XML parser, strict).
bool WellFormed(const std::string& document) {
  // XML_PARSE_NONET keeps libxml2 off the network, and the two quiet flags stop parse failures
  // from printing. A successful parse is the only test.
  xmlDoc* parsed =
      xmlReadMemory(document.data(), static_cast<int>(document.size()), nullptr, "UTF-8",
                    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  const bool ok = parsed != nullptr;
  xmlFreeDoc(parsed);
  return ok;
}

// Font size 5 becomes x-large. The table border is dropped, and a bare cell width 20 becomes 20px.
// Attributes come out in a fixed order, so colspan precedes style. Unknown elements are unwrapped
// and keep their text, and a double quote in text becomes &quot;.
TEST(PageAsXhtml, KeepsStructureAndTurnsOldPresentationIntoStyle) {
  const struct {
    std::string page;
    std::string body;
  } cases[] = {
      {"<p>甲<b>乙</b><i>丙</i><u>丁</u></p>", "<p>甲<b>乙</b><i>丙</i><u>丁</u></p>"},
      {"<p align=center>中</p>", "<p style=\"text-align:center;\">中</p>"},
      {"<center>中</center>", "<div style=\"text-align:center;\">中</div>"},
      {"<font color=\"#ff0000\" size=5 face='宋体'>红</font>",
       "<span style=\"color:#ff0000;font-size:x-large;font-family:宋体;\">红</span>"},
      {"<strike>删</strike><tt>码</tt>", "<s>删</s><code>码</code>"},
      {"a<br>b<hr>", "a<br/>b<hr/>"},
      {"<table border=1 width=50%><tr><td width=20 bgcolor=red colspan=2>格</td></tr></table>",
       "<table style=\"width:50%;\"><tr><td colspan=\"2\" style=\"background-color:red;width:20px;"
       "\">格</td></tr></table>"},
      {"<custom>办公</custom><blink>闪</blink>", "办公闪"},
      {"1 &lt; 2 &amp; 3 &gt; 2 \"q\"", "1 &lt; 2 &amp; 3 &gt; 2 &quot;q&quot;"},
  };
  for (const auto& one : cases) {
    EXPECT_EQ(BodyOf("<html><body>" + one.page + "</body></html>"), one.body) << one.page;
  }
}

// Script, noscript, button, select, iframe and object are removed with their contents. Form and
// input disappear but the form's text stays. The onclick handler goes, while the inline style is
// kept and given a closing semicolon.
TEST(PageAsXhtml, DropsScriptsFormControlsFramesAndObjects) {
  const std::string body = BodyOf(
      "<body>留<script>alert('x')</script><form action=x><input name=a>表单<button>按</button>"
      "<select><option>选</option></select></form><iframe src=x>框</iframe><object data=x>"
      "<embed src=y></object><p onclick=\"evil()\" style=\"color:red\">段</p>"
      "<noscript>无</noscript></body>");
  EXPECT_EQ(body, "留表单<p style=\"color:red;\">段</p>");
}

// An empty alt is added. The plain width is kept while the percentage height is dropped. A
// javascript: href is removed and leaves a bare <a>.
TEST(PageAsXhtml, DecidesReferencesThroughTheCaller) {
  const struct {
    std::string page;
    std::string body;
  } cases[] = {
      {"<img src=\"ok.png\" width=10 height=\"20%\">",
       "<img src=\"r/ok.png\" alt=\"\" width=\"10\"/>"},
      // A picture the book does not have is left out.
      {"<img src=\"http://outside/x.png\" alt=\"外图\">", ""},
      {"<a href=\"http://ml-图集\">内</a>", "<a href=\"1.xhtml\">内</a>"},
      {"<a href=\"https://example.org/\">外</a>", "<a href=\"https://example.org/\">外</a>"},
      {"<a href=\"javascript:evil()\">坏</a>", "<a>坏</a>"},
      // An anchor name becomes an id; a link to it stays, one to a missing id does not.
      {"<a name=\"n1\">锚</a><a href=\"#n1\">到</a><a href=\"#none\">无</a>",
       "<a id=\"n1\">锚</a><a href=\"#n1\">到</a><a>无</a>"},
      // Ids are written once.
      {"<p id=\"d\">1</p><p id=\"d\">2</p>", "<p id=\"d\">1</p><p>2</p>"},
      {"<p style=\"background:url(ok.gif) no-repeat\">背</p>",
       "<p style=\"background:url(&quot;r/ok.gif&quot;) no-repeat;\">背</p>"},
      {"<p style=\"background:url(gone.gif)\">背</p>", "<p style=\"background:none;\">背</p>"},
  };
  for (const auto& one : cases) {
    EXPECT_EQ(BodyOf("<html><body>" + one.page + "</body></html>"), one.body) << one.page;
  }
}

// Only stylesheets the resolver knows are linked, with a type added. Inside a style block, url()
// values are resolved and quoted, and '>' is escaped as &gt;.
TEST(PageAsXhtml, KeepsTheHeadsStylesAndStylesheets) {
  const XhtmlContent content = PageAsXhtml(
      "<html><head><link rel=stylesheet href=\"ok.css\"><link rel=stylesheet href=\"no.css\">"
      "<style>p { background: url('ok.png') } a > b { color: red }</style></head><body>x</body>"
      "</html>",
      "UTF-8", TestReferences());
  EXPECT_EQ(content.head,
            "<link rel=\"stylesheet\" type=\"text/css\" href=\"r/ok.css\"/>\n"
            "<style type=\"text/css\">\np { background: url(&quot;r/ok.png&quot;) } a &gt; b { color: red "
            "}\n</style>\n");
}

// An empty charset falls back to GBK, the same as a declared gb2312.
TEST(PageAsXhtml, ReadsGbkPagesAsTheyDeclareOrByDefault) {
  const std::string text = gbk::FromUtf8Lossy("中文网页");
  for (const std::string& page :
       {"<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">"
        "</head><body>" +
            text + "</body></html>",
        "<html><body>" + text + "</body></html>"}) {
    EXPECT_EQ(PageAsXhtml(page, "", TestReferences()).body, "中文网页");
  }
}

// The title holds <&> so that escaping in the document wrapper is checked as well.
TEST(PageAsXhtml, WritesWellFormedDocumentsFromBrokenPages) {
  const std::vector<std::string> pages = {
      "<p>unclosed <b>bold <i>both</p> after",
      "<table>text in table<tr>row text<td>cell</table>",
      "<ul>loose<li>one<li>two</ul>",
      "<a href=\"https://a/\">outer <a href=\"https://b/\">inner</a></a>",
      std::string("control\x01\x08 chars\x0b\x0c and \xEF\xBF\xBE non-characters"),
      "<div <p>>>><<</div>",
      "<img src=ok.png alt='\"<>&'>",
      "<p title=\"&quot;x&quot;\" lang=en dir=sideways class=\"a b\">attrs</p>",
      "<![CDATA[ x ]]><!-- comment --><?pi x?>",
  };
  XhtmlDocumentParts parts;
  parts.title = "标题 <&>";
  parts.stylesheet = "../book.css";
  for (const std::string& page : pages) {
    const XhtmlContent content = PageAsXhtml(page, "UTF-8", TestReferences());
    const std::string document = XhtmlDocument(parts, content.head, content.body);
    EXPECT_TRUE(WellFormed(document)) << page << "\n" << document;
  }
  // Text placed directly in a table, outside any cell, is dropped.
  EXPECT_EQ(BodyOf("<table>text in table<tr><td>cell</td></tr></table>"),
            "<table><tr><td>cell</td></tr></table>");
}

// The depths run 0, 1, 2, 0, so each deeper line opens a new list, and 丁 closes two levels before
// it appears. In the NCX the same step closes three navPoints after e/2.xhtml and numbers the next
// point n4. The dtb:depth value is 3, one more than the deepest level here.
TEST(EpubPackage, NavigationAndNcxNestByDepthAndCloseEveryLevel) {
  const std::vector<ContentsLine> lines = {{0, "甲", "e/0.xhtml"},
                                           {1, "乙", "e/1.xhtml"},
                                           {2, "丙 <&>", "e/2.xhtml"},
                                           {0, "丁", "e/3.xhtml"}};
  const std::string nav = NavigationDocument("书", lines);
  EXPECT_TRUE(WellFormed(nav)) << nav;
  EXPECT_NE(nav.find("<ol>\n<li><a href=\"e/0.xhtml\">甲</a>\n<ol>\n<li><a href=\"e/1.xhtml\">乙"
                     "</a>\n<ol>\n<li><a href=\"e/2.xhtml\">丙 &lt;&amp;&gt;</a></li>\n</ol>\n"
                     "</li>\n</ol>\n</li>\n<li><a href=\"e/3.xhtml\">丁</a></li>\n</ol>"),
            std::string::npos)
      << nav;
  EpubMetadata metadata;
  metadata.title = "书";
  metadata.identifier = "urn:x";
  const std::string ncx = NcxDocument(metadata, lines);
  EXPECT_TRUE(WellFormed(ncx)) << ncx;
  EXPECT_NE(ncx.find("<content src=\"e/2.xhtml\"/>\n</navPoint>\n</navPoint>\n</navPoint>\n"
                     "<navPoint id=\"n4\" playOrder=\"4\">"),
            std::string::npos)
      << ncx;
  EXPECT_NE(ncx.find("<meta name=\"dtb:depth\" content=\"3\"/>"), std::string::npos);
}

}  // namespace
}  // namespace mz
