/*
 * Builds HTML page texts as CR LF lines and writes them whole into the working folder. Picture and
 * flash pages take counted names from a PageCounter. The template merge finds a marker in the
 * template, or in its main frame, and replaces it with either the entry page's body or paragraphs
 * built from plain text. The entry name goes in for the title placeholder first. Texts move
 * between GBK and UTF-8 to match the encoding the template declares. A framed template also gets a
 * rewritten frameset copy naming the merged page.
 */
#include "documents/generated_pages.h"

#include <system_error>

#include "base/ascii.h"
#include "base/atomic_file.h"
#include "base/gbk.h"
#include "documents/page_charset.h"

namespace mz {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kGbkContentType =
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">";

// Every line, the last included, gets its own CR LF, so pages built from several Lines calls stay
// uniformly terminated.
std::string Lines(std::initializer_list<std::string_view> lines) {
  std::string page;
  for (std::string_view line : lines) {
    page += line;
    page += kLineEnd;
  }
  return page;
}

// A GBK text in the encoding of a page.
std::string InEncoding(std::string_view gbk_text, PageEncoding encoding) {
  return encoding == PageEncoding::kUtf8 ? gbk::ToUtf8Lossy(gbk_text) : std::string(gbk_text);
}

// A UTF-8 literal in the encoding of a page.
std::string LiteralIn(std::string_view utf8, PageEncoding encoding) {
  return encoding == PageEncoding::kUtf8 ? std::string(utf8) : gbk::FromUtf8Lossy(utf8);
}

// Page text from one encoding in another.
std::string Converted(std::string_view text, PageEncoding from, PageEncoding to) {
  if (from == to) {
    return std::string(text);
  }
  return to == PageEncoding::kUtf8 ? gbk::ToUtf8Lossy(text) : gbk::FromUtf8Lossy(text);
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  if (from.empty()) {
    return;
  }
  // The search resumes after the inserted text, so a replacement that contains `from` is never
  // replaced again: "a" to "aa" in "a" gives "aa".
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// Only spaces, tabs, CR and LF count as blank; empty text is blank.
bool IsBlank(std::string_view text) {
  for (char c : text) {
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
      return false;
    }
  }
  return true;
}

// The body of a page: the text after the first ">" that follows "<body" up to
// "</body", ignoring case; empty for a page without a body tag.
std::string BodyOf(std::string_view page) {
  // Offsets found in the lowered copy cut the original page, which relies on lowering keeping
  // every byte in place.
  const std::string lowered = AsciiLower(page);
  const size_t tag = lowered.find("<body");
  if (tag == std::string::npos) {
    return {};
  }
  const size_t start = lowered.find('>', tag);
  if (start == std::string::npos) {
    return {};
  }
  // Without a closing body tag the body runs to the end of the page.
  size_t end = lowered.find("</body", start);
  if (end == std::string::npos) {
    end = page.size();
  }
  // For "<body bgcolor=x>hi</body>", start is the '>' and the result is "hi".
  return std::string(page.substr(start + 1, end - start - 1));
}

// The paragraph opener for text placed at `marker`: the last "<p" tag before it when
// that lies after the last "<td", else "<p>".
std::string ParagraphOpener(std::string_view template_text, size_t marker) {
  const std::string before = AsciiLower(template_text.substr(0, marker));
  const size_t p = before.rfind("<p");
  const size_t td = before.rfind("<td");
  // A "<td" after the last "<p" means the marker sits in a cell beyond any paragraph, so a plain
  // "<p>" is used: "<p align=c><td>M" gives "<p>".
  if (p == std::string::npos || (td != std::string::npos && p < td)) {
    return "<p>";
  }
  // The tag's attributes are copied from the original text; a "<p" not closed before the marker
  // falls back to "<p>".
  const size_t close = template_text.find('>', p);
  if (close == std::string_view::npos || close >= marker) {
    return "<p>";
  }
  return std::string(template_text.substr(p, close - p + 1));
}

// Plain text as paragraphs: every line break closes one paragraph and opens the next.
std::string Paragraphs(std::string_view text, std::string_view opener) {
  std::string body(opener);
  for (size_t i = 0; i < text.size(); ++i) {
    // A CR LF pair makes one break: its CR is skipped and the LF splits. A lone CR or LF also
    // splits. So "a\r\nb" with "<p>" gives "<p>a</p><p>b</p>".
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      continue;
    }
    if (text[i] == '\n' || text[i] == '\r') {
      body += "</p>";
      body += opener;
    } else {
      body += text[i];
    }
  }
  body += "</p>";
  return body;
}

// The body template merge of a template text with an entry's page. Returns nullopt when
// the template is blank or has no marker: the page then stays as it is.
std::optional<std::string> MergeBody(std::string merged, std::string_view page,
                                     const TemplateRequest& request) {
  if (IsBlank(merged)) {
    return std::nullopt;
  }
  // The marker and placeholder are UTF-8 literals converted into the template's declared encoding
  // before matching. The ASCII marker is the fallback, and its bytes are the same in both
  // encodings.
  const PageEncoding encoding = DeclaredPageEncoding(merged);
  std::string marker = LiteralIn(kTemplateMarker, encoding);
  size_t at = merged.find(marker);
  if (at == std::string::npos) {
    marker = kTemplateMarkerAscii;
    at = merged.find(marker);
  }
  if (at == std::string::npos) {
    return std::nullopt;
  }
  std::string body;
  // Plain text is escaped while still GBK, then converted and split into paragraphs with the
  // opener found at the marker. A page body is taken unescaped and converted from the page's own
  // declared encoding.
  if (request.plain_text) {
    body = Paragraphs(InEncoding(EscapeHtml(*request.plain_text), encoding),
                      ParagraphOpener(merged, at));
  } else {
    body = Converted(BodyOf(page), DeclaredPageEncoding(page), encoding);
  }
  ReplaceAll(merged, LiteralIn(kTitlePlaceholder, encoding),
             InEncoding(EscapeHtml(request.entry_name), encoding));
  // The title may have moved the marker; the body goes in last so that text inside it
  // is never taken for a placeholder.
  at = merged.find(marker);
  if (at != std::string::npos) {
    merged.replace(at, marker.size(), body);
  }
  return merged;
}

}  // namespace

// Only "utf-8" or "utf8", in any letter case, selects UTF-8; any other charset or an empty one
// gives GBK.
PageEncoding DeclaredPageEncoding(std::string_view page) {
  const std::string charset = AsciiLower(DeclaredCharset(page));
  return charset == "utf-8" || charset == "utf8" ? PageEncoding::kUtf8 : PageEncoding::kGbk;
}

std::string EscapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string PagePath(const fs::path& path) {
  // The path's UTF-8 string goes through the lossy GBK conversion to match the gb2312 every page
  // declares, then is escaped for the attribute.
  return EscapeHtml(gbk::FromUtf8Lossy(path.string()));
}

std::string PageHeadPrefix() {
  return Lines({"<html>", "<head>", kGbkContentType,
                "<meta name=\"GENERATOR\" content=\"mzbook 8.9.6\">",
                "<meta name=\"ProgId\" content=\"mzbook.Page\">"});
}

std::string PicturePage(const fs::path& picture) {
  static constexpr std::string_view kScript =
      "<script>function resizepic(thispic){if(thispic.width>570) thispic.width=570;}"
      "function bbimg(o){  var zoom=parseInt(o.style.zoom, 10)||100;"
      "  zoom+=event.wheelDelta/12;  if (zoom>0) o.style.zoom=zoom+'%';  return false;}"
      "function CheckComment(){ \tfcm.submit(); \tfcm.s.disabled=true; } </script>";
  const std::string image =
      "<p align=\"center\"><img border=\"0\" onmousewheel=\"return bbimg(this)\" "
      "onload=resizepic(this)  src=\"" +
      PagePath(picture) + "\"></p>";
  // Unlike the other builders, this page starts at "<head>" without the "<html>" line of the page
  // head prefix.
  return Lines({"<head>", kGbkContentType, "<meta name=\"GENERATOR\" content=\"mzbook 8.9.6\">",
                "<meta name=\"ProgId\" content=\"mzbook.Page\">", "<title>mzwspicture</title>",
                "</head>", "<body topmargin=\"0\" leftmargin=\"0\">", kScript,
                "<table border=\"0\" width=\"100%\" height=\"100%\">", "<tr>", "<td>", image,
                "</td>", "</tr>", "</table>", "</body>", "</html>"});
}

std::string BlankPage(const BlankPageParts& parts) {
  std::string page = PageHeadPrefix();
  // Only the title is escaped here; the body and trailer go in unchanged as HTML.
  const std::string title = parts.title.empty() ? std::string(kDefaultPageTitle) : parts.title;
  page += Lines({"<title>" + EscapeHtml(title) + "</title>", "</head>", "<body>"});
  if (parts.picture) {
    // The picture is stretched to the full width and height of the page.
    page += Lines({"<p align=\"center\"><img border=\"0\" src=\"" + PagePath(*parts.picture) +
                   "\" width=\"100%\" height=\"100%\"></p>"});
  }
  if (!parts.body.empty()) {
    page += Lines({parts.body});
  }
  page += Lines({"</body>", "</html>"});
  if (!parts.trailer.empty()) {
    page += Lines({parts.trailer});
  }
  return page;
}

std::string FlashPage(const fs::path& movie) {
  BlankPageParts parts;
  parts.body =
      "<embed style=\"left: 0;width: 100%;position: absolute; top: 0;height: 100%\" src=\"" +
      PagePath(movie) +
      "\" type=\"application/x-shockwave-flash\" quality=\"high\" wmode=\"transparent\">";
  return BlankPage(parts);
}

std::string FlashPlayerPage(const fs::path& movie) {
  // The path is escaped once and used in both the param and the embed. The script checks the
  // movie's frame once a second and then navigates to kNextEntryPage.
  const std::string src = PagePath(movie);
  // The plug-in's download location names no host: a player is either installed or
  // the page shows nothing.
  return Lines({
      "<html>",
      "<head>",
      kGbkContentType,
      "<title>mzbook</title>",
      "</head>",
      "<body topmargin=\"0\" leftmargin=\"0\">",
      "<object classid=\"clsid:d27cdb6e-ae6d-11cf-96b8-444553540000\" "
      "codebase=\"#version=7,0,0,0\" width=\"100%\" height=\"100%\" id=\"movie\" "
      "align=\"middle\">",
      "<param name=\"allowScriptAccess\" value=\"sameDomain\">",
      "<param name=\"movie\" value=\"" + src + "\">",
      "<param name=\"menu\" value=\"false\">",
      "<param name=\"quality\" value=\"high\">",
      "<param name=\"bgcolor\" value=\"#ffcc33\">",
      "<embed src=\"" + src +
          "\" menu=\"false\" quality=\"high\" bgcolor=\"#ffcc33\" width=\"100%\" "
          "height=\"100%\" name=\"demo\" align=\"middle\" allowScriptAccess=\"sameDomain\" "
          "type=\"application/x-shockwave-flash\">",
      "</object>",
      "<script>",
      "var currentnum=1;",
      "var rnum=1;",
      "function checkmovie(){",
      "  var m=document.getElementById(\"movie\");",
      "  var frame=m.CurrentFrame();",
      "  if(frame==m.TotalFrames()-1||rnum>=3){window.location=\"" + std::string(kNextEntryPage) +
          "\";return;}",
      "  if(frame==currentnum){rnum++;}else{rnum=1;}",
      "  currentnum=frame;",
      "}",
      "setInterval(checkmovie,1000);",
      "</script>",
      "</body>",
      "</html>",
  });
}

std::string DjvuPage(std::string_view file_name) {
  // The file name is only escaped, not converted, so it must already be GBK to match the declared
  // charset.
  return Lines({
      "<HTML lang=en xml:lang=\"en\" xmlns=\"http://www.w3.org/1999/xhtml\">",
      "<HEAD>",
      "<TITLE></TITLE>",
      "<META http-equiv=content-type content=\"text/html; charset=GB2312\">",
      "<BODY topmargin=\"0\" leftmargin=\"0\" onselectstart=\"return false;\" "
      "oncontextmenu=\"return false;\" scroll=\"no\">",
      "<DIV id=ipbwrapper>",
      "<OBJECT CLASSID=\"CLSID:0E8D0700-75DF-11D3-8B4A-0008C7450C4A\" WIDTH=\"100%\" "
      "HEIGHT=\"100%\">",
      "<PARAM NAME=\"SRC\" VALUE=\"" + EscapeHtml(file_name) + "\">",
      "<PARAM NAME=\"toolbar\" VALUE=\"true,bottom-rotate\">",
      "<PARAM NAME=\"menu\" VALUE=\"no\"></OBJECT></DIV></BODY></HTML>",
  });
}

fs::path PageCounter::Next(const fs::path& folder) {
  // The counter is incremented before use, so the first name is "findhtmtmp1.htm". Names are
  // distinct only among pages drawn from the same counter.
  ++n_;
  return folder / ("findhtmtmp" + std::to_string(n_) + ".htm");
}

namespace {

Result<fs::path> WriteCountedPage(const fs::path& folder, PageCounter& counter,
                                  std::string_view page) {
  // The counter has already advanced when a write fails, so the next page takes the next number.
  const fs::path target = counter.Next(folder);
  if (Status written = WriteFileAtomically(target, page); !written.ok()) {
    return written;
  }
  return target;
}

}  // namespace

Result<fs::path> WritePicturePage(const fs::path& folder, PageCounter& counter,
                                  const fs::path& picture) {
  return WriteCountedPage(folder, counter, PicturePage(picture));
}

Result<fs::path> WriteFlashPage(const fs::path& folder, PageCounter& counter,
                                const fs::path& movie) {
  return WriteCountedPage(folder, counter, FlashPage(movie));
}

Result<fs::path> WriteFlashPlayerPage(const fs::path& movie) {
  // The extension is appended, not replaced: "a.swf" gives "a.swf.htm".
  fs::path target = movie;
  target += ".htm";
  if (Status written = WriteFileAtomically(target, FlashPlayerPage(movie)); !written.ok()) {
    return written;
  }
  return target;
}

Status WriteBlankPage(const BlankPageParts& parts, const fs::path& target) {
  return WriteFileAtomically(target, BlankPage(parts));
}

Status WriteDjvuPage(std::string_view file_name, const fs::path& target) {
  return WriteFileAtomically(target, DjvuPage(file_name));
}

std::optional<std::string> MergedWithTemplate(std::string template_text, std::string_view page,
                                              std::string_view entry_name) {
  // The request carries no plain text, so the body always comes from the page's own body.
  TemplateRequest request;
  request.entry_name = std::string(entry_name);
  return MergeBody(std::move(template_text), page, request);
}

Result<fs::path> ApplyPageTemplate(const TemplateRequest& request) {
  const fs::path template_file = request.working_folder / kTemplateFileName;
  Result<std::optional<std::string>> template_text = ReadFileIfExists(template_file);
  if (!template_text.ok()) {
    return template_text.status();
  }
  // A missing template file is not an error: the page is shown unchanged.
  if (!*template_text) {
    return request.page;
  }
  Result<std::string> page = ReadFile(request.page);
  if (!page.ok()) {
    return page.status();
  }
  // A main frame named "error" is treated like an empty one, as a body template.
  const bool framed = !request.main_frame.empty() && request.main_frame != "error";
  std::string merge_into = **template_text;
  fs::path merged_path = request.page;
  if (framed) {
    const fs::path frame_file = request.working_folder / fs::path(request.main_frame);
    Result<std::optional<std::string>> frame_text = ReadFileIfExists(frame_file);
    if (!frame_text.ok()) {
      return frame_text.status();
    }
    // A template whose main frame file is missing leaves the page as it is.
    if (!*frame_text) {
      return request.page;
    }
    merge_into = std::move(**frame_text);
    // Frame "sub/main.htm" and page "w/x.htm" put the merged text at working_folder/sub/x.htm.
    merged_path = frame_file.parent_path() / request.page.filename();
  }
  std::optional<std::string> merged = MergeBody(std::move(merge_into), *page, request);
  if (!merged) {
    return request.page;
  }
  fs::path shown = merged_path;
  if (framed) {
    // The frameset names the page instead of its main frame's own file.
    std::string frameset = **template_text;
    const std::string frame_name =
        gbk::FromUtf8Lossy(fs::path(request.main_frame).filename().string());
    ReplaceAll(frameset, frame_name, gbk::FromUtf8Lossy(request.page.filename().string()));
    shown = request.working_folder / kFramedTemplateFileName;
    // The frameset is written before the merged page; a failure here leaves the page file
    // untouched.
    if (Status written = WriteFileAtomically(shown, frameset); !written.ok()) {
      return written;
    }
  }
  std::error_code ignored;
  // The page is deleted only when the merged text goes to another path; otherwise the atomic write
  // below replaces it in place.
  if (merged_path != request.page) {
    fs::remove(request.page, ignored);
  }
  if (Status written = WriteFileAtomically(merged_path, *merged); !written.ok()) {
    return written;
  }
  // For a framed template this is the frameset copy; otherwise it is the rewritten page.
  return shown;
}

}  // namespace mz
