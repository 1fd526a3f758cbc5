// Arbitrary bytes as an interface language file. Loading must end, never crash; every
// text it leaves is valid UTF-8 without NUL (the window shows them all), and the tables
// keep their shape: 170 message slots, four tabs, three password words.
#include <string>
#include <string_view>

#include "app/language.h"
#include "base/gbk.h"
#include "fuzz_target.h"

namespace {

// GB18030 holds every character, so encoding fails only on invalid UTF-8.
bool Shown(std::string_view text) {
  return mz::local_text::FromUtf8(text).ok() && text.find('\0') == std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes =
      size == 0 ? std::string_view() : std::string_view(reinterpret_cast<const char*>(data), size);
  mz::LanguageTable table;
  table.LoadBytes(bytes);
  MZ_FUZZ_CHECK(table.foreign());
  for (int slot = 0; slot <= mz::LanguageTable::kMessageSlots + 1; ++slot) {
    MZ_FUZZ_CHECK(Shown(table.Message(slot)));
  }
  for (int button = 1; button <= 97; ++button) {
    if (auto caption = table.ToolbarCaption(button)) {
      MZ_FUZZ_CHECK(Shown(*caption));
    }
    if (auto text = table.ControlText("SButtonCa", "SpeedButton" + std::to_string(button))) {
      MZ_FUZZ_CHECK(Shown(*text));
      MZ_FUZZ_CHECK(!table.ToolbarCaption(button).has_value());
    }
  }
  for (const std::string& text : table.tab_captions()) {
    MZ_FUZZ_CHECK(Shown(text));
  }
  for (const std::string& text : table.password_words()) {
    MZ_FUZZ_CHECK(Shown(text));
  }
  if (auto text = table.ControlText("MainMenu", "File")) {
    MZ_FUZZ_CHECK(Shown(*text));
  }
  MZ_FUZZ_CHECK(table.message_box_caption() == "MZWS 8.9.6");
  return 0;
}
