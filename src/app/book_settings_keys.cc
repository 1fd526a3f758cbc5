/*
 * Builds the table of every BookSettingKey once, and uses it to look keys up, read KEY=VALUE
 * assignments, print a book's settings and print the help. Small builders for switches, whole
 * numbers, texts and fixed choices each wrap a getter and a setter into a print function and a
 * read function that carry the checks of their kind. Each read function checks the whole value
 * first and calls the setter only when it passes, so a refused value leaves the settings as they
 * were. The order of the table is the order of printing and of the help.
 */
#include "app/book_settings_keys.h"

#include <charconv>
#include <optional>
#include <vector>

#include "base/gbk.h"

namespace mz {
namespace {

using Record = BookSettingsRecord;

// Longest title and notice the dialog takes, in GBK bytes.
constexpr size_t kMaxTitleBytes = 60;
// Both limits count GBK bytes, not characters: a Chinese character takes two bytes, so the title
// holds 30 of them or 60 ASCII letters.
constexpr size_t kMaxNoticeBytes = 80;

// Takes the value only when the whole text is one decimal number in range: "12a", " 5", "+5" and
// "" are all refused, because from_chars takes no leading space or plus sign and the parse must
// end at the text's end; "007" passes as 7.
std::optional<long long> Number(std::string_view text, long long lowest, long long highest) {
  long long value = 0;
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || failure != std::errc() || end != text.data() + text.size() ||
      value < lowest || value > highest) {
    return std::nullopt;
  }
  return value;
}

// The message gives the form the key expects, the same form its help line shows.
Status WrongValue(std::string_view form) {
  return Status::InvalidArgument("值不对，应为 " + std::string(form));
}

// A switch: "1" on, "0" off.
BookSettingKey Switch(std::string_view name, std::string_view meaning,
                      std::function<bool(const BookSettings&)> get,
                      std::function<void(BookSettings&, bool)> set) {
  // Prints only "0" or "1", but reads any number equal to 0 or 1, so "01" turns the switch on.
  return {name, "0|1", meaning, [get](const BookSettings& s) { return get(s) ? "1" : "0"; },
          [set](std::string_view value, BookSettings& s) {
            // Number already limits the value to 0 or 1, so the comparison below only tells which.
            const std::optional<long long> on = Number(value, 0, 1);
            if (!on) {
              return WrongValue("0|1");
            }
            set(s, *on == 1);
            return Status::Ok();
          }};
}

// Binds a getter and a setter of the record through member pointers, so one table line covers a
// plain record flag.
BookSettingKey RecordSwitch(std::string_view name, std::string_view meaning,
                            bool (Record::*get)() const, void (Record::*set)(bool)) {
  return Switch(
      name, meaning, [get](const BookSettings& s) { return (s.record.*get)(); },
      [set](BookSettings& s, bool on) { (s.record.*set)(on); });
}

// Every hidden-menu key reads and writes the record's menu flags for the HiddenMenu value it
// captures.
BookSettingKey MenuFlag(std::string_view name, std::string_view meaning, HiddenMenu menu) {
  return Switch(
      name, meaning, [menu](const BookSettings& s) { return s.record.menu_hidden(menu); },
      [menu](BookSettings& s, bool hidden) { s.record.set_menu_hidden(menu, hidden); });
}

// For keys whose value is an integer range; `form` is the text shown in the help and in the error
// message.
BookSettingKey WholeNumber(std::string_view name, std::string_view form, std::string_view meaning,
                           long long lowest, long long highest,
                           std::function<long long(const BookSettings&)> get,
                           std::function<void(BookSettings&, long long)> set) {
  // The setter only ever gets a value already inside [lowest, highest], so the narrowing casts in
  // the table keep the value: upgrade-level takes 1..255 and fits its uint8_t.
  return {name, form, meaning, [get](const BookSettings& s) { return std::to_string(get(s)); },
          [form, lowest, highest, set](std::string_view value, BookSettings& s) {
            const std::optional<long long> number = Number(value, lowest, highest);
            if (!number) {
              return WrongValue(form);
            }
            set(s, *number);
            return Status::Ok();
          }};
}

// A GBK text of at most `max_bytes`, given and printed as UTF-8.
BookSettingKey Text(std::string_view name, std::string_view form, std::string_view meaning,
                    size_t max_bytes, std::function<std::string(const BookSettings&)> get,
                    std::function<void(BookSettings&, std::string)> set) {
  // The stored text is GBK; printing uses the lossy conversion to UTF-8, so printing has no
  // failure path.
  return {name, form, meaning, [get](const BookSettings& s) { return gbk::ToUtf8Lossy(get(s)); },
          [form, max_bytes, set](std::string_view value, BookSettings& s) {
            // The UTF-8 value is converted to GBK before anything else, so the length limit below
            // is measured in GBK bytes.
            Result<std::string> text = gbk::FromUtf8(value);
            if (!text.ok()) {
              return Status::InvalidArgument("文字不能用国标码表示");
            }
            // A line break is refused as well as an overlong text, so the printed KEY=VALUE of a
            // text read here stays on one line.
            if (text->size() > max_bytes || text->find_first_of("\r\n") != std::string::npos) {
              return WrongValue(form);
            }
            set(s, std::move(*text));
            return Status::Ok();
          }};
}

// A name as assignments give it, paired with the value it stands for.
template <typename Value>
struct Choice {
  std::string_view name;
  Value value;
};

// N is deduced from the array, so a table is passed with no separate count.
template <typename Value, size_t N>
BookSettingKey Choices(std::string_view name, std::string_view form, std::string_view meaning,
                       const Choice<Value> (&choices)[N],
                       std::function<Value(const BookSettings&)> get,
                       std::function<void(BookSettings&, Value)> set) {
  // The array is copied into a vector so that each lambda carries its own copy of the table.
  const std::vector<Choice<Value>> table(std::begin(choices), std::end(choices));
  return {name, form, meaning,
          [table, get](const BookSettings& s) {
            const Value value = get(s);
            for (const Choice<Value>& choice : table) {
              if (choice.value == value) {
                return std::string(choice.name);
              }
            }
            // A stored value with no name in the table prints as its number; reading still takes
            // only the names.
            return std::to_string(static_cast<int>(value));
          },
          [table, form, set](std::string_view value, BookSettings& s) {
            // Names match exactly, so "Whole" or " whole" is refused.
            for (const Choice<Value>& choice : table) {
              if (choice.name == value) {
                set(s, choice.value);
                return Status::Ok();
              }
            }
            return WrongValue(form);
          }};
}

// These names are the only ones assignments may use, and the ones printing shows.
constexpr Choice<PictureFit> kPictureFits[] = {
    {"normal", PictureFit::kNormal},
    {"whole", PictureFit::kWhole},
    {"height", PictureFit::kHeight},
    {"width", PictureFit::kWidth},
};

// Read-only mode is printed but never chosen: the dialog offers normal and browse.
constexpr Choice<OpeningMode> kOpeningModes[] = {
    {"normal", OpeningMode::kNormal},
    {"browse", OpeningMode::kBrowse},
};

// Names must be unique: FindBookSettingKey returns the first match, so a later key with the same
// name could never be read.
std::vector<BookSettingKey> BuildKeys() {
  using S = BookSettings;
  // Some keys write the header, not the record. allow-saved-password is inverted: "1" stores
  // remember_password_off as 0. browse-floating-window prints 1 for any nonzero header byte.
  // comment-address is kept as UTF-8, so its getter converts to GBK and its setter converts back,
  // which keeps the GBK length check of Text.
  std::vector<BookSettingKey> keys = {
      Text(
          "title", "TEXT", "main window title (at most 60 GBK bytes)", kMaxTitleBytes,
          [](const S& s) { return s.record.window_title(); },
          [](S& s, std::string text) {
            // The record sets title and notice together, so each key passes the other's current
            // value along to keep it.
            s.record.set_title_and_notice(text, s.record.foot_notice());
          }),
      Text(
          "notice", "TEXT", "foot notice of the main window (at most 80 GBK bytes)",
          kMaxNoticeBytes, [](const S& s) { return s.record.foot_notice(); },
          [](S& s, std::string text) {
            // Same as the title key, with the current title kept.
            s.record.set_title_and_notice(s.record.window_title(), text);
          }),
      RecordSwitch("music-at-start", "music or video on at start", &Record::music_at_start,
                   &Record::set_music_at_start),
      RecordSwitch("music-progress-bar", "show a progress bar while music plays",
                   &Record::music_progress_bar, &Record::set_music_progress_bar),
      RecordSwitch("music-follows-entries", "music on and off with the entries that have it",
                   &Record::music_follows_entries, &Record::set_music_follows_entries),
      RecordSwitch("music-no-loop", "music is not repeated", &Record::music_no_loop,
                   &Record::set_music_no_loop),
      RecordSwitch("next-entry-after-music", "go to the next entry when its music ends",
                   &Record::next_entry_after_music, &Record::set_next_entry_after_music),
      RecordSwitch("web-double-click-scroll", "a double click scrolls a web page",
                   &Record::web_double_click_scroll, &Record::set_web_double_click_scroll),
      WholeNumber(
          "scroll-speed", "1..200", "speed of that scrolling", 1, 200,
          [](const S& s) { return s.record.scroll_speed(); },
          [](S& s, long long v) { s.record.set_scroll_speed(static_cast<int>(v)); }),
      RecordSwitch("pdf-toolbar-hidden", "PDF files show no toolbar", &Record::pdf_toolbar_hidden,
                   &Record::set_pdf_toolbar_hidden),
      RecordSwitch("hidden-entries-in-new-window", "hidden entries open in a new window",
                   &Record::hidden_entries_in_new_window,
                   &Record::set_hidden_entries_in_new_window),
      RecordSwitch("catalogue-hidden-on-open", "the catalogue is hidden when the book opens",
                   &Record::catalogue_hidden_on_open, &Record::set_catalogue_hidden_on_open),
      RecordSwitch("floating-window-off", "no floating window in normal mode",
                   &Record::floating_window_off_in_normal_mode,
                   &Record::set_floating_window_off_in_normal_mode),
      Choices<PictureFit>(
          "picture-fit", "normal|whole|height|width", "how pictures are shown", kPictureFits,
          [](const S& s) { return s.record.picture_fit(); },
          [](S& s, PictureFit fit) { s.record.set_picture_fit(fit); }),
      RecordSwitch("picture-icons-hidden", "no picture operation icons",
                   &Record::picture_icons_hidden, &Record::set_picture_icons_hidden),
      RecordSwitch("comments-shown", "show the comment button", &Record::comments_shown,
                   &Record::set_comments_shown),
      Text(
          "comment-address", "TEXT", "address of the comment page", 1024,
          [](const S& s) { return gbk::FromUtf8Lossy(s.comment_address); },
          [](S& s, std::string text) { s.comment_address = gbk::ToUtf8Lossy(text); }),
      RecordSwitch("font-zoom-icons", "plain-text documents show the font zoom icons",
                   &Record::font_zoom_icons_shown, &Record::set_font_zoom_icons_shown),
      WholeNumber(
          "home-entry", "N", "the home icon goes to entry N (1 = the first)", 0, 99999,
          [](const S& s) { return s.record.home_entry_index() + 1LL; },
          [](S& s, long long n) {
            // Printing shows index + 1 and reading stores n − 1: "5" gives index 4, and "0" and
            // "1" both give index 0.
            s.record.set_home_entry_index(static_cast<uint32_t>(n > 0 ? n - 1 : 0));
          }),
      {"opening-mode", "normal|browse", "how the book opens after save-as (read-only is kept)",
       [](const S& s) {
         switch (s.opening_mode) {
           case OpeningMode::kNormal:
             return std::string("normal");
           case OpeningMode::kReadOnly:
             return std::string("read-only");
           case OpeningMode::kBrowse:
             return std::string("browse");
         }
         // A value outside the three modes prints as normal.
         return std::string("normal");
       },
       [](std::string_view value, S& s) {
         // Only the names in kOpeningModes are taken; this sets the settings' opening_mode, not a
         // record field.
         for (const Choice<OpeningMode>& choice : kOpeningModes) {
           if (choice.name == value) {
             s.opening_mode = choice.value;
             return Status::Ok();
           }
         }
         return WrongValue("normal|browse");
       }},
      Switch(
          "browse-floating-window", "browse mode: show the floating window",
          [](const S& s) { return s.header.browse_floating_window() != 0; },
          [](S& s, bool on) { s.header.set_browse_floating_window(on ? 1 : 0); }),
      RecordSwitch("toolbar-hidden", "browse mode: no toolbar", &Record::toolbar_hidden,
                   &Record::set_toolbar_hidden),
      RecordSwitch("settings-option-hidden", "browse mode: no options button",
                   &Record::settings_option_hidden, &Record::set_settings_option_hidden),
      RecordSwitch("full-screen", "browse mode: full screen at start",
                   &Record::full_screen_at_start, &Record::set_full_screen_at_start),
      RecordSwitch("empty-content-hidden", "browse mode: entries without content not shown",
                   &Record::empty_content_hidden, &Record::set_empty_content_hidden),
      RecordSwitch("desktop-shortcut", "browse mode: the e-book makes a desktop shortcut",
                   &Record::desktop_shortcut, &Record::set_desktop_shortcut),
      RecordSwitch("multi-link-package", "pages are packed with all they link to",
                   &Record::multi_link_package, &Record::set_multi_link_package),
      RecordSwitch("space-enter-page-turn-off", "Space and Enter do not turn pages",
                   &Record::space_enter_page_turn_off, &Record::set_space_enter_page_turn_off),
      RecordSwitch("catalogue-expanded", "every catalogue entry expanded at start",
                   &Record::catalogue_expanded_at_start, &Record::set_catalogue_expanded_at_start),
      RecordSwitch("magnifier-option-hidden", "no magnifier among the more options",
                   &Record::magnifier_option_hidden, &Record::set_magnifier_option_hidden),
      RecordSwitch("skin-option-hidden", "no skin settings among the more options",
                   &Record::skin_option_hidden, &Record::set_skin_option_hidden),
      RecordSwitch("attachment-save-as-hidden", "no save-as button for attachments",
                   &Record::attachment_save_as_hidden, &Record::set_attachment_save_as_hidden),
      RecordSwitch("catalogue-export-menu-hidden", "no export menu on the catalogue",
                   &Record::catalogue_export_menu_hidden,
                   &Record::set_catalogue_export_menu_hidden),
      RecordSwitch("office-only", "office documents open only in the office programs",
                   &Record::office_documents_only_in_office,
                   &Record::set_office_documents_only_in_office),
      WholeNumber(
          "free-reading-count", "0..99999", "entries readable before the reading password is asked",
          0, 99999, [](const S& s) { return s.header.free_reading_count(); },
          [](S& s, long long n) { s.header.set_free_reading_count(static_cast<uint32_t>(n)); }),
      Switch(
          "allow-saved-password", "readers may have the password remembered",
          [](const S& s) { return s.header.remember_password_off() == 0; },
          [](S& s, bool on) { s.header.set_remember_password_off(on ? 0 : 1); }),
      MenuFlag("hide-file-menu", "hide the File menu", HiddenMenu::kFile),
      MenuFlag("hide-make-executable", "hide the make-executable command",
               HiddenMenu::kMakeExecutable),
      MenuFlag("hide-password-menu", "hide the password menu", HiddenMenu::kPasswordChange),
      MenuFlag("hide-settings-menu", "hide the settings menu", HiddenMenu::kSettings),
      MenuFlag("hide-print-menu", "hide the print command", HiddenMenu::kPrint),
      MenuFlag("hide-help-menu", "hide the help menu and button", HiddenMenu::kHelp),
      MenuFlag("hide-information-menu", "hide the software information",
               HiddenMenu::kSoftwareInformation),
      MenuFlag("hide-assistant-menu", "hide the assistant menu", HiddenMenu::kAssistant),
      MenuFlag("hide-merge-import", "hide the merge-import command", HiddenMenu::kMergeImport),
      MenuFlag("hide-text-export", "hide the text export command", HiddenMenu::kTextExport),
      MenuFlag("hide-recent-files", "hide the recent files menu", HiddenMenu::kRecentFiles),
      MenuFlag("hide-notes-button", "hide the reading notes button", HiddenMenu::kNotesButton),
      MenuFlag("hide-annotations", "hide the annotation commands", HiddenMenu::kAnnotation),
      RecordSwitch("hide-catalogue-icon", "hide the catalogue show/hide icon",
                   &Record::catalogue_icon_hidden, &Record::set_catalogue_icon_hidden),
      RecordSwitch("hide-back-forward-icons", "hide the back and forward icons",
                   &Record::back_forward_icons_hidden, &Record::set_back_forward_icons_hidden),
      RecordSwitch("hide-page-icons", "hide the previous and next page icons",
                   &Record::page_icons_hidden, &Record::set_page_icons_hidden),
      RecordSwitch("hide-home-icon", "hide the home icon", &Record::home_icon_hidden,
                   &Record::set_home_icon_hidden),
      RecordSwitch("hide-find-icon", "hide the find icon", &Record::find_icon_hidden,
                   &Record::set_find_icon_hidden),
      RecordSwitch("hide-print-icon", "hide the print icon", &Record::print_icon_hidden,
                   &Record::set_print_icon_hidden),
      RecordSwitch("hide-options-icon", "hide the more-options icon", &Record::options_icon_hidden,
                   &Record::set_options_icon_hidden),
      RecordSwitch("hide-about-icon", "hide the about icon", &Record::about_icon_hidden,
                   &Record::set_about_icon_hidden),
      WholeNumber(
          "start-click-delay", "0..60", "start screen: seconds before a click enters", 0, 60,
          [](const S& s) { return s.record.start_click_delay(); },
          [](S& s, long long v) { s.record.set_start_click_delay(static_cast<int32_t>(v)); }),
      WholeNumber(
          "start-auto-close", "2..60", "start screen: seconds before it closes", 2, 60,
          [](const S& s) { return s.record.start_auto_close(); },
          [](S& s, long long v) { s.record.set_start_auto_close(static_cast<int32_t>(v)); }),
      WholeNumber(
          "start-width", "0..9999", "start screen width (0: default)", 0, 9999,
          [](const S& s) { return s.record.start_screen_width(); },
          [](S& s, long long v) { s.record.set_start_screen_width(static_cast<int32_t>(v)); }),
      WholeNumber(
          "start-height", "0..9999", "start screen height (0: default)", 0, 9999,
          [](const S& s) { return s.record.start_screen_height(); },
          [](S& s, long long v) { s.record.set_start_screen_height(static_cast<int32_t>(v)); }),
      WholeNumber(
          "end-width", "0..9999", "end screen width (0: default)", 0, 9999,
          [](const S& s) { return s.record.end_screen_width(); },
          [](S& s, long long v) { s.record.set_end_screen_width(static_cast<int32_t>(v)); }),
      WholeNumber(
          "end-height", "0..9999", "end screen height (0: default)", 0, 9999,
          [](const S& s) { return s.record.end_screen_height(); },
          [](S& s, long long v) { s.record.set_end_screen_height(static_cast<int32_t>(v)); }),
      WholeNumber(
          "end-close-delay", "0..60", "end screen: seconds before it closes", 0, 60,
          [](const S& s) { return s.record.end_close_delay(); },
          [](S& s, long long v) { s.record.set_end_close_delay(static_cast<int32_t>(v)); }),
      WholeNumber(
          "upgrade-level", "1..255", "catalogue level that upgrade files load into", 1, 255,
          [](const S& s) { return s.record.upgrade_level(); },
          [](S& s, long long v) { s.record.set_upgrade_level(static_cast<uint8_t>(v)); }),
  };
  return keys;
}

}  // namespace

std::span<const BookSettingKey> BookSettingKeys() {
  // Built on the first call only, and C++ guarantees a single initialisation even across threads;
  // the vector lives until the program exits, so the returned span and any pointer
  // FindBookSettingKey gives stay valid.
  static const std::vector<BookSettingKey> keys = BuildKeys();
  return keys;
}

// A linear search in table order.
const BookSettingKey* FindBookSettingKey(std::string_view name) {
  // Names compare exactly, case included.
  for (const BookSettingKey& key : BookSettingKeys()) {
    if (key.name == name) {
      return &key;
    }
  }
  return nullptr;
}

Status ReadBookSettingAssignment(std::string_view assignment, BookSettings& settings) {
  // Splits at the first '=', so the value may itself hold '=': "comment-address=a=b" sets the
  // address to "a=b".
  const size_t equals = assignment.find('=');
  if (equals == std::string_view::npos) {
    return Status::InvalidArgument("不是 KEY=VALUE 的形式: " + std::string(assignment));
  }
  // The name is not trimmed: "title =x" looks for a key "title " and finds none, and an empty name
  // finds none either.
  const std::string_view name = assignment.substr(0, equals);
  const BookSettingKey* key = FindBookSettingKey(name);
  if (key == nullptr) {
    return Status::InvalidArgument("没有这个设置: " + std::string(name));
  }
  // The key's message is prefixed with its name, e.g. "scroll-speed: " followed by the wrong-value
  // text; the key has already left the settings unchanged.
  if (Status read = key->read(assignment.substr(equals + 1), settings); !read.ok()) {
    return Status::InvalidArgument(std::string(name) + ": " + read.message());
  }
  return Status::Ok();
}

std::string PrintBookSettings(const BookSettings& settings) {
  std::string lines;
  for (const BookSettingKey& key : BookSettingKeys()) {
    // One line for each key, in table order, with each value in UTF-8 from the key's print.
    lines += std::string(key.name) + "=" + key.print(settings) + "\n";
  }
  return lines;
}

std::string BookSettingKeysHelp() {
  std::string help = "Settings (KEY=VALUE):\n";
  for (const BookSettingKey& key : BookSettingKeys()) {
    std::string left = "  " + std::string(key.name) + "=" + std::string(key.value);
    // Pads the key and form to 42 characters with at least one space: "  title=TEXT" (12
    // characters) gains 30 spaces, and a 45-character left column gets one.
    left.resize(std::max<size_t>(left.size() + 1, 42), ' ');
    help += left + std::string(key.meaning) + "\n";
  }
  return help;
}

}  // namespace mz
