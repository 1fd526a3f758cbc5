/*
 * Parses RTF bytes into the rich-text model in one pass. Read sends braces to OpenGroup and
 * CloseGroup, backslashes to ReadControl and ReadWord, and other bytes to AddByte. Each group
 * holds a GroupState copied from its parent, so formatting set inside a group ends when the group
 * closes. Apply handles control words: it switches the destination (text, font table, colour
 * table, picture, field instruction, skip) or changes state. Text bytes wait in TextBuffers and
 * are decoded per code page when taken. Runs collect in paragraph_ until \par, \row or the end
 * moves it into document_.
 */
#include "documents/rtf_reader.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/utf8.h"
#include "documents/rtf_picture.h"

namespace mz::rich {
namespace {

// Code page of documents that name none: book documents are GBK.
constexpr int kDefaultCodePage = 936;
// Control words are at most 32 letters; parameters at most 10 digits.
constexpr size_t kMaxWordLength = 32;
// Digits past the tenth are still consumed but no longer added, so the value stays far inside
// int64 before it is clamped.
constexpr size_t kMaxDigits = 10;
constexpr int32_t kMaxUnicodeSkip = 16;

// --- Decoding bytes of a code page ---

struct ConverterCloser {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

// The ICU name of a Windows code page.
std::string IcuCodePageName(int code_page) {
  // Code pages 437, 850, 852 and 866 go by their IBM names in ICU, and 10000 maps to ICU's
  // macintosh converter; every other number is tried as windows-N.
  switch (code_page) {
    case 437:
    case 850:
    case 852:
    case 866:
      return "ibm-" + std::to_string(code_page);
    case 10000:
      return "macintosh";
    default:
      return "windows-" + std::to_string(code_page);
  }
}

// One converter per code page, opened on first use. Bytes that are not valid in the
// code page become U+FFFD.
class Decoders {
 public:
  // Converts the bytes to UTF-16 with ICU, then joins surrogate pairs into UTF-8.
  void AppendUtf8(int code_page, std::string_view bytes, std::string* utf8) {
    if (bytes.empty()) {
      return;
    }
    UConverter* converter = Get(code_page);
    // Sized at one unit per input byte plus one. If ICU needs more room, the call reports an error
    // and the failure branch below is taken.
    std::u16string units(bytes.size() + 1, u'\0');
    UErrorCode error = U_ZERO_ERROR;
    const int32_t count = ucnv_toUChars(converter, units.data(), static_cast<int32_t>(units.size()),
                                        bytes.data(), static_cast<int32_t>(bytes.size()), &error);
    // Any failure replaces the whole piece with one U+FFFD, whose UTF-8 bytes are appended here.
    if (U_FAILURE(error)) {
      utf8->append("\xEF\xBF\xBD");
      return;
    }
    units.resize(static_cast<size_t>(count));
    AppendUtf16(units, utf8);
  }

 private:
  static void AppendUtf16(std::u16string_view units, std::string* utf8) {
    for (size_t i = 0; i < units.size(); ++i) {
      char32_t c = units[i];
      // A high surrogate followed by a low one is joined: D83D DE00 gives 0x10000 + (0x3D << 10) +
      // 0x200 = 0x1F600. A half without its partner is passed on as it is.
      if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
          units[i + 1] <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
        ++i;
      }
      mz::AppendUtf8(c, utf8);
    }
  }

  UConverter* Get(int code_page) {
    auto found = converters_.find(code_page);
    if (found != converters_.end()) {
      return found->second.get();
    }
    UErrorCode error = U_ZERO_ERROR;
    ConverterPtr converter(ucnv_open(IcuCodePageName(code_page).c_str(), &error));
    // An unknown code page falls back to windows-1252, and that converter is cached under the
    // requested number, so opening it is tried only once.
    if (U_FAILURE(error) || converter == nullptr) {
      error = U_ZERO_ERROR;
      converter.reset(ucnv_open("windows-1252", &error));
    }
    UConverter* raw = converter.get();
    converters_.emplace(code_page, std::move(converter));
    return raw;
  }

  std::map<int, ConverterPtr> converters_;
};

// Text being collected: decoded UTF-8 followed by bytes of one code page not yet
// decoded. Bytes are decoded together, so a double-byte character split over two
// escapes comes out whole.
class TextBuffer {
 public:
  bool empty() const { return utf8_.empty() && bytes_.empty(); }

  void AddByte(char byte, int code_page, Decoders& decoders) {
    // Pending bytes of another code page are decoded before the new byte is queued, so each
    // pending batch has one code page.
    if (!bytes_.empty() && code_page != code_page_) {
      Decode(decoders);
    }
    code_page_ = code_page;
    bytes_.push_back(byte);
  }
  void AddCodePoint(char32_t c, Decoders& decoders) {
    // Pending bytes are decoded first so that text stays in order.
    Decode(decoders);
    mz::AppendUtf8(c, &utf8_);
  }
  // The text collected so far, leaving the buffer empty.
  std::string Take(Decoders& decoders) {
    Decode(decoders);
    // Cleared after the move because the contents of a moved-from string are unspecified.
    std::string text = std::move(utf8_);
    utf8_.clear();
    return text;
  }

 private:
  void Decode(Decoders& decoders) {
    decoders.AppendUtf8(code_page_, bytes_, &utf8_);
    bytes_.clear();
  }

  std::string utf8_;
  std::string bytes_;
  int code_page_ = kDefaultCodePage;
};

// The code page of a font charset (\fcharsetN); 0 = the document's code page.
int CodePageOfCharset(int charset) {
  // Charset 0 and unknown charsets give 0, so that CurrentCodePage and the font table fall back to
  // the document's code page.
  switch (charset) {
    case 77:
      return 10000;
    case 128:
      return 932;
    case 129:
      return 949;
    case 134:
      return 936;
    case 136:
      return 950;
    case 161:
      return 1253;
    case 162:
      return 1254;
    case 163:
      return 1258;
    case 177:
      return 1255;
    case 178:
      return 1256;
    case 186:
      return 1257;
    case 204:
      return 1251;
    case 222:
      return 874;
    case 238:
      return 1250;
    case 254:
      return 437;
    case 255:
      return 850;
    case 2:  // symbol fonts: their bytes are read as Western text
      return 1252;
    default:
      return 0;
  }
}

// --- Group state ---

enum class Destination : uint8_t {
  // Where the bytes of the current group go. kSkip drops everything until the group that started
  // it closes.
  kText,
  kSkip,
  kFontTable,
  kColourTable,
  kPicture,
  kFieldInstruction,
};

// Character formatting in RTF's own terms: font number and colour table indexes.
struct CharState {
  int32_t font = -1;  // -1 = the default font
  int32_t half_points = kDefaultHalfPoints;
  // Index 0 means automatic because ColourAt returns none for it, even when the table has an entry
  // 0.
  int32_t colour = 0;  // colour table index; 0 = automatic
  int32_t background = 0;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike = false;
  VerticalPosition vertical = VerticalPosition::kNormal;
  int32_t baseline_offset = 0;

  friend bool operator==(const CharState&, const CharState&) = default;
};

// OpenGroup copies the parent's state into each new group, so closing a group restores the
// parent's formatting, destination and link.
struct GroupState {
  Destination destination = Destination::kText;
  CharState chars;
  ParagraphFormat paragraph;
  int32_t unicode_skip = 1;  // \ucN
  std::string link;          // inside a hyperlink field's result
  // \dbch is in force: the associated properties (\af, \afs, \ab, \ai) are those of
  // double-byte text, which is what this reader keeps. After \loch, \hich or \rtlch they
  // belong to other scripts and are ignored.
  bool double_byte = false;
  // The destination that ends with this group (set on the group that opened it).
  bool owns_destination = false;
};

// The meaning of a control word after lookup in WordTable. kUnknown words are ignored.
enum class Word : uint8_t {
  kUnknown,
  // Destinations.
  kFontTable,
  kColourTable,
  kPicture,
  kField,
  kFieldInstruction,
  kFieldResult,
  kSkipDestination,
  kTransparentDestination,
  // Document.
  kCodePage,
  kDefaultFont,
  kMac,
  kPc,
  kPca,
  kUnicodeSkip,
  kUnicode,
  kBinary,
  // Font and colour tables.
  kFont,
  kFontCharset,
  kRed,
  kGreen,
  kBlue,
  // Characters.
  kPlain,
  kFontSize,
  kColour,
  kBackground,
  kBold,
  kItalic,
  kUnderline,
  kUnderlineNone,
  kStrike,
  kSuperscript,
  kSubscript,
  kNoSuperSub,
  kUp,
  kDown,
  kDoubleByte,
  kOtherScript,
  kAssociatedFont,
  kAssociatedSize,
  kAssociatedBold,
  kAssociatedItalic,
  // Paragraphs.
  kParagraphDefault,
  kAlignLeft,
  kAlignRight,
  kAlignCentre,
  kAlignJustify,
  kFirstIndent,
  kLeftIndent,
  kRightIndent,
  kSpaceBefore,
  kSpaceAfter,
  kLineSpacing,
  kLineSpacingMultiple,
  // Breaks and special characters.
  kParagraph,
  kLine,
  kTab,
  kPage,
  kCell,
  kRow,
  kCharacter,  // a control word that stands for one character
  // Pictures.
  kPng,
  kJpeg,
  kDib,
  kWindowsMetafile,
  kEnhancedMetafile,
  kOtherPicture,
  kPictureWidth,
  kPictureHeight,
  kPictureGoalWidth,
  kPictureGoalHeight,
  kPictureScaleX,
  kPictureScaleY,
};

struct WordInfo {
  Word word;
  char32_t character = 0;  // for kCharacter
};

// Built on first use and never freed. Its keys are string_views of string literals, which live for
// the whole program.
const std::unordered_map<std::string_view, WordInfo>& WordTable() {
  static const auto* table = new std::unordered_map<std::string_view, WordInfo>{
      {"fonttbl", {Word::kFontTable}},
      {"colortbl", {Word::kColourTable}},
      {"pict", {Word::kPicture}},
      {"field", {Word::kField}},
      {"fldinst", {Word::kFieldInstruction}},
      {"fldrslt", {Word::kFieldResult}},
      // Destinations whose content is not document text.
      {"stylesheet", {Word::kSkipDestination}},
      {"info", {Word::kSkipDestination}},
      {"header", {Word::kSkipDestination}},
      {"headerl", {Word::kSkipDestination}},
      {"headerr", {Word::kSkipDestination}},
      {"headerf", {Word::kSkipDestination}},
      {"footer", {Word::kSkipDestination}},
      {"footerl", {Word::kSkipDestination}},
      {"footerr", {Word::kSkipDestination}},
      {"footerf", {Word::kSkipDestination}},
      {"footnote", {Word::kSkipDestination}},
      {"annotation", {Word::kSkipDestination}},
      {"listtable", {Word::kSkipDestination}},
      {"listoverridetable", {Word::kSkipDestination}},
      {"revtbl", {Word::kSkipDestination}},
      {"rsidtbl", {Word::kSkipDestination}},
      {"filetbl", {Word::kSkipDestination}},
      {"xmlnstbl", {Word::kSkipDestination}},
      {"pn", {Word::kSkipDestination}},
      {"pntxta", {Word::kSkipDestination}},
      {"pntxtb", {Word::kSkipDestination}},
      {"nonshppict", {Word::kSkipDestination}},
      {"objdata", {Word::kSkipDestination}},
      {"bkmkstart", {Word::kSkipDestination}},
      {"bkmkend", {Word::kSkipDestination}},
      {"template", {Word::kSkipDestination}},
      {"upr", {Word::kSkipDestination}},
      {"txe", {Word::kSkipDestination}},
      {"xe", {Word::kSkipDestination}},
      {"tc", {Word::kSkipDestination}},
      // Ignorable destinations whose content is read as usual.
      {"shppict", {Word::kTransparentDestination}},
      {"shprslt", {Word::kTransparentDestination}},
      {"result", {Word::kTransparentDestination}},
      {"ansicpg", {Word::kCodePage}},
      {"deff", {Word::kDefaultFont}},
      {"mac", {Word::kMac}},
      {"pc", {Word::kPc}},
      {"pca", {Word::kPca}},
      {"uc", {Word::kUnicodeSkip}},
      {"u", {Word::kUnicode}},
      {"bin", {Word::kBinary}},
      {"f", {Word::kFont}},
      {"fcharset", {Word::kFontCharset}},
      {"red", {Word::kRed}},
      {"green", {Word::kGreen}},
      {"blue", {Word::kBlue}},
      {"plain", {Word::kPlain}},
      {"fs", {Word::kFontSize}},
      {"cf", {Word::kColour}},
      {"cb", {Word::kBackground}},
      {"chcbpat", {Word::kBackground}},
      {"highlight", {Word::kBackground}},
      {"b", {Word::kBold}},
      {"i", {Word::kItalic}},
      {"ul", {Word::kUnderline}},
      {"uld", {Word::kUnderline}},
      {"uldb", {Word::kUnderline}},
      {"uldash", {Word::kUnderline}},
      {"uldashd", {Word::kUnderline}},
      {"uldashdd", {Word::kUnderline}},
      {"ulth", {Word::kUnderline}},
      {"ulw", {Word::kUnderline}},
      {"ulwave", {Word::kUnderline}},
      {"ulnone", {Word::kUnderlineNone}},
      {"strike", {Word::kStrike}},
      {"striked", {Word::kStrike}},
      {"super", {Word::kSuperscript}},
      {"sub", {Word::kSubscript}},
      {"nosupersub", {Word::kNoSuperSub}},
      {"up", {Word::kUp}},
      {"dn", {Word::kDown}},
      {"dbch", {Word::kDoubleByte}},
      {"loch", {Word::kOtherScript}},
      {"hich", {Word::kOtherScript}},
      {"rtlch", {Word::kOtherScript}},
      {"af", {Word::kAssociatedFont}},
      {"afs", {Word::kAssociatedSize}},
      {"ab", {Word::kAssociatedBold}},
      {"ai", {Word::kAssociatedItalic}},
      {"pard", {Word::kParagraphDefault}},
      {"ql", {Word::kAlignLeft}},
      {"qr", {Word::kAlignRight}},
      {"qc", {Word::kAlignCentre}},
      {"qj", {Word::kAlignJustify}},
      {"qd", {Word::kAlignJustify}},
      {"fi", {Word::kFirstIndent}},
      {"li", {Word::kLeftIndent}},
      {"lin", {Word::kLeftIndent}},
      {"ri", {Word::kRightIndent}},
      {"rin", {Word::kRightIndent}},
      {"sb", {Word::kSpaceBefore}},
      {"sa", {Word::kSpaceAfter}},
      {"sl", {Word::kLineSpacing}},
      {"slmult", {Word::kLineSpacingMultiple}},
      {"par", {Word::kParagraph}},
      {"sect", {Word::kParagraph}},
      {"line", {Word::kLine}},
      {"tab", {Word::kTab}},
      {"page", {Word::kPage}},
      {"cell", {Word::kCell}},
      {"nestcell", {Word::kCell}},
      {"row", {Word::kRow}},
      {"nestrow", {Word::kRow}},
      {"emdash", {Word::kCharacter, 0x2014}},
      {"endash", {Word::kCharacter, 0x2013}},
      {"emspace", {Word::kCharacter, 0x2003}},
      {"enspace", {Word::kCharacter, 0x2002}},
      {"qmspace", {Word::kCharacter, 0x2005}},
      {"bullet", {Word::kCharacter, 0x2022}},
      {"lquote", {Word::kCharacter, 0x2018}},
      {"rquote", {Word::kCharacter, 0x2019}},
      {"ldblquote", {Word::kCharacter, 0x201C}},
      {"rdblquote", {Word::kCharacter, 0x201D}},
      {"pngblip", {Word::kPng}},
      {"jpegblip", {Word::kJpeg}},
      {"dibitmap", {Word::kDib}},
      {"wmetafile", {Word::kWindowsMetafile}},
      {"emfblip", {Word::kEnhancedMetafile}},
      {"wbitmap", {Word::kOtherPicture}},
      {"macpict", {Word::kOtherPicture}},
      {"pmmetafile", {Word::kOtherPicture}},
      {"picw", {Word::kPictureWidth}},
      {"pich", {Word::kPictureHeight}},
      {"picwgoal", {Word::kPictureGoalWidth}},
      {"pichgoal", {Word::kPictureGoalHeight}},
      {"picscalex", {Word::kPictureScaleX}},
      {"picscaley", {Word::kPictureScaleY}},
  };
  return *table;
}

bool IsLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Gives -1 for a non-hex character, which callers take as the end of an escape's digits or as a
// byte to skip.
int HexValue(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

// Only the text's letters are upper-cased, so the prefix must be given in upper case.
bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) {
    return false;
  }
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    }
    if (c != prefix[i]) {
      return false;
    }
  }
  return true;
}

// The next argument of a field instruction: a quoted text or a run of non-blanks.
std::string_view NextFieldArgument(std::string_view& rest) {
  // Blanks here are spaces and tabs only.
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) {
    rest.remove_prefix(1);
  }
  if (rest.empty()) {
    return {};
  }
  // A quote without a closing quote runs to the end. For example, rest = "a b" c gives a b and
  // leaves " c".
  if (rest.front() == '"') {
    const size_t end = rest.find('"', 1);
    const std::string_view argument =
        rest.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    return argument;
  }
  size_t end = 0;
  while (end < rest.size() && rest[end] != ' ' && rest[end] != '\t') {
    ++end;
  }
  const std::string_view argument = rest.substr(0, end);
  rest.remove_prefix(end);
  return argument;
}

// The target of a HYPERLINK field instruction ("#anchor" for \l "anchor"); empty for
// other fields.
std::string HyperlinkTarget(std::string_view instruction) {
  while (!instruction.empty() && (instruction.front() == ' ' || instruction.front() == '\t')) {
    instruction.remove_prefix(1);
  }
  if (!StartsWithIgnoreCase(instruction, "HYPERLINK")) {
    return {};
  }
  // 9 is the length of HYPERLINK.
  std::string_view rest = instruction.substr(9);
  std::string target;
  std::string anchor;
  // The first plain argument is the target. \l takes the next argument as the anchor, \o and \t
  // consume and drop theirs, and other switches are skipped alone. Examples: HYPERLINK \l "top"
  // gives #top, and HYPERLINK "a.htm" \l "x" gives a.htm#x.
  while (!rest.empty()) {
    const std::string_view argument = NextFieldArgument(rest);
    // An empty argument comes from an empty quote or trailing blanks. Either way rest has shrunk,
    // so the loop still ends.
    if (argument.empty()) {
      continue;
    }
    if (argument.size() == 2 && argument[0] == '\\') {
      const char option = argument[1];
      if (option == 'l') {
        anchor = std::string(NextFieldArgument(rest));
      } else if (option == 'o' || option == 't') {
        NextFieldArgument(rest);  // tooltip or target frame
      }
      continue;
    }
    if (target.empty()) {
      target = std::string(argument);
    }
  }
  if (!anchor.empty()) {
    target += "#" + anchor;
  }
  return target;
}

// --- The reader ---

class Reader {
 public:
  // This bottom group stands for the outside of every brace and is never popped.
  explicit Reader(std::string_view rtf) : in_(rtf) { stack_.emplace_back(); }

  RichText Read() {
    while (pos_ < in_.size()) {
      const char c = in_[pos_];
      if (c == '{') {
        ++pos_;
        OpenGroup();
      } else if (c == '}') {
        ++pos_;
        CloseGroup();
      } else if (c == '\\') {
        ReadControl();
      } else {
        ++pos_;
        // Outside control words, CR, LF and NUL are not text in RTF.
        if (c == '\r' || c == '\n' || c == '\0') {
          continue;
        }
        if (SkipFallback()) {
          continue;
        }
        AddByte(c);
      }
    }
    // Unclosed groups are closed here so that open destinations such as a picture or a font table
    // are finished.
    while (stack_.size() > 1) {
      CloseGroup();
    }
    // Text after the last \par, with no closing brace, still forms a paragraph.
    EndParagraph(/*only_if_not_empty=*/true);
    // \deffN names the default font; its name is stored only if the font table defined that
    // number.
    auto font = fonts_.find(default_font_);
    if (font != fonts_.end()) {
      document_.default_font = font->second.name;
    }
    return std::move(document_);
  }

 private:
  struct Font {
    std::string name;
    int32_t charset = -1;
  };

  GroupState& state() { return stack_.back(); }

  // --- Groups ---

  void OpenGroup() {
    skip_fallback_ = 0;
    ignorable_ = false;
    // Past the depth limit, groups are only counted. Their words change the current group's state,
    // and the matching closing braces are absorbed by overflow_depth_.
    if (stack_.size() >= kMaxRtfGroupDepth) {
      ++overflow_depth_;
      return;
    }
    GroupState inner = state();
    // The copy inherits the destination but not its ownership: only the group that started a
    // destination finishes it.
    inner.owns_destination = false;
    stack_.push_back(std::move(inner));
  }

  void CloseGroup() {
    skip_fallback_ = 0;
    ignorable_ = false;
    if (overflow_depth_ > 0) {
      --overflow_depth_;
      return;
    }
    if (stack_.size() <= 1) {
      return;  // an unbalanced brace: ignored
    }
    // The destination is finished before the pop, so FinishPicture can still see the enclosing
    // group.
    if (state().owns_destination) {
      EndDestination();
    }
    // Size 2 means the group being closed is the outermost {\rtf group.
    if (stack_.size() == 2 && state().destination == Destination::kText) {
      // The document's own group ends: a last paragraph without \par keeps its format.
      EndParagraph(/*only_if_not_empty=*/true);
    }
    stack_.pop_back();
  }

  void StartDestination(Destination destination) {
    // Nothing inside a skipped group starts a destination, so the group stays skipped until it
    // closes.
    if (state().destination == Destination::kSkip) {
      return;
    }
    // A second destination word in the same group first finishes the one already open there.
    if (state().owns_destination) {
      EndDestination();
    }
    state().destination = destination;
    state().owns_destination = true;
    switch (destination) {
      case Destination::kFontTable:
        // The scratch state of each destination lives in the Reader, not in the group, so it is
        // reset here.
        font_number_ = -1;
        font_charset_ = -1;
        break;
      case Destination::kColourTable:
        colour_ = {};
        colour_set_ = false;
        break;
      case Destination::kPicture:
        picture_ = {};
        picture_kind_ = Word::kUnknown;
        picture_scale_x_ = 100;
        picture_scale_y_ = 100;
        high_nibble_ = -1;
        break;
      case Destination::kFieldInstruction:
        field_instruction_ = {};
        break;
      default:
        break;
    }
  }

  void EndDestination() {
    switch (state().destination) {
      case Destination::kFontTable:
        CommitFont();
        break;
      case Destination::kPicture:
        FinishPicture();
        break;
      case Destination::kFieldInstruction:
        // Kept until \fldrslt reads it as the hyperlink target.
        last_field_instruction_ = field_instruction_.Take(decoders_);
        break;
      default:
        break;
    }
    state().owns_destination = false;
  }

  // --- Tokens ---

  // Whether the token at hand is a \uN fallback character to drop.
  bool SkipFallback() {
    if (skip_fallback_ > 0) {
      --skip_fallback_;
      return true;
    }
    return false;
  }

  void ReadControl() {
    ++pos_;  // the backslash
    if (pos_ >= in_.size()) {
      return;
    }
    const char c = in_[pos_];
    if (IsLetter(c)) {
      ReadWord();
      return;
    }
    ++pos_;
    // \'hh reads at most two hex digits, and fewer when a non-hex character follows.
    if (c == '\'') {
      int value = 0;
      for (int digits = 0; digits < 2 && pos_ < in_.size(); ++digits) {
        const int nibble = HexValue(in_[pos_]);
        if (nibble < 0) {
          break;
        }
        value = value * 16 + nibble;
        ++pos_;
      }
      if (!SkipFallback()) {
        AddByte(static_cast<char>(value));
      }
      return;
    }
    // \* makes the next control word skip its group, unless that word is a destination this reader
    // knows.
    if (c == '*') {
      ignorable_ = true;
      return;
    }
    if (SkipFallback()) {
      return;
    }
    switch (c) {
      case '\\':
      case '{':
      case '}':
        AddByte(c);
        break;
      case '~':
        AddCharacter(0x00A0);
        break;
      case '_':
        AddCharacter(0x2011);
        break;
      case '\r':
      case '\n':
        // A backslash before a line end acts as \par.
        BreakParagraph();
        break;
      case '\t':
        AddCharacter('\t');
        break;
      default:
        break;  // \- optional hyphen, \| \: and unknown symbols
    }
  }

  void ReadWord() {
    const size_t word_start = pos_;
    while (pos_ < in_.size() && IsLetter(in_[pos_])) {
      ++pos_;
    }
    // Letters beyond kMaxWordLength are consumed but not looked up, so an over-long word is
    // matched by its first 32 letters only.
    const std::string_view word =
        in_.substr(word_start, std::min(pos_ - word_start, kMaxWordLength));
    bool negative = false;
    // A minus counts only when a digit follows it; otherwise it stays for the text.
    if (pos_ + 1 < in_.size() && in_[pos_] == '-' && IsDigit(in_[pos_ + 1])) {
      negative = true;
      ++pos_;
    }
    bool has_parameter = false;
    int64_t value = 0;
    for (size_t digits = 0; pos_ < in_.size() && IsDigit(in_[pos_]); ++digits, ++pos_) {
      has_parameter = true;
      if (digits < kMaxDigits) {
        value = value * 10 + (in_[pos_] - '0');
      }
    }
    // One space after a control word is its delimiter, not text.
    if (pos_ < in_.size() && in_[pos_] == ' ') {
      ++pos_;
    }
    // Symmetric range, so that every value can also be negated (\dnN).
    value = std::clamp<int64_t>(negative ? -value : value, -INT32_MAX, INT32_MAX);
    // For example, \fs99999999999 keeps 10 digits, 9999999999, which is clamped to 2147483647.
    const int32_t parameter = static_cast<int32_t>(value);

    const auto& table = WordTable();
    const auto found = table.find(word);
    const WordInfo info = found == table.end() ? WordInfo{Word::kUnknown} : found->second;
    // \bin is read before the skip checks, so its raw bytes are never parsed as RTF, even in a
    // skipped group or as a fallback.
    if (info.word == Word::kBinary) {
      ReadBinary(has_parameter ? parameter : 0);
      return;
    }
    if (SkipFallback()) {
      return;
    }
    const bool ignorable = ignorable_;
    ignorable_ = false;
    // In a skipped group, control words do nothing. Braces are still counted by OpenGroup and
    // CloseGroup, which end the skip.
    if (state().destination == Destination::kSkip) {
      return;
    }
    // For example, {\*\foo ...} skips its group, while {\*\fldinst ...} is read.
    if (ignorable && !IsDestinationWord(info.word)) {
      StartDestination(Destination::kSkip);
      return;
    }
    Apply(info, has_parameter, parameter);
  }

  static bool IsDestinationWord(Word word) {
    switch (word) {
      case Word::kFontTable:
      case Word::kColourTable:
      case Word::kPicture:
      case Word::kField:
      case Word::kFieldInstruction:
      case Word::kFieldResult:
      case Word::kTransparentDestination:
        return true;
      default:
        return false;
    }
  }

  // \binN: N raw bytes, never past the end of the input.
  void ReadBinary(int32_t length) {
    // A missing or negative length reads nothing, and the length is cut to the bytes left.
    const size_t count =
        std::min<size_t>(length > 0 ? static_cast<size_t>(length) : 0, in_.size() - pos_);
    const std::string_view bytes = in_.substr(pos_, count);
    pos_ += count;
    if (SkipFallback()) {
      return;
    }
    // Binary data is kept only inside \pict; elsewhere it is dropped.
    if (state().destination == Destination::kPicture) {
      picture_.data.append(bytes);
    }
  }

  // --- Control words ---

  void Apply(const WordInfo& info, bool has_parameter, int32_t parameter) {
    GroupState& group = state();
    CharState& chars = group.chars;
    ParagraphFormat& paragraph = group.paragraph;
    // Toggles without a parameter, or with a non-zero one, turn the property on; \b0 turns it off.
    const bool on = !has_parameter || parameter != 0;
    switch (info.word) {
      case Word::kUnknown:
        break;
      case Word::kFontTable:
        StartDestination(Destination::kFontTable);
        break;
      case Word::kColourTable:
        StartDestination(Destination::kColourTable);
        break;
      case Word::kPicture:
        StartDestination(Destination::kPicture);
        break;
      case Word::kField:
        // A new field clears the instruction of an earlier one, so an old target cannot carry over
        // into this field's result.
        last_field_instruction_.clear();
        break;
      case Word::kFieldInstruction:
        StartDestination(Destination::kFieldInstruction);
        break;
      case Word::kFieldResult:
        // Inside the result, text is collected again even if the enclosing group had another
        // destination.
        if (group.destination != Destination::kText) {
          StartDestination(Destination::kText);
        }
        // The result group's text takes the target as its link, and groups opened inside it
        // inherit the link.
        if (std::string target = HyperlinkTarget(last_field_instruction_); !target.empty()) {
          group.link = std::move(target);
        }
        break;
      case Word::kSkipDestination:
        StartDestination(Destination::kSkip);
        break;
      case Word::kTransparentDestination:
        break;
      case Word::kCodePage:
        // \ansicpg with no parameter, or a non-positive one, keeps the current code page.
        if (has_parameter && parameter > 0) {
          code_page_ = parameter;
        }
        break;
      case Word::kDefaultFont:
        // Without a parameter, \deff selects font 0.
        default_font_ = parameter;
        break;
      case Word::kMac:
        code_page_ = 10000;
        break;
      case Word::kPc:
        code_page_ = 437;
        break;
      case Word::kPca:
        code_page_ = 850;
        break;
      case Word::kUnicodeSkip:
        group.unicode_skip = std::clamp(parameter, 0, kMaxUnicodeSkip);
        break;
      case Word::kUnicode:
        AddUnicodeUnit(parameter);
        skip_fallback_ = group.unicode_skip;
        break;
      case Word::kBinary:
        break;  // handled by ReadWord
      case Word::kFont:
        // In the font table, \fN starts a new entry after saving the previous one.
        if (group.destination == Destination::kFontTable) {
          CommitFont();
          font_number_ = parameter;
          font_charset_ = -1;
        } else {
          chars.font = parameter;
        }
        break;
      case Word::kFontCharset:
        font_charset_ = parameter;
        break;
      case Word::kRed:
        // Colour components are clamped to 0..255.
        colour_.red = static_cast<uint8_t>(std::clamp(parameter, 0, 255));
        colour_set_ = true;
        break;
      case Word::kGreen:
        colour_.green = static_cast<uint8_t>(std::clamp(parameter, 0, 255));
        colour_set_ = true;
        break;
      case Word::kBlue:
        colour_.blue = static_cast<uint8_t>(std::clamp(parameter, 0, 255));
        colour_set_ = true;
        break;
      case Word::kPlain:
        // \plain resets character formatting only; the paragraph format and the link stay.
        chars = CharState{};
        break;
      case Word::kFontSize:
        // \fs0, a negative size or a missing size falls back to 12 points.
        chars.half_points = has_parameter && parameter > 0 ? parameter : kDefaultHalfPoints;
        break;
      case Word::kColour:
        chars.colour = parameter;
        break;
      case Word::kBackground:
        chars.background = parameter;
        break;
      case Word::kBold:
        chars.bold = on;
        break;
      case Word::kItalic:
        chars.italic = on;
        break;
      case Word::kUnderline:
        chars.underline = on;
        break;
      case Word::kUnderlineNone:
        chars.underline = false;
        break;
      case Word::kStrike:
        chars.strike = on;
        break;
      case Word::kSuperscript:
        chars.vertical = VerticalPosition::kSuperscript;
        break;
      case Word::kSubscript:
        chars.vertical = VerticalPosition::kSubscript;
        break;
      case Word::kNoSuperSub:
        chars.vertical = VerticalPosition::kNormal;
        break;
      case Word::kUp:
        chars.baseline_offset = has_parameter ? parameter : 6;
        break;
      case Word::kDown:
        chars.baseline_offset = has_parameter ? -parameter : -6;
        break;
      case Word::kDoubleByte:
        group.double_byte = true;
        break;
      case Word::kOtherScript:
        group.double_byte = false;
        break;
      case Word::kAssociatedFont:
        if (group.double_byte) {
          chars.font = parameter;
        }
        break;
      case Word::kAssociatedSize:
        if (group.double_byte) {
          chars.half_points = has_parameter && parameter > 0 ? parameter : kDefaultHalfPoints;
        }
        break;
      case Word::kAssociatedBold:
        if (group.double_byte) {
          chars.bold = on;
        }
        break;
      case Word::kAssociatedItalic:
        if (group.double_byte) {
          chars.italic = on;
        }
        break;
      case Word::kParagraphDefault:
        // \pard resets only the paragraph format; the character format stays.
        paragraph = ParagraphFormat{};
        break;
      case Word::kAlignLeft:
        paragraph.alignment = Alignment::kLeft;
        break;
      case Word::kAlignRight:
        paragraph.alignment = Alignment::kRight;
        break;
      case Word::kAlignCentre:
        paragraph.alignment = Alignment::kCentre;
        break;
      case Word::kAlignJustify:
        paragraph.alignment = Alignment::kJustify;
        break;
      case Word::kFirstIndent:
        paragraph.first_line_indent = parameter;
        break;
      case Word::kLeftIndent:
        paragraph.left_indent = parameter;
        break;
      case Word::kRightIndent:
        paragraph.right_indent = parameter;
        break;
      case Word::kSpaceBefore:
        paragraph.space_before = parameter;
        break;
      case Word::kSpaceAfter:
        paragraph.space_after = parameter;
        break;
      case Word::kLineSpacing:
        paragraph.line_spacing = parameter;
        break;
      case Word::kLineSpacingMultiple:
        paragraph.line_spacing_multiple = on;
        break;
      case Word::kParagraph:
        BreakParagraph();
        break;
      case Word::kLine:
        AddCharacter(0x2028);
        break;
      case Word::kTab:
      case Word::kCell:
        // Table cells become tab-separated; EndRow removes the tab after the last cell.
        AddCharacter('\t');
        break;
      case Word::kPage:
        AddCharacter(static_cast<char32_t>(kPageBreak));
        break;
      case Word::kRow:
        EndRow();
        break;
      case Word::kCharacter:
        AddCharacter(info.character);
        break;
      case Word::kPng:
      case Word::kJpeg:
      case Word::kDib:
      case Word::kWindowsMetafile:
      case Word::kEnhancedMetafile:
      case Word::kOtherPicture:
        // Only the kind is noted here; FinishPicture builds the picture when the \pict group ends.
        picture_kind_ = info.word;
        break;
      case Word::kPictureWidth:
        picture_.width = parameter;
        break;
      case Word::kPictureHeight:
        picture_.height = parameter;
        break;
      case Word::kPictureGoalWidth:
        picture_.shown_width = parameter;
        break;
      case Word::kPictureGoalHeight:
        picture_.shown_height = parameter;
        break;
      case Word::kPictureScaleX:
        picture_scale_x_ = parameter;
        break;
      case Word::kPictureScaleY:
        picture_scale_y_ = parameter;
        break;
    }
  }

  // --- Text ---

  // The code page of text in the current font.
  int CurrentCodePage() const {
    // The run's own font, else \deff's font. A font whose charset names a code page overrides the
    // document's code page.
    const int32_t number = stack_.back().chars.font >= 0 ? stack_.back().chars.font : default_font_;
    const auto font = fonts_.find(number);
    if (font != fonts_.end()) {
      const int code_page = CodePageOfCharset(font->second.charset);
      if (code_page != 0) {
        return code_page;
      }
    }
    return code_page_;
  }

  void AddByte(char byte) {
    switch (state().destination) {
      case Destination::kText:
        // PrepareRun may close the previous run first, so the byte goes into a run of the current
        // format.
        PrepareRun();
        run_text_.AddByte(byte, CurrentCodePage(), decoders_);
        break;
      case Destination::kFontTable:
        // ';' ends a font-table entry. Name bytes are decoded in the entry's \fcharset code page
        // when it names one, else in the document's code page.
        if (byte == ';') {
          CommitFont();
        } else {
          font_name_.AddByte(
              byte,
              CodePageOfCharset(font_charset_) != 0 ? CodePageOfCharset(font_charset_) : code_page_,
              decoders_);
        }
        break;
      case Destination::kColourTable:
        if (byte == ';') {
          // Each ';' adds one entry, which is none when no component was given. For example,
          // \colortbl;\red255\green0\blue0; gives entries none and (255,0,0), so \cf1 is red.
          colours_.push_back(colour_set_ ? std::optional<Colour>(colour_) : std::nullopt);
          colour_ = {};
          colour_set_ = false;
        }
        break;
      case Destination::kPicture:
        // Picture data is hex; AddPictureNibble ignores non-hex bytes such as line breaks.
        AddPictureNibble(byte);
        break;
      case Destination::kFieldInstruction:
        field_instruction_.AddByte(byte, CurrentCodePage(), decoders_);
        break;
      case Destination::kSkip:
        break;
    }
  }

  void AddCharacter(char32_t c) {
    switch (state().destination) {
      case Destination::kText:
        PrepareRun();
        run_text_.AddCodePoint(c, decoders_);
        break;
      case Destination::kFontTable:
        font_name_.AddCodePoint(c, decoders_);
        break;
      case Destination::kFieldInstruction:
        field_instruction_.AddCodePoint(c, decoders_);
        break;
      // Characters inside a colour table, a picture or a skipped group are dropped.
      default:
        break;
    }
  }

  // One UTF-16 unit of \uN (negative values count from 65536); surrogate halves are
  // paired.
  void AddUnicodeUnit(int32_t parameter) {
    const char32_t unit =
        static_cast<char32_t>(parameter < 0 ? parameter + 65536 : parameter) & 0xFFFF;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      high_surrogate_ = unit;
      return;
    }
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
      if (high_surrogate_ != 0) {
        AddCharacter(0x10000 + ((high_surrogate_ - 0xD800) << 10) + (unit - 0xDC00));
      } else {
        // A low half without a high one becomes U+FFFD.
        AddCharacter(0xFFFD);
      }
      high_surrogate_ = 0;
      return;
    }
    high_surrogate_ = 0;
    AddCharacter(unit);
  }

  // Text that follows goes into a run of the current format: the run being collected is
  // closed first when its format differs.
  void PrepareRun() {
    const GroupState& group = state();
    // When the format and link are unchanged, text keeps going into the open run.
    if (!run_text_.empty() && (group.chars == run_chars_ && group.link == run_link_)) {
      return;
    }
    FlushRun();
    run_chars_ = group.chars;
    run_link_ = group.link;
  }

  std::optional<Colour> ColourAt(int32_t index) const {
    // Index 0, negative indexes and indexes past the table give none, the automatic colour. An
    // entry made from a bare ';' is none as well.
    if (index <= 0 || static_cast<size_t>(index) >= colours_.size()) {
      return std::nullopt;
    }
    return colours_[static_cast<size_t>(index)];
  }

  CharFormat ToFormat(const CharState& chars) const {
    CharFormat format;
    // A font number missing from the table leaves the name empty, which means the document's
    // default font.
    if (chars.font >= 0) {
      const auto font = fonts_.find(chars.font);
      if (font != fonts_.end()) {
        format.font = font->second.name;
      }
    }
    format.half_points = chars.half_points;
    format.colour = ColourAt(chars.colour);
    format.background = ColourAt(chars.background);
    format.bold = chars.bold;
    format.italic = chars.italic;
    format.underline = chars.underline;
    format.strike = chars.strike;
    format.vertical = chars.vertical;
    format.baseline_offset = chars.baseline_offset;
    return format;
  }

  void AppendRun(Run run) {
    std::vector<Run>& runs = paragraph_.runs;
    // Merges with the previous text run when the formats and links are equal. This keeps
    // neighbouring runs merged even when groups reset and then restore the same format.
    if (!run.picture && !runs.empty() && !runs.back().picture && runs.back().format == run.format &&
        runs.back().link == run.link) {
      runs.back().text += run.text;
      return;
    }
    runs.push_back(std::move(run));
  }

  void FlushRun() {
    if (run_text_.empty()) {
      return;
    }
    Run run;
    run.text = run_text_.Take(decoders_);
    run.format = ToFormat(run_chars_);
    run.link = run_link_;
    AppendRun(std::move(run));
  }

  void EndParagraph(bool only_if_not_empty) {
    FlushRun();
    // Only the document's end and the close of its outer group skip empty paragraphs; \par and
    // \row keep empty lines.
    if (only_if_not_empty && paragraph_.runs.empty()) {
      return;
    }
    // The paragraph takes the format in force when it ends, not the format it began with.
    paragraph_.format = state().paragraph;
    document_.paragraphs.push_back(std::move(paragraph_));
    paragraph_ = {};
  }

  // \par: only text destinations have paragraphs.
  void BreakParagraph() {
    if (state().destination == Destination::kText) {
      EndParagraph(/*only_if_not_empty=*/false);
    }
  }

  // A table row: its cells were separated by tabs; the tab after the last cell goes.
  void EndRow() {
    if (state().destination != Destination::kText) {
      return;
    }
    FlushRun();
    std::vector<Run>& runs = paragraph_.runs;
    // Only a tab at the end of the last run is removed, and a run holding nothing but that tab is
    // dropped.
    if (!runs.empty() && !runs.back().picture && !runs.back().text.empty() &&
        runs.back().text.back() == '\t') {
      runs.back().text.pop_back();
      if (runs.back().text.empty()) {
        runs.pop_back();
      }
    }
    // In text, each row makes a paragraph, even a row with no cells.
    EndParagraph(/*only_if_not_empty=*/false);
  }

  // --- Tables ---

  void CommitFont() {
    std::string name = font_name_.Take(decoders_);
    // A name collected before any \fN (font_number_ -1) is discarded.
    if (font_number_ >= 0) {
      // Names in some tables carry blanks before the ';'.
      while (!name.empty() && name.back() == ' ') {
        name.pop_back();
      }
      // A repeated font number replaces the earlier entry.
      fonts_[font_number_] = Font{std::move(name), font_charset_};
    }
    font_number_ = -1;
    font_charset_ = -1;
  }

  // --- Pictures ---

  void AddPictureNibble(char c) {
    const int nibble = HexValue(c);
    if (nibble < 0) {
      return;
    }
    // Two hex digits make one byte, high digit first; an unpaired last digit is never stored.
    if (high_nibble_ < 0) {
      high_nibble_ = nibble;
      return;
    }
    picture_.data.push_back(static_cast<char>(high_nibble_ * 16 + nibble));
    high_nibble_ = -1;
  }

  void FinishPicture() {
    switch (picture_kind_) {
      case Word::kPng:
        picture_.format = PictureFormat::kPng;
        break;
      case Word::kJpeg:
        picture_.format = PictureFormat::kJpeg;
        break;
      case Word::kDib: {
        std::optional<std::string> png = PngFromDib(picture_.data);
        if (!png) {
          return;  // a bitmap that cannot be read is left out
        }
        picture_.format = PictureFormat::kPng;
        picture_.data = std::move(*png);
        break;
      }
      case Word::kWindowsMetafile:
        picture_.format = PictureFormat::kWindowsMetafile;
        break;
      case Word::kEnhancedMetafile:
        picture_.format = PictureFormat::kEnhancedMetafile;
        break;
      default:
        return;  // no picture, or a kind this program cannot keep
    }
    // Scales are percentages of the shown size: \picwgoal1440\picscalex50 shows the picture 720
    // twips wide. Zero or negative scales are ignored.
    if (picture_scale_x_ > 0 && picture_scale_x_ != 100) {
      picture_.shown_width =
          static_cast<int32_t>(static_cast<int64_t>(picture_.shown_width) * picture_scale_x_ / 100);
    }
    if (picture_scale_y_ > 0 && picture_scale_y_ != 100) {
      picture_.shown_height = static_cast<int32_t>(static_cast<int64_t>(picture_.shown_height) *
                                                   picture_scale_y_ / 100);
    }
    // The picture belongs to the text around the \pict group.
    if (stack_.size() < 2 || stack_[stack_.size() - 2].destination != Destination::kText) {
      // A \pict at the bottom group, or inside a field instruction, is dropped.
      return;
    }
    // The text before the picture is closed first, so that the order of text and picture is kept.
    FlushRun();
    Run run;
    run.format = ToFormat(stack_[stack_.size() - 2].chars);
    run.link = stack_[stack_.size() - 2].link;
    run.picture = std::move(picture_);
    // Reset after the move, because the contents of a moved-from Picture are unspecified.
    picture_ = {};
    AppendRun(std::move(run));
  }

  std::string_view in_;
  size_t pos_ = 0;
  std::vector<GroupState> stack_;  // never empty; back() is the current group
  size_t overflow_depth_ = 0;      // braces opened beyond kMaxRtfGroupDepth
  int32_t skip_fallback_ = 0;      // \uN fallback characters still to drop
  bool ignorable_ = false;         // \* seen, waiting for its control word
  char32_t high_surrogate_ = 0;

  Decoders decoders_;
  int code_page_ = kDefaultCodePage;
  // The \deff number, 0 until one is given.
  int32_t default_font_ = 0;
  // Font numbers mapped to name and charset, filled from the font table.
  std::map<int32_t, Font> fonts_;
  int32_t font_number_ = -1;
  int32_t font_charset_ = -1;
  TextBuffer font_name_;
  // Colour table entries in order; index 0 is the first entry.
  std::vector<std::optional<Colour>> colours_;
  Colour colour_;
  bool colour_set_ = false;

  Picture picture_;
  Word picture_kind_ = Word::kUnknown;
  int32_t picture_scale_x_ = 100;
  int32_t picture_scale_y_ = 100;
  int high_nibble_ = -1;

  TextBuffer field_instruction_;
  // The instruction of the most recently finished \fldinst group, which \fldrslt reads.
  std::string last_field_instruction_;

  RichText document_;
  Paragraph paragraph_;
  // Text of the run being collected, whose format and link are run_chars_ and run_link_.
  TextBuffer run_text_;
  CharState run_chars_;
  std::string run_link_;
};

}  // namespace

// Each call uses a fresh Reader, so no parsing state carries over between documents.
RichText ReadRtf(std::string_view rtf) {
  return Reader(rtf).Read();
}

}  // namespace mz::rich
