// The interface texts that a language file can replace: the message table, toolbar
// captions, tab captions, password prompt words and named control texts.
//
// The tables start with the Chinese defaults. Loading "slanguage.ini" (beside the
// program, or in a browse-mode book's resource folder) switches the window to the
// foreign-language layout and replaces whatever texts the file names; a missing key
// keeps the current text. All texts are UTF-8.
#pragma once

#include <array>
#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace mz {

class LanguageTable {
 public:
  // Message slots are numbered 1 to kMessageSlots ("mstsarr" + n).
  static constexpr int kMessageSlots = 170;
  static constexpr int kTabs = 4;

  LanguageTable();

  // The text of slot n; empty for a slot without text or out of range.
  const std::string& Message(int slot) const;
  // The caption of toolbar button n ("SpeedButton" + n) when it has a caption slot.
  std::optional<std::string> ToolbarCaption(int button) const;
  const std::array<std::string, kTabs>& tab_captions() const { return tab_captions_; }
  // "阅读密码", "目录密码", "打开图书密码" or their replacements.
  const std::array<std::string, 3>& password_words() const { return password_words_; }
  const std::string& message_box_caption() const { return message_box_caption_; }
  // Empty until a language file names the application.
  const std::string& application_title() const { return application_title_; }
  // Set once a language file was loaded: the window uses the foreign-language layout and
  // the book's search display becomes the single list.
  bool foreign() const { return foreign_; }

  // A text for a control the window finds by name: section "SButtonHint" (hints),
  // "SButtonCa" (captions of buttons without a caption slot), "ColorButtonCa",
  // "ButtonCa", "LableCa", "POPMENU1", "POPMENU2", and "MainMenu" with the keys
  // "File", "Document", "Password", "Print", "Settings", "Help" and "Information" for
  // the menu bar; nullopt when the file gave none.
  std::optional<std::string> ControlText(std::string_view section, std::string_view key) const;

  // Applies the language file at path; returns false (changing nothing) when there is
  // no file. In section "USERTS" a "|" stands for a line break. Only the first
  // megabyte is read; a line that cannot be decoded is skipped, so a damaged or partial
  // file replaces what it holds and keeps the defaults for the rest.
  bool Load(const std::filesystem::path& path);
  // The same for the file's bytes (GB18030, or the Windows code page 936).
  void LoadBytes(std::string_view bytes);

  // The deferred message display: a message code is queued while an operation runs and
  // the window shows the queued texts when it is idle again.
  void Defer(int code) { deferred_.push_back(code); }
  // The text of the oldest queued message, removed from the queue; nullopt when empty.
  std::optional<std::string> NextDeferred();

 private:
  std::array<std::string, kMessageSlots + 1> messages_;  // [0] unused
  std::map<int, std::string> toolbar_captions_;
  std::array<std::string, kTabs> tab_captions_;
  std::array<std::string, 3> password_words_;
  std::string message_box_caption_;
  std::string application_title_;
  bool foreign_ = false;
  std::map<std::pair<std::string, std::string>, std::string, std::less<>> control_texts_;
  std::deque<int> deferred_;
};

}  // namespace mz
