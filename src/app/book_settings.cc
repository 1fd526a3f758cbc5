/*
 * Moves the book settings between the workbench and a BookSettings value. Reading copies the
 * settings record and header, and writes the current home entry from the marks into the copy.
 * Storing writes the comment address to the configuration file before touching any block, so a
 * failed write leaves the book unchanged. It then merges the record while keeping the
 * writer-filled fields, turns the home index back into a node, rekeys the hidden menus, copies the
 * owned header fields and marks the book changed.
 */
#include "app/book_settings.h"

#include <algorithm>
#include <utility>

#include "app/book_settings_configuration.h"

namespace mz {
namespace {

// (offset, width) of the record fields the book writer fills in and the notes file
// name that identifies the book: they stay the book's own.
constexpr std::pair<size_t, size_t> kWriterFields[] = {
    {220, 4}, {232, 4}, {268, 21}, {292, 4}, {296, 4}, {300, 4}, {324, 1},
    {328, 4}, {336, 4}, {341, 1},  {348, 4}, {368, 4}, {388, 4}, {400, 4},
    {424, 4}, {456, 1}, {464, 4},  {468, 4}, {484, 4}, {488, 4}, {588, 4},
};

}  // namespace

void CopyOwnedSettingsBytes(const BookSettingsRecord& source, BookSettingsRecord& target) {
  // Starts from the whole source and copies each writer field back from `target`. For example,
  // bytes 220 to 223 stay the target's. `target` is overwritten only at the end, so those bytes
  // are read before they are replaced.
  BookSettingsRecord merged = source;
  for (const auto& [offset, width] : kWriterFields) {
    std::copy_n(target.bytes().begin() + static_cast<std::ptrdiff_t>(offset), width,
                merged.mutable_bytes().begin() + static_cast<std::ptrdiff_t>(offset));
  }
  target = merged;
}

void CopyOwnedHeaderFields(const BookHeader& source, BookHeader& target) {
  // Only these header fields come from `source`; every other header field of `target` is left as
  // it was.
  target.set_free_reading_count(source.free_reading_count());
  target.set_remember_password_off(source.remember_password_off());
  target.set_browse_floating_window(source.browse_floating_window());
  std::ranges::copy(source.open_password_block(), target.mutable_open_password_block().begin());
  std::ranges::copy(source.edit_password_block(), target.mutable_edit_password_block().begin());
  std::ranges::copy(source.reading_password_block(),
                    target.mutable_reading_password_block().begin());
}

BookSettings ReadBookSettings(Workbench& workbench) {
  BookSettings settings;
  settings.record = workbench.blocks().settings;
  // While the book is open the home entry is tracked as a node in the marks, so the record copy
  // gets it written back as an index here.
  workbench.marks().StoreHomeEntry(workbench.catalogue(), settings.record);
  settings.header = workbench.blocks().header;
  settings.opening_mode = workbench.chosen_opening_mode();
  settings.comment_address = BookConfiguration(workbench.ConfigurationFile()).comment_address();
  return settings;
}

Status StoreBookSettings(Workbench& workbench, const BookSettings& settings) {
  // This is checked before anything is written, so a refusal changes neither the configuration
  // file nor the blocks.
  if (workbench.read_only()) {
    return Status::Refused(std::string(kBookSettingsReadOnlyMessage));
  }
  const BookConfiguration configuration(workbench.ConfigurationFile());
  // The file is written only when the address differs, because a write would create the
  // configuration file even for an unchanged value.
  if (settings.comment_address != configuration.comment_address()) {
    if (Status written = configuration.set_comment_address(settings.comment_address);
        !written.ok()) {
      return Status::IoError(written.message());
    }
  }
  BookBlocks& blocks = workbench.blocks();
  CopyOwnedSettingsBytes(settings.record, blocks.settings);
  // While the book is open the home entry is held by its node, so that moves keep it.
  workbench.marks().set_home(workbench.catalogue().NodeAtIndex(blocks.settings.home_entry_index()));
  // The hidden-menu flags are re-encoded with a new key drawn from the workbench's random source
  // through Between(10, 109).
  blocks.settings.RekeyHiddenMenus(static_cast<uint8_t>(workbench.random().Between(10, 109)));
  CopyOwnedHeaderFields(settings.header, blocks.header);
  // Sets the opening mode that the next save-as writes.
  workbench.set_chosen_opening_mode(settings.opening_mode);
  workbench.MarkChanged();
  return Status::Ok();
}

}  // namespace mz
