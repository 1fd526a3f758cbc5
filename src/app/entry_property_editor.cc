/*
 * Loads the current entry's properties into one EntryProperties value and writes each page of the
 * properties panel back into the catalogue. Every apply method first passes Editable, which needs
 * an editable workbench and a current entry in the visible tree, and ends by marking the book
 * changed. The icon, permission, page-flip and PDF pages go through ApplyToTargets. That method
 * hands the catalogue and the target list (the marked entries in catalogue order, or the current
 * entry alone) to the page's catalogue command. Music, the summary and most of the other options
 * act on the current entry only. Failures of storing data are told to the user through Report
 * before they are returned.
 */
#include "app/entry_property_editor.h"

#include "app/catalogue_editor.h"
#include "catalogue/catalogue_commands.h"
#include "storage/entry_data.h"

namespace mz {
namespace {

// The text of an entry's link data (the path or address of a link entry); empty when
// it has none or it cannot be read.
std::string LinkText(const EntryRecord& record, ContentForm form, const EntryDataSources& sources) {
  // Only a record whose content form is the one asked for yields text. So the outside-file box
  // stays empty for a web-address entry, and the other way round. A read failure is treated like
  // having no text.
  if (record.content_form() != form) {
    return {};
  }
  Result<std::string> text = ReadEntryPiece(record, EntryPiece::kLink, sources);
  return text.ok() ? *text : std::string();
}

// The entry's document becomes the link text of `form`: what it stored is forgotten.
void BecomeLink(EntryRecord& record, ContentForm form) {
  // The content and plain-text lengths are zeroed because the entry's document is now the link
  // text rather than stored content.
  record.set_content_form(form);
  record.set_content_length(0);
  record.set_plain_text_length(0);
}

}  // namespace

EntryPropertyEditor::EntryPropertyEditor(Workbench& workbench, RandomSource& random)
    : workbench_(workbench), random_(random) {
}

Status EntryPropertyEditor::Editable() const {
  // CheckEditable runs first, so a read-only book gets its refusal before the entry is looked at.
  if (Status editable = CheckEditable(workbench_); !editable.ok()) {
    return editable;
  }
  const NodeHandle current = workbench_.marks().current();
  const Catalogue& catalogue = workbench_.catalogue();
  // An entry that sits in the hidden-entries tree counts as no entry for editing, even though the
  // catalogue contains it.
  if (!current.valid() || !catalogue.Contains(current) ||
      catalogue.TreeOf(current) != CatalogueTree::kVisible) {
    return Status::Error(std::string(kCreateEntryFirstMessage));
  }
  return Status::Ok();
}

std::vector<NodeHandle> EntryPropertyEditor::Targets() const {
  const EntryMarks& marks = workbench_.marks();
  // With a multi-selection, the current entry is a target only if it is marked itself.
  if (marks.multi_selection_active()) {
    return marks.MarkedInCatalogueOrder(workbench_.catalogue());
  }
  return {marks.current()};
}

Status EntryPropertyEditor::Report(const Status& failure) {
  // The message is told first and the status is then returned marked shown(), so the caller does
  // not tell it a second time.
  workbench_.prompts().Tell(failure.message());
  return failure.Shown();
}

Result<EntryProperties> EntryPropertyEditor::Open() {
  const Catalogue& catalogue = workbench_.catalogue();
  const NodeHandle current = workbench_.marks().current();
  // Unlike Editable, this does not require the visible tree, so an entry from the hidden-entries
  // tree can be opened. Here the failure is told and returned as shown, instead of returned
  // untold.
  if (catalogue.visible_count() == 0 || !current.valid() || !catalogue.Contains(current)) {
    workbench_.prompts().Tell(kCreateEntryFirstMessage);
    return Status::Error(std::string(kCreateEntryFirstMessage)).Shown();
  }
  const EntryRecord& record = catalogue.record(current);
  const EntryDataSources& sources = workbench_.data_sources();
  EntryProperties properties;
  properties.icons = ReadIconSettings(record);
  properties.permissions = ReadPermissionSettings(record);
  properties.music = ReadMusicSettings(record);
  properties.page_flip = ReadPageFlipSettings(record);
  properties.pdf = ReadPdfSettings(record);
  properties.info = ReadEntryInfo(record);
  OtherSettings& other = properties.other;
  other.internal_files_link = record.internal_files_link_mark();
  other.display = ReadDisplayOptions(record);
  // The hidden mark is split into two flags: kShown gives false/false, kHiddenInNewWindow gives
  // true/true, and any other mark gives true/false. ApplyOther folds the flags back.
  other.hidden = record.hidden_mark() != HiddenMark::kShown;
  other.hidden_in_new_window = record.hidden_mark() == HiddenMark::kHiddenInNewWindow;
  // The runnable file is not in the record. It is looked up by entry id in the workbench's
  // external-links text.
  other.runnable_file = RunnableFileOf(workbench_.external_links(), record.entry_id());
  other.outside_file = LinkText(record, ContentForm::kOutsideFile, sources);
  other.web_address = LinkText(record, ContentForm::kWebAddress, sources);
  return properties;
}

template <typename Apply>
Status EntryPropertyEditor::ApplyToTargets(Apply apply) {
  // apply runs only after Editable passes. Because apply returns nothing, the book is marked
  // changed after it in every case.
  if (Status editable = Editable(); !editable.ok()) {
    return editable;
  }
  apply(workbench_.catalogue(), Targets());
  workbench_.MarkChanged();
  return Status::Ok();
}

Status EntryPropertyEditor::ApplyIcons(const IconSettings& icons, const DisplayOptions& display,
                                       bool selected_icon_same) {
  return ApplyToTargets([&](Catalogue& catalogue, const std::vector<NodeHandle>& targets) {
    // The display options are written after the icons, to the same targets.
    ApplyIconSettings(catalogue, targets, icons, selected_icon_same);
    ApplyDisplayOptions(catalogue, targets, display);
  });
}

Status EntryPropertyEditor::ApplyPermissions(const PermissionSettings& permissions,
                                             const DisplayOptions& display) {
  return ApplyToTargets([&](Catalogue& catalogue, const std::vector<NodeHandle>& targets) {
    // As with icons, the permission page also writes the display options to every target.
    ApplyPermissionSettings(catalogue, targets, permissions);
    ApplyDisplayOptions(catalogue, targets, display);
  });
}

// Music goes to the current entry alone, even during a multi-selection.
Result<bool> EntryPropertyEditor::ApplyMusic(const MusicSettings& music) {
  if (Status editable = Editable(); !editable.ok()) {
    return editable;
  }
  Result<bool> play =
      ApplyMusicSettings(workbench_.catalogue(), workbench_.marks().current(), music,
                         workbench_.working_folder().StorePath(Store::kMusic), random_);
  if (!play.ok()) {
    // On failure the book is not marked changed and the failure comes back already shown. On
    // success the flag from ApplyMusicSettings is passed on as it stands.
    return Report(play.status());
  }
  workbench_.MarkChanged();
  return play;
}

Status EntryPropertyEditor::ApplyPageFlip(const PageFlipSettings& page_flip) {
  return ApplyToTargets([&](Catalogue& catalogue, const std::vector<NodeHandle>& targets) {
    ApplyPageFlipSettings(catalogue, targets, page_flip);
  });
}

Status EntryPropertyEditor::ApplyPdf(const PdfSettings& pdf) {
  return ApplyToTargets([&](Catalogue& catalogue, const std::vector<NodeHandle>& targets) {
    ApplyPdfSettings(catalogue, targets, pdf);
  });
}

Status EntryPropertyEditor::ApplyLinkOptions(const OtherSettings& other, EntryRecord& record) {
  const EntryDataSources& sources = workbench_.data_sources();
  const std::filesystem::path link_store = workbench_.working_folder().StorePath(Store::kLink);
  Prompts& prompts = workbench_.prompts();
  // The user is asked only when the entry holds a stored document (content length at least 1). An
  // empty entry agrees without a question, and a No answer leaves that option unapplied.
  const auto agreed = [&prompts, &record](std::string_view question) {
    return record.content_length() < 1 ||
           prompts.Ask(Message{
               std::string(question), {}, MessageButtons::kYesNo, MessageIcon::kQuestion}) ==
               MessageAnswer::kYes;
  };
  // Option 61 is applied only when it is given, differs from the present outside-file text and is
  // agreed to. The text is stored before the form changes, so a storing failure returns with the
  // form unchanged.
  if (!other.outside_file.empty() &&
      other.outside_file != LinkText(record, ContentForm::kOutsideFile, sources) &&
      agreed(kOutsideFileQuestion)) {
    if (Status stored = StoreLinkText(record, other.outside_file, link_store, random_);
        !stored.ok()) {
      return stored;
    }
    BecomeLink(record, ContentForm::kOutsideFile);
  }
  if (!other.web_address.empty() &&
      other.web_address != LinkText(record, ContentForm::kWebAddress, sources)) {
    // The outside file takes precedence. If the record is an outside-file entry by now, possibly
    // through the step just above, the web address is not applied and the user is told instead.
    if (record.content_form() == ContentForm::kOutsideFile) {
      prompts.Tell(kAlreadyOutsideFileMessage);
    } else if (agreed(kWebAddressQuestion)) {
      if (Status stored = StoreLinkText(record, other.web_address, link_store, random_);
          !stored.ok()) {
        return stored;
      }
      BecomeLink(record, ContentForm::kWebAddress);
    }
  }
  // This runs only when both boxes are empty, so clearing just one of them never turns a link
  // entry back into a stored one.
  if (other.web_address.empty() && other.outside_file.empty() &&
      record.content_form() != ContentForm::kStored) {
    // The link is given up: the entry holds an (empty) stored document again, and its
    // link data, which was the path or address, no longer belongs to it.
    record.set_content_form(ContentForm::kStored);
    record.set_link_pos(0);
    record.set_link_length(0);
  }
  return Status::Ok();
}

Status EntryPropertyEditor::ApplyOther(const OtherSettings& other) {
  if (Status editable = Editable(); !editable.ok()) {
    return editable;
  }
  Catalogue& catalogue = workbench_.catalogue();
  const NodeHandle current = workbench_.marks().current();
  // The record is edited as a copy. If the link options fail, the function returns before the copy
  // is stored, so option 33 and any link change already made on the copy never reach the
  // catalogue.
  EntryRecord record = catalogue.record(current);
  record.set_internal_files_link_mark(other.internal_files_link);
  if (Status linked = ApplyLinkOptions(other, record); !linked.ok()) {
    return Report(linked);
  }
  std::string& links = workbench_.external_links();
  // The external-links text is rewritten only when the runnable file differs from the one it holds
  // for this entry id.
  if (other.runnable_file != RunnableFileOf(links, record.entry_id())) {
    links = WithRunnableFile(links, record.entry_id(), other.runnable_file);
  }
  // The copy is stored back before ApplyDisplayOptions and SetHiddenMark work on the catalogue's
  // record, so their changes are not overwritten by the copy.
  catalogue.mutable_record(current) = record;
  // Only the display options go to every target; the hidden mark and the options above stay with
  // the current entry.
  ApplyDisplayOptions(catalogue, Targets(), other.display);
  // A false hidden flag gives kShown, whatever the new-window flag says.
  const HiddenMark hidden = !other.hidden                ? HiddenMark::kShown
                            : other.hidden_in_new_window ? HiddenMark::kHiddenInNewWindow
                                                         : HiddenMark::kHidden;
  SetHiddenMark(catalogue.mutable_record(current), hidden);
  workbench_.MarkChanged();
  return Status::Ok();
}

Status EntryPropertyEditor::StoreSummary(std::string_view gbk_text) {
  if (Status editable = Editable(); !editable.ok()) {
    return editable;
  }
  // Unlike ApplyOther, this works directly on the catalogue's record rather than on a copy.
  EntryRecord& record = workbench_.catalogue().mutable_record(workbench_.marks().current());
  if (Status stored = StoreSummaryText(
          record, gbk_text, workbench_.working_folder().StorePath(Store::kSummary), random_);
      !stored.ok()) {
    return Report(stored);
  }
  // The book is marked changed only after the summary was stored.
  workbench_.MarkChanged();
  return Status::Ok();
}

Result<std::string> EntryPropertyEditor::Summary() const {
  const NodeHandle current = workbench_.marks().current();
  const Catalogue& catalogue = workbench_.catalogue();
  // A missing current entry, or a zero summary position or length, gives an empty text rather than
  // an error. Only the read itself can fail.
  if (!current.valid() || !catalogue.Contains(current)) {
    return std::string();
  }
  const EntryRecord& record = catalogue.record(current);
  if (record.summary_pos() == 0 || record.summary_length() == 0) {
    return std::string();
  }
  return ReadEntryPiece(record, EntryPiece::kSummary, workbench_.data_sources());
}

Status SaveDefaultIcon(const std::filesystem::path& settings_file, SettingsRecord& settings,
                       bool selected, int choice) {
  // The byte is set in the settings record before saving, so it stays set in memory even when the
  // save fails.
  settings.SetByte(selected ? settings::kDefaultSelectedIcon : settings::kDefaultIcon,
                   DefaultIconSetting(choice));
  return SaveSettingsFile(settings_file, settings, true);
}

}  // namespace mz
