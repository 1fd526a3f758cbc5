/*
 * Turns KEY=VALUE assignments into changes for the property editor and prints an entry's
 * properties back in the same form. kKeys is the single table behind lookup, parsing, printing and
 * help. Each key has a name, a value pattern, a meaning, and whether --with-descendants spreads
 * it. It also has a reader that fills EntryPropertyChanges and raises the flag of the page it
 * touches, and a printer over an EntryPropertyView. ApplyEntryPropertyChanges then applies the
 * flagged pages through EntryPropertyEditor in a fixed order and stops at the first failure.
 */
#include "app/entry_property_keys.h"

#include <charconv>
#include <climits>

#include "app/catalogue_editor.h"
#include "base/gbk.h"

namespace mz {
namespace {

namespace fs = std::filesystem;

using Changes = EntryPropertyChanges;
using View = EntryPropertyView;

// A whole decimal number (or 0x-prefixed hexadecimal) within [lowest, highest].
std::optional<long long> Number(std::string_view text, long long lowest, long long highest) {
  long long value = 0;
  int base = 10;
  // from_chars takes no base prefix, so a 0x or 0X prefix is removed here and switches the base to
  // 16.
  if (text.starts_with("0x") || text.starts_with("0X")) {
    text.remove_prefix(2);
    base = 16;
  }
  // The whole text must be used up: "0x1F" gives 31, while "12a", an empty text and a bare "0x"
  // all fail. A leading minus is accepted, a leading plus is not, and a number too large for long
  // long fails with an error.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  // The range is checked after parsing. For example, Number("21", 0, 20) fails even though it
  // parsed.
  if (value < lowest || value > highest) {
    return std::nullopt;
  }
  return value;
}

// 1 on, 0 off; none for anything else.
std::optional<bool> Switch(std::string_view value) {
  // Only the exact texts "1" and "0" are accepted; "01", " 1" and "true" give none.
  if (value == "1") {
    return true;
  }
  if (value == "0") {
    return false;
  }
  return std::nullopt;
}

Status WrongValue() {
  // The caller adds the key and the value.
  return Status::InvalidArgument("值不对");
}

Result<std::string> Gbk(std::string_view utf8) {
  // Values arrive as UTF-8 and are kept as GBK. Any conversion failure turns the whole value into
  // InvalidArgument.
  Result<std::string> text = gbk::FromUtf8(utf8);
  if (!text.ok()) {
    return Status::InvalidArgument("文字含有GBK不能表示的字符");
  }
  return text;
}

std::string Bit(bool on) {
  return on ? "1" : "0";
}

// Both icon keys share this reader, and `selected` picks the field. include_descendants is set
// from the reach each time, so the last icon key read decides it for both choices.
Status ReadIcon(std::string_view value, const PropertyReach& reach, Changes& c, bool selected) {
  const std::optional<long long> choice = Number(value, 0, 20);
  if (!choice) {
    return WrongValue();
  }
  (selected ? c.properties.icons.selected_choice : c.properties.icons.display_choice) =
      static_cast<int>(*choice);
  c.properties.icons.include_descendants = reach.descendants;
  c.icons = true;
  return Status::Ok();
}

Status ReadFontNumber(std::string_view value, Changes& c, long long lowest, long long highest,
                      void (*put)(EntryFont&, long long)) {
  const std::optional<long long> number = Number(value, lowest, highest);
  if (!number) {
    return WrongValue();
  }
  // The first font key read starts from font_before. For example, font-size=12 alone keeps the
  // colour and style the entry had, and later font keys change that same copy.
  if (!c.font) {
    c.font = c.font_before;
  }
  put(*c.font, *number);
  return Status::Ok();
}

// The member pointer picks which text field of OtherSettings receives the converted value.
Status ReadText(std::string_view value, Changes& c, std::string OtherSettings::*field) {
  Result<std::string> text = Gbk(value);
  if (!text.ok()) {
    return text.status();
  }
  c.properties.other.*field = std::move(*text);
  c.other = true;
  return Status::Ok();
}

Status ReadMusic(std::string_view value, Changes& c, bool link) {
  // An empty value means no music: has_music is false and the path is empty. The path is built
  // from the UTF-8 text as given, not converted to GBK like the text keys.
  c.properties.music.has_music = !value.empty();
  c.properties.music.path = fs::path(std::string(value));
  c.properties.music.external_link = link;
  c.music = true;
  return Status::Ok();
}

const char* LayoutName(PdfPageLayout layout) {
  // The same names are used for printing and for parsing pdf-layout, so changing a name changes
  // the accepted input too. "?" is returned for a value outside the three cases.
  switch (layout) {
    case PdfPageLayout::kSinglePage:
      return "single";
    case PdfPageLayout::kContinuous:
      return "continuous";
    case PdfPageLayout::kPageFlip:
      return "flip";
  }
  return "?";
}

// Table order is the order of printed output and of the help text, and lookups return the first
// key with a matching name. A null reader makes a key print-only (music-kind), and a null printer
// makes it set-only (music, music-link).
constexpr EntryPropertyKey kKeys[] = {
    {"icon", "N", "display icon, 0..20 (0 = automatic)", true,
     [](std::string_view v, const PropertyReach& r, Changes& c) {
       return ReadIcon(v, r, c, false);
     },
     [](const View& v) -> std::optional<std::string> {
       return std::to_string(v.properties.icons.display_choice);
     }},
    {"selected-icon", "N", "icon while selected, 0..20", true,
     [](std::string_view v, const PropertyReach& r, Changes& c) { return ReadIcon(v, r, c, true); },
     [](const View& v) -> std::optional<std::string> {
       return std::to_string(v.properties.icons.selected_choice);
     }},
    {"reading-password", "0|1", "the entry needs the reading password (the mark only)", true,
     [](std::string_view v, const PropertyReach& r, Changes& c) {
       const std::optional<bool> on = Switch(v);
       if (!on) {
         return WrongValue();
       }
       // The whole permissions page is replaced from this one switch and both reach flags. It is
       // the only reader here that uses following_siblings.
       c.properties.permissions = PermissionSettings{*on, r.descendants, r.following_siblings};
       c.permissions = true;
       return Status::Ok();
     },
     [](const View& v) -> std::optional<std::string> {
       return Bit(v.properties.permissions.reading_password);
     }},
    {"expand", "0|1", "expanded when the book is opened", false,
     [](std::string_view v, const PropertyReach&, Changes& c) {
       const std::optional<bool> on = Switch(v);
       if (!on) {
         return WrongValue();
       }
       c.properties.other.display.expand_on_open = *on;
       c.other = true;
       return Status::Ok();
     },
     [](const View& v) -> std::optional<std::string> {
       return Bit(v.properties.other.display.expand_on_open);
     }},
    {"hidden", "0|1|2", "hidden in browse mode; 2 = hidden and opened in a new window", false,
     [](std::string_view v, const PropertyReach&, Changes& c) {
       const std::optional<long long> mark = Number(v, 0, 2);
       if (!mark) {
         return WrongValue();
       }
       // 0 means shown, 1 hidden, and 2 hidden and opened in a new window. The printer below maps
       // the two flags back to these digits.
       c.properties.other.hidden = *mark != 0;
       c.properties.other.hidden_in_new_window = *mark == 2;
       c.other = true;
       return Status::Ok();
     },
     [](const View& v) -> std::optional<std::string> {
       const OtherSettings& other = v.properties.other;
       return std::string(!other.hidden ? "0" : other.hidden_in_new_window ? "2" : "1");
     }},
    {"new-window", "0|1", "a picture entry opens in a new window", false,
     [](std::string_view v, const PropertyReach&, Changes& c) {
       const std::optional<bool> on = Switch(v);
       if (!on) {
         return WrongValue();
       }
       c.properties.other.display.picture_in_new_window = *on;
       c.other = true;
       return Status::Ok();
     },
     [](const View& v) -> std::optional<std::string> {
       // The option may hold no value, and then this key is left out of the printed list.
       const std::optional<bool> on = v.properties.other.display.picture_in_new_window;
       return on ? std::optional<std::string>(Bit(*on)) : std::nullopt;
     }},
    {"internal-links", "0|1", "the document links its inner files", false,
     [](std::string_view v, const PropertyReach&, Changes& c) {
       const std::optional<bool> on = Switch(v);
       if (!on) {
         return WrongValue();
       }
       c.properties.other.internal_files_link = *on;
       c.other = true;
       return Status::Ok();
     },
     [](const View& v) -> std::optional<std::string> {
       return Bit(v.properties.other.internal_files_link);
     }},
    {"web-template", "0|1", "shown through the book's web template", true,
     [](std::string_view v, const PropertyReach& r, Changes& c) {
       const std::optional<bool> on = Switch(v);
       if (!on) {
         return WrongValue();
       }
       c.properties.other.display.use_web_template = *on;
       // The reach decides whether the web template setting also goes to the descendants, and the
       // same holds for each spreading key below.
       c.properties.other.display.web_template_for_descendants = r.descendants;
       c.other = true;
       return Status::Ok();
     },
     [](const View& v) -> std::optional<std::string> {
       return Bit(v.properties.other.display.use_web_template);
     }},
    {"pictures-as-page", "0|1", "pictures are shown inside a web page", true,
     [](std::string_view v, const PropertyReach& r, Changes& c) {
       const std::optional<bool> on = Switch(v);
       if (!on) {
         return WrongValue();
       }
       c.properties.other.display.pictures_as_web_page = *on;
       c.properties.other.display.pictures_for_descendants = r.descendants;
       c.other = true;
       return Status::Ok();
     },
     [](const View& v) -> std::optional<std::string> {
       return Bit(v.properties.other.display.pictures_as_web_page);
     }},
    {"flip-mode", "0|1|2", "page-flip view: default, half page, full page", true,
     [](std::string_view v, const PropertyReach& r, Changes& c) {
       const std::optional<long long> mode = Number(v, 0, 2);
       if (!mode) {
         return WrongValue();
       }
       // Number has already limited the mode to 0..2 before the cast.
       c.properties.page_flip.mode = static_cast<PageFlipMode>(*mode);
       c.properties.page_flip.mode_for_descendants = r.descendants;
       c.page_flip = true;
       return Status::Ok();
     },
     [](const View& v) -> std::optional<std::string> {
       return std::to_string(static_cast<int>(v.properties.page_flip.mode));
     }},
    {"flip-name", "0|1", "the entry name on its page-flip picture", true,
     [](std::string_view v, const PropertyReach& r, Changes& c) {
       const std::optional<bool> on = Switch(v);
       if (!on) {
         return WrongValue();
       }
       c.properties.page_flip.name_on_picture = *on;
       c.properties.page_flip.name_for_descendants = r.descendants;
       c.page_flip = true;
       return Status::Ok();
     },
     [](const View& v) -> std::optional<std::string> {
       return Bit(v.properties.page_flip.name_on_picture);
     }},
    {"text-paging", "0|1", "text is paginated in the page-flip view", true,
     [](std::string_view v, const PropertyReach& r, Changes& c) {
       const std::optional<bool> on = Switch(v);
       if (!on) {
         return WrongValue();
       }
       c.properties.page_flip.text_paging = *on;
       c.properties.page_flip.paging_for_descendants = r.descendants;
       c.page_flip = true;
       return Status::Ok();
     },
     [](const View& v) -> std::optional<std::string> {
       return Bit(v.properties.page_flip.text_paging);
     }},
    {"pdf-size", "fit|actual", "PDF entries: fit to the width or actual size", false,
     [](std::string_view v, const PropertyReach&, Changes& c) {
       // Only the exact lowercase words are accepted.
       if (v != "fit" && v != "actual") {
         return WrongValue();
       }
       c.properties.pdf.actual_size = v == "actual";
       c.pdf = true;
       return Status::Ok();
     },
     [](const View& v) -> std::optional<std::string> {
       return std::string(v.properties.pdf.actual_size ? "actual" : "fit");
     }},
    {"pdf-layout", "single|continuous|flip", "PDF entries: the page layout", false,
     [](std::string_view v, const PropertyReach&, Changes& c) {
       // The input is matched against the printed layout names, so every name LayoutName prints
       // can be read back.
       for (PdfPageLayout layout :
            {PdfPageLayout::kSinglePage, PdfPageLayout::kContinuous, PdfPageLayout::kPageFlip}) {
         if (v == LayoutName(layout)) {
           c.properties.pdf.layout = layout;
           c.pdf = true;
           return Status::Ok();
         }
       }
       return WrongValue();
     },
     [](const View& v) -> std::optional<std::string> {
       return std::string(LayoutName(v.properties.pdf.layout));
     }},
    {"pdf-outline", "0|1", "PDF entries: show the outline when opened", false,
     [](std::string_view v, const PropertyReach&, Changes& c) {
       const std::optional<bool> on = Switch(v);
       if (!on) {
         return WrongValue();
       }
       c.properties.pdf.show_outline = *on;
       c.pdf = true;
       return Status::Ok();
     },
     [](const View& v) -> std::optional<std::string> {
       return Bit(v.properties.pdf.show_outline);
     }},
    {"pdf-memory", "0|1", "PDF entries: opened from memory", false,
     [](std::string_view v, const PropertyReach&, Changes& c) {
       const std::optional<bool> on = Switch(v);
       if (!on) {
         return WrongValue();
       }
       c.properties.pdf.open_from_memory = *on;
       c.pdf = true;
       return Status::Ok();
     },
     [](const View& v) -> std::optional<std::string> {
       return Bit(v.properties.pdf.open_from_memory);
     }},
    {"music", "FILE", "background music or video stored in the book (empty: none)", false,
     [](std::string_view v, const PropertyReach&, Changes& c) { return ReadMusic(v, c, false); },
     nullptr},
    {"music-link", "PATH", "music kept as a link to a file or address", false,
     [](std::string_view v, const PropertyReach&, Changes& c) { return ReadMusic(v, c, true); },
     nullptr},
    {"music-kind", "N", "printed only: the kind number of the stored music", false, nullptr,
     [](const View& v) -> std::optional<std::string> {
       // The kind number is printed even when there is no music, followed by " (none)". For
       // example, kind 3 without music prints "3 (none)".
       return std::to_string(static_cast<int>(v.record.music_kind())) +
              (v.properties.music.has_music ? "" : " (none)");
     }},
    {"inherit-music", "0|1", "play the music of the nearest entry before that has some", true,
     [](std::string_view v, const PropertyReach& r, Changes& c) {
       const std::optional<bool> on = Switch(v);
       if (!on) {
         return WrongValue();
       }
       c.properties.music.inherit_music = *on;
       c.properties.music.inherit_for_descendants = r.descendants;
       c.music = true;
       return Status::Ok();
     },
     [](const View& v) -> std::optional<std::string> {
       return Bit(v.properties.music.inherit_music);
     }},
    {"outside-file", "PATH", "the document is an outside file (asks when the entry holds one)",
     false,
     [](std::string_view v, const PropertyReach&, Changes& c) {
       return ReadText(v, c, &OtherSettings::outside_file);
     },
     [](const View& v) -> std::optional<std::string> {
       return gbk::ToUtf8Lossy(v.properties.other.outside_file);
     }},
    {"web-address", "URL", "the document is a web address (asks when the entry holds one)", false,
     [](std::string_view v, const PropertyReach&, Changes& c) {
       return ReadText(v, c, &OtherSettings::web_address);
     },
     [](const View& v) -> std::optional<std::string> {
       return gbk::ToUtf8Lossy(v.properties.other.web_address);
     }},
    {"run-file", "PATH", "a program or file run from the position bar (empty: none)", false,
     [](std::string_view v, const PropertyReach&, Changes& c) {
       return ReadText(v, c, &OtherSettings::runnable_file);
     },
     [](const View& v) -> std::optional<std::string> {
       return gbk::ToUtf8Lossy(v.properties.other.runnable_file);
     }},
    {"summary", "TEXT", "the entry's summary (empty: none)", false,
     [](std::string_view v, const PropertyReach&, Changes& c) {
       // An empty value still sets changes.summary, so an empty text is passed on to StoreSummary
       // rather than being skipped.
       Result<std::string> text = Gbk(v);
       if (!text.ok()) {
         return text.status();
       }
       c.summary = std::move(*text);
       return Status::Ok();
     },
     [](const View& v) -> std::optional<std::string> {
       // Carriage returns are removed and trailing line feeds are cut, so "a\r\nb\r\n" prints as
       // "a\nb". Inner line feeds stay.
       std::string summary = v.summary;
       std::erase(summary, '\r');
       while (!summary.empty() && summary.back() == '\n') {
         summary.pop_back();
       }
       return summary;
     }},
    {"font-size", "N", "the entry's own catalogue font size (0: the software's font)", false,
     [](std::string_view v, const PropertyReach&, Changes& c) {
       // The bounds are those of int32, so the cast keeps the value unchanged.
       return ReadFontNumber(v, c, INT32_MIN, INT32_MAX, [](EntryFont& font, long long n) {
         font.size = static_cast<int32_t>(n);
       });
     },
     [](const View& v) -> std::optional<std::string> { return std::to_string(v.font.size); }},
    {"font-colour", "N", "its colour (a number, 0x... allowed)", false,
     [](std::string_view v, const PropertyReach&, Changes& c) {
       // The bounds span INT32_MIN..UINT32_MAX, and a negative number keeps its 32-bit pattern
       // after the cast. For example, -1 gives 4294967295, and hex up to 0xFFFFFFFF fits.
       return ReadFontNumber(v, c, INT32_MIN, UINT32_MAX, [](EntryFont& font, long long n) {
         font.colour = static_cast<uint32_t>(n);
       });
     },
     [](const View& v) -> std::optional<std::string> { return std::to_string(v.font.colour); }},
    {"font-style", "N", "its style bits, 0..255", false,
     [](std::string_view v, const PropertyReach&, Changes& c) {
       return ReadFontNumber(v, c, 0, 255, [](EntryFont& font, long long n) {
         font.style = static_cast<uint8_t>(n);
       });
     },
     [](const View& v) -> std::optional<std::string> {
       // The style byte is widened to int so it prints as a number and not as a character.
       return std::to_string(static_cast<int>(v.font.style));
     }},
};

}  // namespace

std::span<const EntryPropertyKey> EntryPropertyKeys() {
  // The span covers the whole table in its declared order.
  return kKeys;
}

const EntryPropertyKey* FindEntryPropertyKey(std::string_view name) {
  // A linear search by exact, case-sensitive name; an unknown name gives nullptr.
  for (const EntryPropertyKey& key : kKeys) {
    if (key.name == name) {
      return &key;
    }
  }
  return nullptr;
}

Status ReadPropertyAssignment(std::string_view assignment, const PropertyReach& reach,
                              EntryPropertyChanges& changes) {
  // The split is at the first '=', so a value may itself contain '='. For example, "summary=a=b"
  // sets "a=b".
  const size_t equals = assignment.find('=');
  if (equals == std::string_view::npos) {
    return Status::InvalidArgument("应为 KEY=VALUE: \"" + std::string(assignment) + "\"");
  }
  const std::string_view name = assignment.substr(0, equals);
  const std::string_view value = assignment.substr(equals + 1);
  const EntryPropertyKey* key = FindEntryPropertyKey(name);
  // A print-only key has no reader and is reported like an unknown key.
  if (key == nullptr || key->read == nullptr) {
    return Status::InvalidArgument("没有这个属性: " + std::string(name));
  }
  if (Status read = key->read(value, reach, changes); !read.ok()) {
    // The reader's message is wrapped with the key name and the quoted value, so the reader itself
    // only needs to say what was wrong.
    return Status::InvalidArgument(std::string(name) + " 的" + read.message() + ": \"" +
                                   std::string(value) + "\"");
  }
  return Status::Ok();
}

std::string PrintEntryProperties(const EntryPropertyView& view) {
  std::string out;
  for (const EntryPropertyKey& key : kKeys) {
    // Set-only keys are skipped, and so are printers that return none. Every other key gives one
    // "name=value" line.
    if (key.print == nullptr) {
      continue;
    }
    if (std::optional<std::string> value = key.print(view)) {
      out.append(key.name).append("=").append(*value).append("\n");
    }
  }
  return out;
}

std::string EntryPropertyKeysHelp() {
  std::string out = "Keys (0|1 switch an option off/on):\n";
  std::string spreading;
  for (const EntryPropertyKey& key : kKeys) {
    std::string left = "  " + std::string(key.name) + "=" + std::string(key.value);
    // The left column is padded to 30 bytes, or to one space past its length when it is longer.
    // For example, a 34-byte column becomes 35.
    left.resize(std::max<size_t>(left.size() + 1, 30), ' ');
    out += left + std::string(key.meaning) + "\n";
    if (key.spreads) {
      // The names of spreading keys are collected in table order and joined with ", " for the
      // closing help line.
      spreading += (spreading.empty() ? "" : ", ") + std::string(key.name);
    }
  }
  out +=
      "Without KEY=VALUE the entry's properties are printed in this form.\n"
      "With --with-descendants these keys also go to every entry below N: " +
      spreading + ".\n";
  return out;
}

Status ApplyEntryPropertyChanges(Workbench& workbench, NodeHandle entry,
                                 const EntryPropertyChanges& changes) {
  // The editor's pages act on the workbench's current entry and marked entries; only the font
  // below uses `entry` directly.
  EntryPropertyEditor editor(workbench);
  const EntryProperties& p = changes.properties;
  // Pages are applied in a fixed order: icons, permissions, music, page flip, PDF, other, summary,
  // font. The first failure returns at once and leaves the pages before it applied.
  if (changes.icons) {
    // selected_icon_same is false here, so the selected icon byte is written as well. Icons and
    // permissions each also write p.other.display.
    if (Status status = editor.ApplyIcons(p.icons, p.other.display, false); !status.ok()) {
      return status;
    }
  }
  if (changes.permissions) {
    if (Status status = editor.ApplyPermissions(p.permissions, p.other.display); !status.ok()) {
      return status;
    }
  }
  if (changes.music) {
    // Whether the music should start playing is dropped here; only a failure matters.
    if (Result<bool> played = editor.ApplyMusic(p.music); !played.ok()) {
      return played.status();
    }
  }
  if (changes.page_flip) {
    if (Status status = editor.ApplyPageFlip(p.page_flip); !status.ok()) {
      return status;
    }
  }
  if (changes.pdf) {
    if (Status status = editor.ApplyPdf(p.pdf); !status.ok()) {
      return status;
    }
  }
  if (changes.other) {
    if (Status status = editor.ApplyOther(p.other); !status.ok()) {
      return status;
    }
  }
  if (changes.summary) {
    if (Status status = editor.StoreSummary(*changes.summary); !status.ok()) {
      return status;
    }
  }
  if (changes.font) {
    // The font is changed through CatalogueEditor::SetFont for `entry`, not through the property
    // editor.
    if (Status status = CatalogueEditor(workbench).SetFont(entry, *changes.font); !status.ok()) {
      return status;
    }
  }
  return Status::Ok();
}

}  // namespace mz
