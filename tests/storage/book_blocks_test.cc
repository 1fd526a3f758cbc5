// Field offsets of the book header, the book settings record and the text format
// block.
#include <gtest/gtest.h>

#include <vector>

#include "field_check.h"
#include "storage/book_header.h"
#include "storage/book_settings_record.h"
#include "storage/text_format_block.h"

namespace mz {
namespace {

using testing::CheckField;
using testing::FieldCase;
using testing::Sequence;
using testing::ShortStringBytes;

// True when the span's bytes equal the given bytes, in the same order and length.
template <typename Span>
bool Holds(Span span, const std::vector<uint8_t>& bytes) {
  return std::vector<uint8_t>(span.begin(), span.end()) == bytes;
}

// Copies the given bytes into the start of the span, which must be at least as long.
template <typename Span>
void Fill(Span span, const std::vector<uint8_t>& bytes) {
  std::copy(bytes.begin(), bytes.end(), span.begin());
}

// A four-byte little-endian field case for a uint32 accessor pair.
template <typename R>
FieldCase<R> U32Case(const char* field, size_t offset, void (R::*set)(uint32_t),
                     uint32_t (R::*get)() const) {
  // The value depends on the offset, so cases at different offsets never write the same bytes. At
  // offset 56 the value is 0x0102033C, written as 3C 03 02 01.
  const uint32_t value = 0x01020304u + static_cast<uint32_t>(offset);
  return {field,
          offset,
          {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
           static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)},
          [set, value](R& r) { (r.*set)(value); },
          [get, value](const R& r) { return (r.*get)() == value; }};
}

template <typename R>
FieldCase<R> U8Case(const char* field, size_t offset, void (R::*set)(uint8_t),
                    uint8_t (R::*get)() const) {
  // The value is the offset's low byte; at 129 it is 0x81. Every U8Case offset here is below 256.
  const auto value = static_cast<uint8_t>(offset);
  return {field,
          offset,
          {value},
          [set, value](R& r) { (r.*set)(value); },
          [get, value](const R& r) { return (r.*get)() == value; }};
}

TEST(BookHeaderTest, EachAccessorWritesOnlyItsField) {
  using R = BookHeader;
  // Each case names a field and gives its byte offset, the exact bytes expected there, a setter
  // call and a getter check.
  const std::vector<FieldCase<R>> cases = {
      {"banner", 0, ShortStringBytes("welcome", 21), [](R& r) { r.set_banner("welcome"); },
       [](const R& r) { return r.banner() == "welcome"; }},
      {"writer version", 21, ShortStringBytes("8.9.6", 11),
       [](R& r) { r.set_writer_version("8.9.6"); },
       [](const R& r) { return r.writer_version() == "8.9.6"; }},
      U8Case<R>("first random byte", 32, &R::set_first_random_byte, &R::first_random_byte),
      {"reserved text", 33, ShortStringBytes("spare", 21),
       [](R& r) { r.set_reserved_text("spare"); },
       [](const R& r) { return r.reserved_text() == "spare"; }},
      U32Case<R>("entry count", 56, &R::set_entry_count, &R::entry_count),
      {"author", 60, ShortStringBytes("someone", 16), [](R& r) { r.set_author("someone"); },
       [](const R& r) { return r.author() == "someone"; }},
      {"save date", 76, ShortStringBytes("2024-03-05", 16),
       [](R& r) { r.set_save_date("2024-03-05"); },
       [](const R& r) { return r.save_date() == "2024-03-05"; }},
      {"reserved values",
       92,
       {0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0, 0, 0},
       [](R& r) {
         // The reserved values are consecutive little-endian int32s from 92: -1 is FF FF FF FF and
         // 2 is 02 00 00 00.
         r.set_reserved_value(0, -1);
         r.set_reserved_value(1, 2);
       },
       [](const R& r) { return r.reserved_value(0) == -1 && r.reserved_value(1) == 2; }},
      {"reserved random bytes", 107, Sequence(6, 1),
       [](R& r) { Fill(r.mutable_reserved_random_bytes(), Sequence(6, 1)); },
       [](const R& r) { return Holds(r.reserved_random_bytes(), Sequence(6, 1)); }},
      {"opening-mode bytes", 113, Sequence(4, 70),
       [](R& r) { Fill(r.mutable_opening_mode_bytes(), Sequence(4, 70)); },
       [](const R& r) { return Holds(r.opening_mode_bytes(), Sequence(4, 70)); }},
      U32Case<R>("document background", 120, &R::set_document_background_colour,
                 &R::document_background_colour),
      U32Case<R>("catalogue background", 124, &R::set_catalogue_background_colour,
                 &R::catalogue_background_colour),
      U8Case<R>("second random byte", 128, &R::set_second_random_byte, &R::second_random_byte),
      U8Case<R>("notice key", 129, &R::set_notice_key, &R::notice_key),
      {"open password", 130, Sequence(20, 10),
       [](R& r) { Fill(r.mutable_open_password_block(), Sequence(20, 10)); },
       [](const R& r) { return Holds(r.open_password_block(), Sequence(20, 10)); }},
      {"edit password", 150, Sequence(20, 40),
       [](R& r) { Fill(r.mutable_edit_password_block(), Sequence(20, 40)); },
       [](const R& r) { return Holds(r.edit_password_block(), Sequence(20, 40)); }},
      {"reading password", 170, Sequence(20, 80),
       [](R& r) { Fill(r.mutable_reading_password_block(), Sequence(20, 80)); },
       [](const R& r) { return Holds(r.reading_password_block(), Sequence(20, 80)); }},
      U32Case<R>("free-reading count", 192, &R::set_free_reading_count, &R::free_reading_count),
      U32Case<R>("catalogue text length", 196, &R::set_catalogue_text_length,
                 &R::catalogue_text_length),
      U32Case<R>("content section length", 200, &R::set_content_section_length,
                 &R::content_section_length),
      U32Case<R>("entry record size", 204, &R::set_entry_record_size, &R::entry_record_size),
      U32Case<R>("notice length", 208, &R::set_notice_length, &R::notice_length),
      U32Case<R>("link section length", 212, &R::set_link_section_length, &R::link_section_length),
      {"has settings title",
       216,
       {1},
       [](R& r) { r.set_has_settings_title(true); },
       [](const R& r) { return r.has_settings_title(); }},
      U8Case<R>("password prompt style", 217, &R::set_password_prompt_style,
                &R::password_prompt_style),
      U8Case<R>("browse floating window", 218, &R::set_browse_floating_window,
                &R::browse_floating_window),
      U8Case<R>("skin", 219, &R::set_skin, &R::skin),
      U8Case<R>("new book mark", 220, &R::set_new_book_mark, &R::new_book_mark),
      U8Case<R>("data generation", 223, &R::set_data_generation, &R::data_generation),
      {"page-flip book",
       224,
       {1},
       [](R& r) { r.set_page_flip_book(true); },
       [](const R& r) { return r.page_flip_book(); }},
      U8Case<R>("browse option", 225, &R::set_browse_option, &R::browse_option),
      U8Case<R>("header checksum", 227, &R::set_header_checksum, &R::header_checksum),
      U32Case<R>("file checksum", 228, &R::set_file_checksum, &R::file_checksum),
      U8Case<R>("remember password off", 232, &R::set_remember_password_off,
                &R::remember_password_off),
      {"big-file mode",
       233,
       {1},
       [](R& r) { r.set_big_file_mode(true); },
       [](const R& r) { return r.big_file_mode(); }},
      {"reserved tail", 234, Sequence(4, 7),
       [](R& r) { Fill(r.mutable_reserved_tail(), Sequence(4, 7)); },
       [](const R& r) { return Holds(r.reserved_tail(), Sequence(4, 7)); }},
      {"book marker", 238, ShortStringBytes("!!!marker!!!", 16),
       [](R& r) { r.set_book_marker("!!!marker!!!"); },
       [](const R& r) { return r.book_marker() == "!!!marker!!!"; }},
  };
  // The same check runs on every case in the list.
  for (const FieldCase<R>& field_case : cases) {
    CheckField(field_case);
  }
}

TEST(BookSettingsRecordTest, TitleTextSplitsIntoWindowTitleAndFootNotice) {
  // The text splits at the first "!end!" only, and everything after it is the notice. For example,
  // "a!end!b!end!c" gives "a" and "b!end!c". A missing separator leaves the notice empty.
  const struct {
    const char* text;
    const char* title;
    const char* notice;
  } cases[] = {
      {"Title!end!Notice", "Title", "Notice"}, {"Title", "Title", ""},
      {"!end!Notice", "", "Notice"},           {"Title!end!", "Title", ""},
      {"a!end!b!end!c", "a", "b!end!c"},       {"", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    BookSettingsRecord record;
    record.set_title_text(c.text);
    EXPECT_EQ(record.window_title(), c.title);
    EXPECT_EQ(record.foot_notice(), c.notice);
  }
}

TEST(BookSettingsRecordTest, EachAccessorWritesOnlyItsField) {
  using R = BookSettingsRecord;
  const std::vector<FieldCase<R>> cases = {
      {"title text", 0, ShortStringBytes("Title!end!Notice", 129),
       [](R& r) { r.set_title_text("Title!end!Notice"); },
       [](const R& r) { return r.title_text() == "Title!end!Notice"; }},
      U32Case<R>("cover length", 220, &R::set_cover_length, &R::cover_length),
      U32Case<R>("annotation length", 232, &R::set_annotation_length, &R::annotation_length),
      {"notes file name", 268, ShortStringBytes("240305070809.bj", 21),
       [](R& r) { r.set_notes_file_name("240305070809.bj"); },
       [](const R& r) { return r.notes_file_name() == "240305070809.bj"; }},
      U32Case<R>("header picture length", 292, &R::set_header_picture_length,
                 &R::header_picture_length),
      U32Case<R>("music section length", 296, &R::set_music_section_length,
                 &R::music_section_length),
      U32Case<R>("blocks before music", 300, &R::set_blocks_before_music_length,
                 &R::blocks_before_music_length),
      {"upgrade password", 305, Sequence(19, 30),
       [](R& r) { Fill(r.mutable_upgrade_password_field(), Sequence(19, 30)); },
       [](const R& r) { return Holds(r.upgrade_password_field(), Sequence(19, 30)); }},
      {"opening mode",
       324,
       {3},
       [](R& r) { r.set_opening_mode(OpeningMode::kBrowse); },
       [](const R& r) { return r.opening_mode() == OpeningMode::kBrowse; }},
      U32Case<R>("book picture length", 328, &R::set_book_picture_length, &R::book_picture_length),
      U32Case<R>("summary section length", 336, &R::set_summary_section_length,
                 &R::summary_section_length),
      {"start screen form",
       341,
       {6},
       [](R& r) { r.set_start_screen_form(ScreenFileForm::kWebPage); },
       [](const R& r) { return r.start_screen_form() == ScreenFileForm::kWebPage; }},
      U32Case<R>("reserved length", 348, &R::set_reserved_length, &R::reserved_length),
      U32Case<R>("resource pack size", 368, &R::set_resource_pack_size, &R::resource_pack_size),
      U32Case<R>("attachment data pos", 388, &R::set_attachment_data_pos, &R::attachment_data_pos),
      U32Case<R>("attachment tables pos", 400, &R::set_attachment_tables_pos,
                 &R::attachment_tables_pos),
      U32Case<R>("summary section pos", 424, &R::set_summary_section_pos, &R::summary_section_pos),
      {"end screen form",
       456,
       {3},
       [](R& r) { r.set_end_screen_form(ScreenFileForm::kGif); },
       [](const R& r) { return r.end_screen_form() == ScreenFileForm::kGif; }},
      U32Case<R>("external-link pack pos", 464, &R::set_external_link_pack_pos,
                 &R::external_link_pack_pos),
      U32Case<R>("external-link pack size", 468, &R::set_external_link_pack_size,
                 &R::external_link_pack_size),
      U32Case<R>("web template pack pos", 484, &R::set_web_template_pack_pos,
                 &R::web_template_pack_pos),
      U32Case<R>("web template pack size", 488, &R::set_web_template_pack_size,
                 &R::web_template_pack_size),
      U32Case<R>("configuration pack size", 588, &R::set_configuration_pack_size,
                 &R::configuration_pack_size),
  };
  for (const FieldCase<R>& field_case : cases) {
    CheckField(field_case);
  }
}

TEST(TextFormatBlockTest, EachAccessorWritesOnlyItsField) {
  using R = TextFormatBlock;
  const std::vector<FieldCase<R>> cases = {
      {"font name", 0, ShortStringBytes("SimSun", 51), [](R& r) { r.set_font_name("SimSun"); },
       [](const R& r) { return r.font_name() == "SimSun"; }},
      {"font size",
       52,
       {10, 0, 0, 0},
       [](R& r) { r.set_font_size(10); },
       [](const R& r) { return r.font_size() == 10; }},
      {"font colour",
       56,
       {0x33, 0x22, 0x11, 0x00},
       [](R& r) { r.set_font_colour(0x112233); },
       [](const R& r) { return r.font_colour() == 0x112233u; }},
      {"font style",
       60,
       {5},
       [](R& r) { r.set_font_style(5); },
       [](const R& r) { return r.font_style() == 5; }},
      {"paragraph values",
       64,
       {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 0xFB, 0xFF, 0xFF, 0xFF},
       [](R& r) {
         // Five int32 paragraph values run from 64 to 83; values 1 to 4 and then -5, stored as FB
         // FF FF FF.
         for (size_t i = 0; i < 4; ++i) {
           r.set_paragraph_value(i, static_cast<int32_t>(i + 1));
         }
         r.set_paragraph_value(4, -5);
       },
       [](const R& r) { return r.paragraph_value(0) == 1 && r.paragraph_value(4) == -5; }},
  };
  for (const FieldCase<R>& field_case : cases) {
    CheckField(field_case);
  }
}

TEST(TextFormatBlockTest, LongFontNameIsCutToFiftyBytes) {
  TextFormatBlock block;
  // Sixty characters go in, and only the first 50 come back.
  block.set_font_name(std::string(60, 'f'));
  EXPECT_EQ(block.font_name(), std::string(50, 'f'));
  // Byte 51, just past the 51-byte name field, stays zero, so the cut name does not spill toward
  // the size field.
  EXPECT_EQ(block.bytes()[51], 0);  // the size field is untouched
}

}  // namespace
}  // namespace mz
