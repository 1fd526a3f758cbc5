// Arbitrary bytes as a settings export file. Only a file of the exact layout may be
// taken; what is taken writes back to a file that reads the same again, and the
// fields the file may not change keep the base's values.
#include <string>
#include <string_view>

#include "app/book_settings_file.h"
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes =
      size == 0 ? std::string_view() : std::string_view(reinterpret_cast<const char*>(data), size);
  mz::BookSettings base;
  base.record.set_notes_file_name("202601010000.bj");
  base.record.set_resource_pack_size(1234);
  base.header.set_entry_count(7);
  base.comment_address = "https://example.org/";

  const mz::Result<mz::BookSettings> parsed = mz::ParseSettingsFile(bytes, base);
  if (!parsed.ok()) {
    MZ_FUZZ_CHECK(!parsed.status().message().empty());
    return 0;
  }
  MZ_FUZZ_CHECK(size == mz::kSettingsFileSize);
  MZ_FUZZ_CHECK(parsed->record.notes_file_name() == "202601010000.bj");
  MZ_FUZZ_CHECK(parsed->record.resource_pack_size() == 1234);
  MZ_FUZZ_CHECK(parsed->header.entry_count() == 7);
  MZ_FUZZ_CHECK(parsed->comment_address == base.comment_address);

  const std::string again = mz::FormatSettingsFile(*parsed);
  const mz::Result<mz::BookSettings> reparsed = mz::ParseSettingsFile(again, base);
  MZ_FUZZ_CHECK(reparsed.ok());
  MZ_FUZZ_CHECK(reparsed->record == parsed->record);
  MZ_FUZZ_CHECK(reparsed->header == parsed->header);
  MZ_FUZZ_CHECK(reparsed->opening_mode == parsed->opening_mode);
  return 0;
}
