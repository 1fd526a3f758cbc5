// Book settings: every field of the settings record round-trips through save and
// reopen, and a reader written from the byte offsets of the format (not from our
// accessors) finds each value where the format puts it.
#include "app/book_settings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/book_settings_configuration.h"
#include "app/book_settings_file.h"
#include "app/book_settings_keys.h"
#include "base/gbk.h"
#include "storage/data_store.h"
#include "storage/password_block.h"
#include "support/book_file_edit.h"
#include "support/scripted_platform.h"
#include "support/temp_dir.h"

namespace mz {
namespace {

namespace fs = std::filesystem;
using R = BookSettingsRecord;

// One field: the accessor that sets it, where its bytes lie and what they must be, and
// the check that the accessor reads it back.
struct FieldCase {
  // The name SCOPED_TRACE shows when this case fails.
  const char* field;
  // A byte offset in the 656-byte record slice that SettingsRecordOnDisk cuts from the file.
  size_t offset;
  // The exact bytes expected from offset on. Four-byte integers are stored low byte first, as
  // Fixed32 reads them, and negative values in two's complement.
  std::vector<uint8_t> bytes;
  // Writes the case's value through the record's setter.
  std::function<void(R&)> set;
  // Checks the getter on the record after save and reopen.
  std::function<bool(const R&)> reads_back;
};

// Every case is applied to one record before one save, so two cases whose bytes overlapped would
// overwrite each other and one would fail. Integer values are the offset times 1000 plus 7 (180 →
// 180007), so a value found in another field's slot tells where it came from.
std::vector<FieldCase> AllFields() {
  // Three flags, web_double_click_scroll, pdf_toolbar_hidden and font_zoom_icons_shown, are set
  // false yet expect byte 1, so they are stored inverted. picture_fit kWidth is stored as byte 6.
  // The title case stores the length 11, then "Ti!end!Note".
  return {
      {"window_left",
       180,
       {39, 191, 2, 0},
       [](R& r) { r.set_window_left(180007); },
       [](const R& r) { return r.window_left() == 180007; }},
      {"window_top",
       184,
       {242, 255, 255, 255},
       [](R& r) { r.set_window_top(-14); },
       [](const R& r) { return r.window_top() == -14; }},
      {"window_width",
       188,
       {103, 222, 2, 0},
       [](R& r) { r.set_window_width(188007); },
       [](const R& r) { return r.window_width() == 188007; }},
      {"window_height",
       192,
       {7, 238, 2, 0},
       [](R& r) { r.set_window_height(192007); },
       [](const R& r) { return r.window_height() == 192007; }},
      {"main_window_colour",
       196,
       {167, 253, 2, 0},
       [](R& r) { r.set_main_window_colour(196007); },
       [](const R& r) { return r.main_window_colour() == 196007; }},
      {"menu_background_colour",
       200,
       {71, 13, 3, 0},
       [](R& r) { r.set_menu_background_colour(200007); },
       [](const R& r) { return r.menu_background_colour() == 200007; }},
      {"selected_menu_background_colour",
       204,
       {231, 28, 3, 0},
       [](R& r) { r.set_selected_menu_background_colour(204007); },
       [](const R& r) { return r.selected_menu_background_colour() == 204007; }},
      {"menu_text_colour",
       208,
       {135, 44, 3, 0},
       [](R& r) { r.set_menu_text_colour(208007); },
       [](const R& r) { return r.menu_text_colour() == 208007; }},
      {"selected_menu_text_colour",
       212,
       {39, 60, 3, 0},
       [](R& r) { r.set_selected_menu_text_colour(212007); },
       [](const R& r) { return r.selected_menu_text_colour() == 212007; }},
      {"button_colour",
       216,
       {199, 75, 3, 0},
       [](R& r) { r.set_button_colour(216007); },
       [](const R& r) { return r.button_colour() == 216007; }},
      {"catalogue_font_size",
       260,
       {167, 247, 3, 0},
       [](R& r) { r.set_catalogue_font_size(260007); },
       [](const R& r) { return r.catalogue_font_size() == 260007; }},
      {"catalogue_font_colour",
       264,
       {71, 7, 4, 0},
       [](R& r) { r.set_catalogue_font_colour(264007); },
       [](const R& r) { return r.catalogue_font_colour() == 264007; }},
      {"attachment_panel_height",
       396,
       {231, 10, 6, 0},
       [](R& r) { r.set_attachment_panel_height(396007); },
       [](const R& r) { return r.attachment_panel_height() == 396007; }},
      {"catalogue_panel_width",
       404,
       {39, 42, 6, 0},
       [](R& r) { r.set_catalogue_panel_width(404007); },
       [](const R& r) { return r.catalogue_panel_width() == 404007; }},
      {"banner_height",
       514,
       {117},
       [](R& r) { r.set_banner_height(117); },
       [](const R& r) { return r.banner_height() == 117; }},
      {"summary_box_height",
       580,
       {167, 217, 8, 0},
       [](R& r) { r.set_summary_box_height(580007); },
       [](const R& r) { return r.summary_box_height() == 580007; }},
      {"music_at_start",
       304,
       {1},
       [](R& r) { r.set_music_at_start(true); },
       [](const R& r) { return r.music_at_start(); }},
      {"music_progress_bar",
       376,
       {1},
       [](R& r) { r.set_music_progress_bar(true); },
       [](const R& r) { return r.music_progress_bar(); }},
      {"music_follows_entries",
       552,
       {1},
       [](R& r) { r.set_music_follows_entries(true); },
       [](const R& r) { return r.music_follows_entries(); }},
      {"music_no_loop",
       553,
       {1},
       [](R& r) { r.set_music_no_loop(true); },
       [](const R& r) { return r.music_no_loop(); }},
      {"next_entry_after_music",
       603,
       {1},
       [](R& r) { r.set_next_entry_after_music(true); },
       [](const R& r) { return r.next_entry_after_music(); }},
      {"web_double_click_scroll",
       357,
       {1},
       [](R& r) { r.set_web_double_click_scroll(false); },
       [](const R& r) { return !r.web_double_click_scroll(); }},
      {"pdf_toolbar_hidden",
       429,
       {1},
       [](R& r) { r.set_pdf_toolbar_hidden(false); },
       [](const R& r) { return !r.pdf_toolbar_hidden(); }},
      {"hidden_entries_in_new_window",
       440,
       {1},
       [](R& r) { r.set_hidden_entries_in_new_window(true); },
       [](const R& r) { return r.hidden_entries_in_new_window(); }},
      {"catalogue_hidden_on_open",
       375,
       {1},
       [](R& r) { r.set_catalogue_hidden_on_open(true); },
       [](const R& r) { return r.catalogue_hidden_on_open(); }},
      {"floating_window_off_in_normal_mode",
       409,
       {1},
       [](R& r) { r.set_floating_window_off_in_normal_mode(true); },
       [](const R& r) { return r.floating_window_off_in_normal_mode(); }},
      {"picture_icons_hidden",
       512,
       {1},
       [](R& r) { r.set_picture_icons_hidden(true); },
       [](const R& r) { return r.picture_icons_hidden(); }},
      {"comments_shown",
       523,
       {1},
       [](R& r) { r.set_comments_shown(true); },
       [](const R& r) { return r.comments_shown(); }},
      {"font_zoom_icons_shown",
       354,
       {1},
       [](R& r) { r.set_font_zoom_icons_shown(false); },
       [](const R& r) { return !r.font_zoom_icons_shown(); }},
      {"toolbar_hidden",
       364,
       {1},
       [](R& r) { r.set_toolbar_hidden(true); },
       [](const R& r) { return r.toolbar_hidden(); }},
      {"settings_option_hidden",
       372,
       {1},
       [](R& r) { r.set_settings_option_hidden(true); },
       [](const R& r) { return r.settings_option_hidden(); }},
      {"full_screen_at_start",
       480,
       {1},
       [](R& r) { r.set_full_screen_at_start(true); },
       [](const R& r) { return r.full_screen_at_start(); }},
      {"empty_content_hidden",
       556,
       {1},
       [](R& r) { r.set_empty_content_hidden(true); },
       [](const R& r) { return r.empty_content_hidden(); }},
      {"desktop_shortcut",
       549,
       {1},
       [](R& r) { r.set_desktop_shortcut(true); },
       [](const R& r) { return r.desktop_shortcut(); }},
      {"multi_link_package",
       373,
       {1},
       [](R& r) { r.set_multi_link_package(true); },
       [](const R& r) { return r.multi_link_package(); }},
      {"space_enter_page_turn_off",
       578,
       {1},
       [](R& r) { r.set_space_enter_page_turn_off(true); },
       [](const R& r) { return r.space_enter_page_turn_off(); }},
      {"catalogue_expanded_at_start",
       595,
       {1},
       [](R& r) { r.set_catalogue_expanded_at_start(true); },
       [](const R& r) { return r.catalogue_expanded_at_start(); }},
      {"magnifier_option_hidden",
       596,
       {1},
       [](R& r) { r.set_magnifier_option_hidden(true); },
       [](const R& r) { return r.magnifier_option_hidden(); }},
      {"skin_option_hidden",
       597,
       {1},
       [](R& r) { r.set_skin_option_hidden(true); },
       [](const R& r) { return r.skin_option_hidden(); }},
      {"attachment_save_as_hidden",
       601,
       {1},
       [](R& r) { r.set_attachment_save_as_hidden(true); },
       [](const R& r) { return r.attachment_save_as_hidden(); }},
      {"catalogue_export_menu_hidden",
       602,
       {1},
       [](R& r) { r.set_catalogue_export_menu_hidden(true); },
       [](const R& r) { return r.catalogue_export_menu_hidden(); }},
      {"office_documents_only_in_office",
       604,
       {1},
       [](R& r) { r.set_office_documents_only_in_office(true); },
       [](const R& r) { return r.office_documents_only_in_office(); }},
      {"page_icons_hidden",
       355,
       {1},
       [](R& r) { r.set_page_icons_hidden(true); },
       [](const R& r) { return r.page_icons_hidden(); }},
      {"print_icon_hidden",
       408,
       {1},
       [](R& r) { r.set_print_icon_hidden(true); },
       [](const R& r) { return r.print_icon_hidden(); }},
      {"options_icon_hidden",
       428,
       {1},
       [](R& r) { r.set_options_icon_hidden(true); },
       [](const R& r) { return r.options_icon_hidden(); }},
      {"back_forward_icons_hidden",
       492,
       {1},
       [](R& r) { r.set_back_forward_icons_hidden(true); },
       [](const R& r) { return r.back_forward_icons_hidden(); }},
      {"catalogue_icon_hidden",
       493,
       {1},
       [](R& r) { r.set_catalogue_icon_hidden(true); },
       [](const R& r) { return r.catalogue_icon_hidden(); }},
      {"home_icon_hidden",
       494,
       {1},
       [](R& r) { r.set_home_icon_hidden(true); },
       [](const R& r) { return r.home_icon_hidden(); }},
      {"find_icon_hidden",
       495,
       {1},
       [](R& r) { r.set_find_icon_hidden(true); },
       [](const R& r) { return r.find_icon_hidden(); }},
      {"about_icon_hidden",
       585,
       {1},
       [](R& r) { r.set_about_icon_hidden(true); },
       [](const R& r) { return r.about_icon_hidden(); }},
      {"start_click_delay",
       224,
       {7, 107, 3, 0},
       [](R& r) { r.set_start_click_delay(224007); },
       [](const R& r) { return r.start_click_delay() == 224007; }},
      {"start_auto_close",
       228,
       {167, 122, 3, 0},
       [](R& r) { r.set_start_auto_close(228007); },
       [](const R& r) { return r.start_auto_close() == 228007; }},
      {"start_screen_width",
       380,
       {103, 204, 5, 0},
       [](R& r) { r.set_start_screen_width(380007); },
       [](const R& r) { return r.start_screen_width() == 380007; }},
      {"start_screen_height",
       384,
       {7, 220, 5, 0},
       [](R& r) { r.set_start_screen_height(384007); },
       [](const R& r) { return r.start_screen_height() == 384007; }},
      {"end_screen_width",
       444,
       {103, 198, 6, 0},
       [](R& r) { r.set_end_screen_width(444007); },
       [](const R& r) { return r.end_screen_width() == 444007; }},
      {"end_screen_height",
       448,
       {7, 214, 6, 0},
       [](R& r) { r.set_end_screen_height(448007); },
       [](const R& r) { return r.end_screen_height() == 448007; }},
      {"end_close_delay",
       452,
       {167, 229, 6, 0},
       [](R& r) { r.set_end_close_delay(452007); },
       [](const R& r) { return r.end_close_delay() == 452007; }},
      {"web_background_form",
       332,
       {135},
       [](R& r) { r.set_web_background_form(135); },
       [](const R& r) { return r.web_background_form() == 135; }},
      {"catalogue_tab_hidden",
       359,
       {1},
       [](R& r) { r.set_catalogue_tab_hidden(true); },
       [](const R& r) { return r.catalogue_tab_hidden(); }},
      {"search_tab_hidden",
       360,
       {1},
       [](R& r) { r.set_search_tab_hidden(true); },
       [](const R& r) { return r.search_tab_hidden(); }},
      {"bookmark_tab_hidden",
       361,
       {1},
       [](R& r) { r.set_bookmark_tab_hidden(true); },
       [](const R& r) { return r.bookmark_tab_hidden(); }},
      {"index_tab_hidden",
       362,
       {1},
       [](R& r) { r.set_index_tab_hidden(true); },
       [](const R& r) { return r.index_tab_hidden(); }},
      {"tabs_as_buttons",
       363,
       {1},
       [](R& r) { r.set_tabs_as_buttons(true); },
       [](const R& r) { return r.tabs_as_buttons(); }},
      {"toolbar_captions",
       430,
       {1},
       [](R& r) { r.set_toolbar_captions(true); },
       [](const R& r) { return r.toolbar_captions(); }},
      {"position_bar_all_levels",
       437,
       {1},
       [](R& r) { r.set_position_bar_all_levels(true); },
       [](const R& r) { return r.position_bar_all_levels(); }},
      {"unread_entries_collapse",
       438,
       {1},
       [](R& r) { r.set_unread_entries_collapse(true); },
       [](const R& r) { return r.unread_entries_collapse(); }},
      {"banner_stretched",
       441,
       {1},
       [](R& r) { r.set_banner_stretched(true); },
       [](const R& r) { return r.banner_stretched(); }},
      {"transition_target",
       472,
       {75},
       [](R& r) { r.set_transition_target(75); },
       [](const R& r) { return r.transition_target() == 75; }},
      {"transition_effect",
       476,
       {103, 67, 7, 0},
       [](R& r) { r.set_transition_effect(476007); },
       [](const R& r) { return r.transition_effect() == 476007; }},
      {"flash_banner_height",
       497,
       {100},
       [](R& r) { r.set_flash_banner_height(100); },
       [](const R& r) { return r.flash_banner_height() == 100; }},
      {"search_sort_shown",
       498,
       {1},
       [](R& r) { r.set_search_sort_shown(true); },
       [](const R& r) { return r.search_sort_shown(); }},
      {"search_hit_background",
       500,
       {39, 161, 7, 0},
       [](R& r) { r.set_search_hit_background(500007); },
       [](const R& r) { return r.search_hit_background() == 500007; }},
      {"search_hit_text_colour",
       504,
       {199, 176, 7, 0},
       [](R& r) { r.set_search_hit_text_colour(504007); },
       [](const R& r) { return r.search_hit_text_colour() == 504007; }},
      {"no_reader_install_prompt",
       508,
       {1},
       [](R& r) { r.set_no_reader_install_prompt(true); },
       [](const R& r) { return r.no_reader_install_prompt(); }},
      {"watermark_background",
       510,
       {1},
       [](R& r) { r.set_watermark_background(true); },
       [](const R& r) { return r.watermark_background(); }},
      {"video_in_main_window",
       513,
       {1},
       [](R& r) { r.set_video_in_main_window(true); },
       [](const R& r) { return r.video_in_main_window(); }},
      {"toolbar_gradient",
       515,
       {1},
       [](R& r) { r.set_toolbar_gradient(true); },
       [](const R& r) { return r.toolbar_gradient(); }},
      {"gradient_kind",
       522,
       {125},
       [](R& r) { r.set_gradient_kind(125); },
       [](const R& r) { return r.gradient_kind() == 125; }},
      {"page_flip_picture_width",
       528,
       {135, 14, 8, 0},
       [](R& r) { r.set_page_flip_picture_width(528007); },
       [](const R& r) { return r.page_flip_picture_width() == 528007; }},
      {"page_flip_picture_height",
       532,
       {39, 30, 8, 0},
       [](R& r) { r.set_page_flip_picture_height(532007); },
       [](const R& r) { return r.page_flip_picture_height() == 532007; }},
      {"page_flip_interval",
       536,
       {199, 45, 8, 0},
       [](R& r) { r.set_page_flip_interval(536007); },
       [](const R& r) { return r.page_flip_interval() == 536007; }},
      {"flash_banner_width",
       544,
       {7, 77, 8, 0},
       [](R& r) { r.set_flash_banner_width(544007); },
       [](const R& r) { return r.flash_banner_width() == 544007; }},
      {"no_menu_colours",
       548,
       {1},
       [](R& r) { r.set_no_menu_colours(true); },
       [](const R& r) { return r.no_menu_colours(); }},
      {"position_bar_hidden",
       554,
       {1},
       [](R& r) { r.set_position_bar_hidden(true); },
       [](const R& r) { return r.position_bar_hidden(); }},
      {"page_flip_pictures_unscaled",
       555,
       {1},
       [](R& r) { r.set_page_flip_pictures_unscaled(true); },
       [](const R& r) { return r.page_flip_pictures_unscaled(); }},
      {"word_editable_in_browse",
       557,
       {1},
       [](R& r) { r.set_word_editable_in_browse(true); },
       [](const R& r) { return r.word_editable_in_browse(); }},
      {"page_flip_borderless",
       564,
       {1},
       [](R& r) { r.set_page_flip_borderless(true); },
       [](const R& r) { return r.page_flip_borderless(); }},
      {"search_without_plus",
       565,
       {1},
       [](R& r) { r.set_search_without_plus(true); },
       [](const R& r) { return r.search_without_plus(); }},
      {"picture_rotate_icons",
       575,
       {1},
       [](R& r) { r.set_picture_rotate_icons(true); },
       [](const R& r) { return r.picture_rotate_icons(); }},
      {"picture_keys",
       576,
       {1},
       [](R& r) { r.set_picture_keys(true); },
       [](const R& r) { return r.picture_keys(); }},
      {"in_page_bookmarks",
       577,
       {1},
       [](R& r) { r.set_in_page_bookmarks(true); },
       [](const R& r) { return r.in_page_bookmarks(); }},
      {"automatic_net_search",
       584,
       {1},
       [](R& r) { r.set_automatic_net_search(true); },
       [](const R& r) { return r.automatic_net_search(); }},
      {"flash_as_web_page",
       594,
       {1},
       [](R& r) { r.set_flash_as_web_page(true); },
       [](const R& r) { return r.flash_as_web_page(); }},
      {"page_jump_box_hidden",
       598,
       {1},
       [](R& r) { r.set_page_jump_box_hidden(true); },
       [](const R& r) { return r.page_jump_box_hidden(); }},
      {"same_selected_icon",
       599,
       {1},
       [](R& r) { r.set_same_selected_icon(true); },
       [](const R& r) { return r.same_selected_icon(); }},
      {"pinyin_search_default",
       600,
       {1},
       [](R& r) { r.set_pinyin_search_default(true); },
       [](const R& r) { return r.pinyin_search_default(); }},
      {"media_export_allowed",
       605,
       {1},
       [](R& r) { r.set_media_export_allowed(true); },
       [](const R& r) { return r.media_export_allowed(); }},
      {"web_context_menu",
       606,
       {1},
       [](R& r) { r.set_web_context_menu(true); },
       [](const R& r) { return r.web_context_menu(); }},
      {"builtin_pdf_reader",
       607,
       {1},
       [](R& r) { r.set_builtin_pdf_reader(true); },
       [](const R& r) { return r.builtin_pdf_reader(); }},
      {"next_entry_after_flash",
       609,
       {1},
       [](R& r) { r.set_next_entry_after_flash(true); },
       [](const R& r) { return r.next_entry_after_flash(); }},
      {"new_book_value",
       460,
       {231, 4, 7, 0},
       [](R& r) { r.set_new_book_value(460007); },
       [](const R& r) { return r.new_book_value() == 460007; }},
      {"new_book_code",
       566,
       {169},
       [](R& r) { r.set_new_book_code(169); },
       [](const R& r) { return r.new_book_code() == 169; }},
      // Texts: a length byte, then GBK bytes.
      {"title and notice",
       0,
       {11, 'T', 'i', '!', 'e', 'n', 'd', '!', 'N', 'o', 't', 'e'},
       [](R& r) { r.set_title_and_notice("Ti", "Note"); },
       [](const R& r) { return r.window_title() == "Ti" && r.foot_notice() == "Note"; }},
      {"title_prefix",
       129,
       {3, 'A', 'b', 'c'},
       [](R& r) { r.set_title_prefix("Abc"); },
       [](const R& r) { return r.title_prefix() == "Abc"; }},
      {"catalogue_font_name",
       236,
       {4, 'S', 'o', 'n', 'g'},
       [](R& r) { r.set_catalogue_font_name("Song"); },
       [](const R& r) { return r.catalogue_font_name() == "Song"; }},
      {"scroll_speed",
       358,
       {120},
       [](R& r) { r.set_scroll_speed(120); },
       [](const R& r) { return r.scroll_speed() == 120; }},
      {"picture_fit",
       481,
       {6},
       [](R& r) { r.set_picture_fit(PictureFit::kWidth); },
       [](const R& r) { return r.picture_fit() == PictureFit::kWidth; }},
      {"upgrade_level",
       436,
       {3},
       [](R& r) { r.set_upgrade_level(3); },
       [](const R& r) { return r.upgrade_level() == 3; }},
      {"home_entry_index",
       560,
       {1, 0, 0, 0},
       [](R& r) { r.set_home_entry_index(1); },
       [](const R& r) { return r.home_entry_index() == 1; }},
      {"gradient_colour_byte 5",
       521,
       {77},
       [](R& r) { r.set_gradient_colour_byte(5, 77); },
       [](const R& r) { return r.gradient_colour_byte(5) == 77; }},
      {"search_option 3",
       543,
       {2},
       [](R& r) { r.set_search_option(3, 2); },
       [](const R& r) { return r.search_option(3) == 2; }},
      {"page_flip_text_value 7",
       574,
       {9},
       [](R& r) { r.set_page_flip_text_value(7, 9); },
       [](const R& r) { return r.page_flip_text_value(7) == 9; }},
  };
}

// Reads four bytes at at as an unsigned little-endian integer. Each char goes through uint8_t
// first: where char is signed, a byte of 128 or more would otherwise sign-extend and set the upper
// bits. at + 3 must lie inside bytes.
uint32_t Fixed32(const std::string& bytes, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) |
         static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24;
}

// The settings record of a book file, found as the format places it: after the
// 256-byte header, the opening notice (header +208), the entry table (count +56 times
// record size +204), the catalogue text (+196), the content section (+200) and the
// link section (+212).
std::string SettingsRecordOnDisk(const std::string& book) {
  // size_t{} widens the entry count before the multiply, so count times record size is computed in
  // size_t and not in 32 bits.
  const size_t at = 256 + Fixed32(book, 208) + size_t{Fixed32(book, 56)} * Fixed32(book, 204) +
                    Fixed32(book, 196) + Fixed32(book, 200) + Fixed32(book, 212);
  // substr returns fewer than 656 bytes if the file ends early, and the size assertion in the test
  // catches that. It throws std::out_of_range if at lies past the end.
  return book.substr(at, 656);
}

class BookSettingsTest : public ::testing::Test {
 protected:
  // Three root entries with ASCII names are inserted, and the book is marked changed, before any
  // test body runs.
  BookSettingsTest() : workbench_(MakeFolder(), prompts_, progress_, dialogs_) {
    for (const char* name : {"one", "two", "three"}) {
      EntryRecord record = EntryRecord::CreateNew(false, LocalTime::Now(), SystemRandom());
      EXPECT_TRUE(
          workbench_.catalogue().Insert(Place::AtRoot(CatalogueTree::kVisible), name, record).ok());
    }
    workbench_.MarkChanged();
  }

  WorkingFolder MakeFolder() {
    auto folder = WorkingFolder::Create(temp_.path(), LocalTime::Now());
    EXPECT_TRUE(folder.ok());
    return std::move(*folder);
  }

  // Saves the book and opens it again.
  void SaveAndReopen() {
    // As a void helper, its ASSERTs return only from here. A failed save or open therefore shows
    // up as failures at the caller's later checks.
    ASSERT_TRUE(workbench_.SaveTo(book_, WriterMode::kSave).ok());
    ASSERT_TRUE(workbench_.OpenBook(book_).ok());
  }

  testing::TempDir temp_;
  testing::TempDir books_;
  fs::path book_ = books_.path() / "book.mzs";
  testing::ScriptedPrompts prompts_;
  testing::RecordingProgress progress_;
  testing::ScriptedFileDialogs dialogs_;
  Workbench workbench_;
};

// Settings are read from the workbench, changed, and stored back. After the save and reopen, each
// field is checked both through its getter and as raw bytes in the file.
TEST_F(BookSettingsTest, EveryFieldRoundTripsAndLiesAtItsOffset) {
  BookSettings settings = ReadBookSettings(workbench_);
  for (const FieldCase& field : AllFields()) {
    field.set(settings.record);
  }
  ASSERT_TRUE(StoreBookSettings(workbench_, settings).ok());
  SaveAndReopen();

  const BookSettingsRecord& reopened = workbench_.blocks().settings;
  const std::string on_disk = SettingsRecordOnDisk(testing::ReadFileBytes(book_));
  // A shorter slice means the offsets summed in SettingsRecordOnDisk ran past the end of the file.
  ASSERT_EQ(on_disk.size(), 656u);
  for (const FieldCase& field : AllFields()) {
    SCOPED_TRACE(field.field);
    EXPECT_TRUE(field.reads_back(reopened));
    // Only the case's own bytes are compared; bytes between fields are not checked.
    for (size_t i = 0; i < field.bytes.size(); ++i) {
      EXPECT_EQ(static_cast<uint8_t>(on_disk[field.offset + i]), field.bytes[i])
          << "byte " << field.offset + i;
    }
  }
}

TEST_F(BookSettingsTest, HeaderFieldsMenusAndModeRoundTrip) {
  BookSettings settings = ReadBookSettings(workbench_);
  // Header fields live in the book header and not in the 656-byte record.
  settings.header.set_free_reading_count(12);
  settings.header.set_remember_password_off(1);
  settings.header.set_browse_floating_window(1);
  for (HiddenMenu menu : {HiddenMenu::kFile, HiddenMenu::kHelp, HiddenMenu::kAnnotation}) {
    settings.record.set_menu_hidden(menu, true);
  }
  // comment_address is part of BookSettings but lies outside both the record and the header.
  settings.comment_address = "https://example.org/评论";
  ASSERT_TRUE(StoreBookSettings(workbench_, settings).ok());
  SaveAndReopen();

  const BookSettings reopened = ReadBookSettings(workbench_);
  EXPECT_EQ(reopened.header.free_reading_count(), 12u);
  EXPECT_EQ(reopened.header.remember_password_off(), 1);
  EXPECT_EQ(reopened.header.browse_floating_window(), 1);
  EXPECT_EQ(reopened.comment_address, "https://example.org/评论");
  // Exactly the three chosen menus must read hidden, and every other menu in kAllHiddenMenus must
  // read shown.
  for (HiddenMenu menu : kAllHiddenMenus) {
    const bool expected =
        menu == HiddenMenu::kFile || menu == HiddenMenu::kHelp || menu == HiddenMenu::kAnnotation;
    EXPECT_EQ(reopened.record.menu_hidden(menu), expected) << static_cast<int>(menu);
  }
  const std::string book = testing::ReadFileBytes(book_);
  // These are file offsets inside the 256-byte header: the free reading count is a four-byte
  // integer at 192, remember_password_off is byte 232, and browse_floating_window is byte 218.
  EXPECT_EQ(Fixed32(book, 192), 12u);
  EXPECT_EQ(static_cast<uint8_t>(book[232]), 1);
  EXPECT_EQ(static_cast<uint8_t>(book[218]), 1);
}

TEST_F(BookSettingsTest, ChosenBrowseModeIsWrittenBySaveAsButNotBySave) {
  BookSettings settings = ReadBookSettings(workbench_);
  // Storing browse mode does not make the open workbench read-only. The choice only reaches the
  // file written by Save As.
  settings.opening_mode = OpeningMode::kBrowse;
  ASSERT_TRUE(StoreBookSettings(workbench_, settings).ok());
  EXPECT_FALSE(workbench_.read_only()) << "the choice is for the published book";
  ASSERT_TRUE(workbench_.SaveTo(book_, WriterMode::kSave).ok());
  const fs::path published = books_.path() / "published.mzs";
  ASSERT_TRUE(workbench_.SaveTo(published, WriterMode::kSaveAs).ok());

  // Record byte 324 is 1 in the file written by Save and 3 in the one written by Save As.
  EXPECT_EQ(static_cast<uint8_t>(SettingsRecordOnDisk(testing::ReadFileBytes(book_))[324]), 1);
  EXPECT_EQ(static_cast<uint8_t>(SettingsRecordOnDisk(testing::ReadFileBytes(published))[324]), 3);
  ASSERT_TRUE(workbench_.OpenBook(published).ok());
  // Reopening the Save As file gives browse mode.
  EXPECT_EQ(workbench_.opening_mode(), OpeningMode::kBrowse);
}

TEST_F(BookSettingsTest, ReadOnlyBookRefusesAndKeepsItsSettings) {
  BookSettings settings = ReadBookSettings(workbench_);
  settings.opening_mode = OpeningMode::kBrowse;
  ASSERT_TRUE(StoreBookSettings(workbench_, settings).ok());
  // Written by Save As with browse chosen, the book opens read-only below.
  ASSERT_TRUE(workbench_.SaveTo(book_, WriterMode::kSaveAs).ok());
  ASSERT_TRUE(workbench_.OpenBook(book_).ok());
  ASSERT_TRUE(workbench_.read_only());

  BookSettings changed = ReadBookSettings(workbench_);
  changed.record.set_toolbar_hidden(true);
  // A copy taken before the store, so a partly applied change would show.
  const BookSettingsRecord before = workbench_.blocks().settings;
  const Status refused = StoreBookSettings(workbench_, changed);
  EXPECT_TRUE(refused.IsRefused());
  // The record is unchanged and the book is not marked changed: a refused store leaves nothing
  // behind.
  EXPECT_EQ(workbench_.blocks().settings, before);
  EXPECT_FALSE(workbench_.changed());
}

TEST_F(BookSettingsTest, HomeEntryFollowsItsNodeThroughTheMarks) {
  BookSettings settings = ReadBookSettings(workbench_);
  // Index 2 is the third root entry, "three".
  settings.record.set_home_entry_index(2);
  ASSERT_TRUE(StoreBookSettings(workbench_, settings).ok());
  // The store moves the home mark to the node at that index.
  EXPECT_EQ(workbench_.marks().home(), workbench_.catalogue().NodeAtIndex(2));
  SaveAndReopen();
  // After save and reopen, the index reads 2 again.
  EXPECT_EQ(ReadBookSettings(workbench_).record.home_entry_index(), 2u);
}

TEST_F(BookSettingsTest, StoringRekeysTheMenuFlags) {
  BookSettings settings = ReadBookSettings(workbench_);
  settings.record.set_menu_hidden(HiddenMenu::kFile, true);
  ASSERT_TRUE(StoreBookSettings(workbench_, settings).ok());
  const BookSettingsRecord first = workbench_.blocks().settings;
  // Store the same settings until another key is drawn: every flag byte changes, what
  // they say does not.
  BookSettingsRecord second = first;
  // At most 20 stores are tried. Each store may draw a new key, and the loop stops at the first
  // one that differs from the first store's key.
  for (int tries = 0; tries < 20 && second.hidden_menu_key() == first.hidden_menu_key(); ++tries) {
    ASSERT_TRUE(StoreBookSettings(workbench_, ReadBookSettings(workbench_)).ok());
    second = workbench_.blocks().settings;
  }
  ASSERT_NE(second.hidden_menu_key(), first.hidden_menu_key());
  for (HiddenMenu menu : kAllHiddenMenus) {
    // A HiddenMenu value doubles as the byte offset of its flag in the record.
    const auto offset = static_cast<size_t>(menu);
    // Under a new key every flag byte changes, for hidden and shown menus alike.
    EXPECT_NE(second.bytes()[offset], first.bytes()[offset]) << offset;
    // Only the encoding changes; each menu keeps its hidden or shown state.
    EXPECT_EQ(second.menu_hidden(menu), first.menu_hidden(menu)) << offset;
  }
  EXPECT_TRUE(second.menu_hidden(HiddenMenu::kFile));
}

TEST_F(BookSettingsTest, NewBookStartsFromTheDefaultsAndKeepsSomeOfThePreviousBook) {
  BookSettings settings = ReadBookSettings(workbench_);
  settings.record.set_title_and_notice("T", "N");
  settings.record.set_catalogue_hidden_on_open(true);            // cleared
  settings.record.set_attachment_save_as_hidden(true);           // cleared
  settings.record.set_floating_window_off_in_normal_mode(true);  // kept
  settings.record.set_music_at_start(false);                     // back to on
  settings.record.set_menu_hidden(HiddenMenu::kHelp, true);      // shown again
  settings.header.set_browse_floating_window(1);                 // the header starts anew
  ASSERT_TRUE(StoreBookSettings(workbench_, settings).ok());
  ASSERT_TRUE(workbench_.NewBook().ok());

  const BookSettings fresh = ReadBookSettings(workbench_);
  EXPECT_EQ(fresh.record.title_text(), "");
  EXPECT_FALSE(fresh.record.catalogue_hidden_on_open());
  EXPECT_FALSE(fresh.record.attachment_save_as_hidden());
  EXPECT_TRUE(fresh.record.floating_window_off_in_normal_mode());
  EXPECT_TRUE(fresh.record.music_at_start());
  // These three values come from the defaults of a new record.
  EXPECT_EQ(fresh.record.upgrade_level(), 1);
  EXPECT_EQ(fresh.record.new_book_value(), 1);
  EXPECT_EQ(fresh.record.new_book_code(), 11);
  EXPECT_EQ(fresh.record.scroll_speed(), 25) << "a stored 0 reads as 25";
  EXPECT_TRUE(fresh.record.web_double_click_scroll()) << "stored inverted: 0 is on";
  EXPECT_EQ(fresh.header.browse_floating_window(), 0);
  // A fresh key is drawn in the range 10 to 109 inclusive.
  EXPECT_GE(fresh.record.hidden_menu_key(), 10);
  EXPECT_LE(fresh.record.hidden_menu_key(), 109);
  for (HiddenMenu menu : kAllHiddenMenus) {
    EXPECT_FALSE(fresh.record.menu_hidden(menu)) << static_cast<int>(menu);
  }
  EXPECT_EQ(fresh.opening_mode, OpeningMode::kNormal);
}

TEST_F(BookSettingsTest, ExportedSettingsGiveAnotherBookTheSameSettings) {
  BookSettings settings = ReadBookSettings(workbench_);
  settings.record.set_title_and_notice("Exported", "with a notice");
  settings.record.set_toolbar_hidden(true);
  settings.record.set_menu_hidden(HiddenMenu::kHelp, true);
  settings.header.set_free_reading_count(4);
  ASSERT_TRUE(StoreBookSettings(workbench_, settings).ok());
  // A reading password is set, so its block is written into the header and can be seen travelling
  // with the file.
  ASSERT_TRUE(workbench_.ChangeBookPassword(BookPassword::kReading, "", "secret", "secret").ok());
  const fs::path file = books_.path() / "settings.set4";
  ASSERT_TRUE(ExportSettingsFile(file, ReadBookSettings(workbench_)).ok());
  // A settings file always has the fixed size kSettingsFileSize.
  EXPECT_EQ(fs::file_size(file), kSettingsFileSize);
  // A copy of the exporting book's header, kept to compare password blocks later.
  const BookHeader exported_header = workbench_.blocks().header;

  // Another book takes them and keeps its own identity and sections.
  ASSERT_TRUE(workbench_.NewBook().ok());
  EntryRecord record = EntryRecord::CreateNew(false, LocalTime::Now(), SystemRandom());
  ASSERT_TRUE(
      workbench_.catalogue().Insert(Place::AtRoot(CatalogueTree::kVisible), "x", record).ok());
  // The new book's own notes file name, taken before import so it can be checked after.
  const std::string own_notes = workbench_.blocks().settings.notes_file_name();
  // Import takes the file plus the current settings as a base. The notes file name, for one, is
  // kept from the base.
  Result<BookSettings> imported = ImportSettingsFile(file, ReadBookSettings(workbench_));
  ASSERT_TRUE(imported.ok()) << imported.status().message();
  ASSERT_TRUE(StoreBookSettings(workbench_, *imported).ok());
  const fs::path other = books_.path() / "other.mzs";
  ASSERT_TRUE(workbench_.SaveTo(other, WriterMode::kSave).ok());
  ASSERT_TRUE(workbench_.OpenBook(other).ok());

  const BookSettings reopened = ReadBookSettings(workbench_);
  EXPECT_EQ(reopened.record.window_title(), "Exported");
  EXPECT_EQ(reopened.record.foot_notice(), "with a notice");
  EXPECT_TRUE(reopened.record.toolbar_hidden());
  EXPECT_TRUE(reopened.record.menu_hidden(HiddenMenu::kHelp));
  EXPECT_EQ(reopened.header.free_reading_count(), 4u);
  EXPECT_EQ(reopened.record.notes_file_name(), own_notes);
  // The reading password block of the exporting book arrives in the importing book's header.
  EXPECT_TRUE(std::ranges::equal(reopened.header.reading_password_block(),
                                 exported_header.reading_password_block()));
}

// Hostile settings files: each is refused with a message and changes nothing.
TEST_F(BookSettingsTest, HostileSettingsFilesAreRefused) {
  // A valid settings file image of the current settings; each case below starts from a copy of it.
  std::string valid = FormatSettingsFile(ReadBookSettings(workbench_));
  // Returns a copy of the valid image with the one byte at at replaced.
  auto patched = [&](size_t at, char byte) {
    std::string bytes = valid;
    bytes[at] = byte;
    return bytes;
  };
  std::string junk(kSettingsFileSize, '\0');
  // The same linear congruential generator as the search tests; bits 16 and up of the state give
  // each byte.
  uint32_t state = 7;
  for (char& byte : junk) {
    state = state * 1103515245u + 12345u;
    byte = static_cast<char>(state >> 16);
  }
  std::string keys;
  // About 10 MiB of "title=N" lines, where N is the length built so far.
  while (keys.size() < 10u * 1024 * 1024) {
    keys += "title=" + std::to_string(keys.size()) + "\n";
  }
  std::string damaged_password = valid;
  // The file has an 8-byte prefix before the 656-byte record. The byte 130 past the record is set
  // to kPasswordFormPbkdf2Sha256, and the test expects the file refused as a damaged password
  // block.
  damaged_password[8 + 656 + 130] = static_cast<char>(kPasswordFormPbkdf2Sha256);
  // As the case names show, byte 0 holds the version and byte 4 the record length. The opening
  // mode lies at record byte 324 past the prefix, and 9 is refused.
  const std::pair<const char*, std::string> cases[] = {
      {"empty", ""},
      {"truncated", valid.substr(0, 500)},
      {"one byte short", valid.substr(0, kSettingsFileSize - 1)},
      {"one byte long", valid + "x"},
      {"oversized record length", patched(4, '\x7f')},
      {"another version", patched(0, 2)},
      {"binary junk", junk},
      {"opening mode 9", patched(8 + 324, 9)},
      {"damaged password block", damaged_password},
      {"10 MB of keys", keys},
  };
  const BookSettings base = ReadBookSettings(workbench_);
  // Every case is written to the same path, overwriting the one before.
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    const fs::path file = books_.path() / "hostile.set4";
    testing::WriteFileBytes(file, bytes);
    const Result<BookSettings> imported = ImportSettingsFile(file, base);
    ASSERT_FALSE(imported.ok());
    // Each refusal must carry a message the user can be shown.
    EXPECT_FALSE(imported.status().message().empty());
  }
  // No imported result was ever stored, so the workbench record still equals the base.
  EXPECT_EQ(ReadBookSettings(workbench_).record, base.record);
}

TEST_F(BookSettingsTest, KeysReadPrintAndRefuse) {
  BookSettings settings = ReadBookSettings(workbench_);
  // Each assignment is paired with the line it must print. "home-entry=0" prints as
  // "home-entry=1".
  const std::pair<const char*, const char*> good[] = {
      {"title=书名", "title=书名"},
      {"scroll-speed=200", "scroll-speed=200"},
      {"home-entry=0", "home-entry=1"},
      {"picture-fit=height", "picture-fit=height"},
      {"allow-saved-password=0", "allow-saved-password=0"},
      {"hide-file-menu=1", "hide-file-menu=1"},
  };
  for (const auto& [assignment, printed] : good) {
    ASSERT_TRUE(ReadBookSettingAssignment(assignment, settings).ok()) << assignment;
    // The assignments accumulate in settings, and the printed text must contain the expected line
    // followed by "\n".
    EXPECT_NE(PrintBookSettings(settings).find(std::string(printed) + "\n"), std::string::npos)
        << printed;
  }
  // Captured after the good assignments, so only the refused ones are judged below.
  const BookSettings before = settings;
  // The refused inputs are: scroll-speed=201, which is above the 200 limit in ScrollSpeedLimits;
  // an empty value; start-auto-close=1; end-close-delay=61; "yes" as a flag; "title" with no "=";
  // an empty key; an unknown key; opening-mode=read-only; and a value containing a newline.
  for (const char* wrong : {"scroll-speed=201", "scroll-speed=", "start-auto-close=1",
                            "end-close-delay=61", "toolbar-hidden=yes", "title", "=1",
                            "no-such-key=1", "opening-mode=read-only", "notice=a\nb"}) {
    const Status refused = ReadBookSettingAssignment(wrong, settings);
    EXPECT_TRUE(refused.IsInvalidArgument()) << wrong;
  }
  // A refused assignment changes neither the record nor the header.
  EXPECT_EQ(settings.record, before.record);
  EXPECT_EQ(settings.header, before.header);
}

TEST(BookSettingsRecordTest, TitleAndNoticeSplitAndCut) {
  struct Case {
    std::string title, notice, stored, read_title, read_notice;
  };
  const std::string long_title(60, 't');
  const std::string long_notice(80, 'n');
  // Title and notice are joined by "!end!", and an empty notice stores the title with no marker.
  // In the long case, 60 + 5 + 80 = 145 bytes are cut to 128, which leaves 128 − 65 = 63 bytes of
  // notice.
  const Case cases[] = {
      {"Title", "", "Title", "Title", ""},
      {"Title", "Notice", "Title!end!Notice", "Title", "Notice"},
      {"", "Notice", "!end!Notice", "", "Notice"},
      // 60 + 5 + 80 bytes do not fit in 128: the notice is cut, the title kept.
      {long_title, long_notice, (long_title + "!end!" + long_notice).substr(0, 128), long_title,
       long_notice.substr(0, 63)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title + "|" + c.notice);
    BookSettingsRecord record;
    record.set_title_and_notice(c.title, c.notice);
    // title_text is the raw stored text, marker included.
    EXPECT_EQ(record.title_text(), c.stored);
    EXPECT_EQ(record.window_title(), c.read_title);
    EXPECT_EQ(record.foot_notice(), c.read_notice);
  }
  // A whole text without "!end!" is all title.
  BookSettingsRecord plain;
  // set_title_text stores raw text, with no splitting into title and notice.
  plain.set_title_text("Only a title");
  EXPECT_EQ(plain.window_title(), "Only a title");
  EXPECT_EQ(plain.foot_notice(), "");
}

TEST(BookSettingsRecordTest, ScrollSpeedLimits) {
  // Given speeds are clamped to 200 at the top. Zero and negative speeds store 25, while 1 stays
  // 1.
  const std::pair<int, int> cases[] = {{500, 200}, {200, 200}, {1, 1}, {0, 25}, {-3, 25}};
  for (const auto& [given, stored] : cases) {
    BookSettingsRecord record;
    record.set_scroll_speed(given);
    EXPECT_EQ(record.scroll_speed_byte(), stored) << given;
  }
  BookSettingsRecord record;
  // A raw byte beyond the limit is clamped on read as well: 250 reads as 200.
  record.mutable_bytes()[358] = 250;  // written by someone else
  EXPECT_EQ(record.scroll_speed(), 200);
}

TEST(BookSettingsRecordTest, MenuFlagsNeverReadAsPlainBytes) {
  // An all-zero record hides nothing; for every key "hidden" and "shown" differ.
  const BookSettingsRecord zero;
  for (HiddenMenu menu : kAllHiddenMenus) {
    EXPECT_FALSE(zero.menu_hidden(menu)) << static_cast<int>(menu);
    // All 256 keys are tried; the ASSERT stops at the first key whose hidden and shown bytes
    // coincide.
    for (int key = 0; key < 256; ++key) {
      const auto k = static_cast<uint8_t>(key);
      ASSERT_NE(BookSettingsRecord::HiddenMenuByte(k, menu, true),
                BookSettingsRecord::HiddenMenuByte(k, menu, false));
    }
  }
  BookSettingsRecord ones;
  for (HiddenMenu menu : kAllHiddenMenus) {
    // A raw 1 is written at each flag's offset.
    ones.mutable_bytes()[static_cast<size_t>(menu)] = 1;
  }
  // After rekeying to 40, none of the raw 1 bytes reads as hidden.
  ones.RekeyHiddenMenus(40);
  for (HiddenMenu menu : kAllHiddenMenus) {
    EXPECT_FALSE(ones.menu_hidden(menu)) << "a plain 1 is not the hidden value";
  }
}

TEST(BookConfigurationTest, TextsRoundTripAndMissingFileReadsEmpty) {
  testing::TempDir dir;
  // The configuration file "inipzs" has not been written yet.
  const BookConfiguration configuration(dir.path() / "inipzs");
  // A missing file reads as empty values.
  EXPECT_EQ(configuration.comment_address(), "");
  EXPECT_EQ(configuration.about(), AboutTexts{});
  const AboutTexts about{"书名", "作者", "联系", "https://example.org", "版权"};
  ASSERT_TRUE(configuration.set_about(about).ok());
  ASSERT_TRUE(configuration.set_comment_address("https://example.org/c").ok());
  ASSERT_TRUE(configuration.set_about_logo_path("inipzs.files/about/aboutpic2.ico").ok());
  EXPECT_EQ(configuration.about(), about);
  EXPECT_EQ(configuration.comment_address(), "https://example.org/c");
  EXPECT_EQ(configuration.about_logo_path(), "inipzs.files/about/aboutpic2.ico");
  // files_folder is the configuration path with ".files" appended.
  EXPECT_EQ(configuration.files_folder(), dir.path() / "inipzs.files");
  // The keys are those the format names, in their sections.
  const std::string text = testing::ReadFileBytes(dir.path() / "inipzs");
  for (const char* line :
       {"[wsabout]", "bookname=", "telqq=", "[bookset]", "plweb=", "[wspic]", "aboutpic2="}) {
    EXPECT_NE(text.find(line), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace mz
