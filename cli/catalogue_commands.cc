#include "catalogue_commands.h"

#include <charconv>
#include <functional>
#include <iostream>

#include "app/catalogue_editor.h"
#include "app/entry_property_editor.h"
#include "base/gbk.h"
#include "session.h"

namespace mz::cli {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSetKeys =
    "Keys (0/1 switch an option off/on):\n"
    "  icon=N              display icon, 0..20 (0 = automatic)\n"
    "  selected-icon=N     icon while selected, 0..20\n"
    "  reading-password=B  the entry needs the reading password (the mark only)\n"
    "  expand=B            expanded when the book is opened\n"
    "  hidden=0|1|2        hidden in browse mode; 2 = hidden and opened in a new window\n"
    "  new-window=B        a picture entry opens in a new window\n"
    "  internal-links=B    the document links its inner files\n"
    "  web-template=B      shown through the book's web template\n"
    "  pictures-as-page=B  pictures are shown inside a web page\n"
    "  flip-mode=0|1|2     page-flip view: default, half page, full page\n"
    "  flip-name=B         the entry name on its page-flip picture\n"
    "  text-paging=B       text is paginated in the page-flip view\n"
    "  pdf-size=fit|actual PDF entries: fit to the width or actual size\n"
    "  pdf-layout=single|continuous|flip\n"
    "  pdf-outline=B       PDF entries: show the outline when opened\n"
    "  pdf-memory=B        PDF entries: opened from memory\n"
    "  music=FILE          background music or video stored in the book (empty: none)\n"
    "  music-link=PATH     music kept as a link to a file or address\n"
    "  inherit-music=B     play the music of the nearest entry before that has some\n"
    "  outside-file=PATH   the document is an outside file (asks when the entry holds one)\n"
    "  web-address=URL     the document is a web address (asks when the entry holds one)\n"
    "  run-file=PATH       a program or file run from the position bar (empty: none)\n"
    "  summary=TEXT        the entry's summary (empty: none)\n"
    "  font-size=N font-colour=N font-style=N   the entry's own catalogue font\n"
    "Without KEY=VALUE the entry's properties are printed in this form (music as\n"
    "music-kind, the kind number of the stored music).\n"
    "With --with-descendants the icons, reading-password, inherit-music, page-flip,\n"
    "web-template and pictures-as-page keys also go to every entry below N.\n";

// Exit code and message of a command line that asks for something impossible.
int Usage(const std::string& message) {
  std::cerr << "mzs: " << message << '\n';
  return kExitUsage;
}

std::string Shown(std::string_view gbk) {
  return gbk::ToUtf8Lossy(gbk);
}

// Opens the book for a command that changes it and runs `command` on it; the exit
// code of the command, or of the failure to open the book.
int WithBook(const fs::path& book,
             const std::function<int(Session& session, Workbench& workbench)>& command) {
  Session session;
  if (!session.Start() || !session.workbench().OpenBook(book).ok()) {
    return kExitFailed;
  }
  if (session.workbench().read_only()) {
    std::cerr << "mzs: " << book.string() << ": " << kReadOnlyCommandMessage << '\n';
    return kExitFailed;
  }
  return command(session, session.workbench());
}

// The visible entry at `index`; invalid after telling that there is none.
NodeHandle EntryAt(const Workbench& workbench, size_t index) {
  const Catalogue& catalogue = workbench.catalogue();
  if (index >= catalogue.visible_count()) {
    std::cerr << "mzs: no entry " << index << " (the book has " << catalogue.visible_count()
              << ")\n";
    return NodeHandle{};
  }
  return catalogue.NodeAtIndex(index);
}

std::optional<std::string> GbkText(std::string_view utf8) {
  Result<std::string> text = gbk::FromUtf8(utf8);
  if (!text.ok()) {
    std::cerr << "mzs: 文字含有GBK不能表示的字符: " << utf8 << '\n';
    return std::nullopt;
  }
  return std::move(*text);
}

// Ends a command: when it succeeded, the book is saved over its file.
int SaveAfter(Session& session, const Status& command) {
  if (!command.ok()) {
    session.Fail(command);
    return kExitFailed;
  }
  Workbench& workbench = session.workbench();
  if (Status saved = workbench.SaveTo(workbench.book_path(), WriterMode::kSave); !saved.ok()) {
    session.Fail(saved);
    return kExitFailed;
  }
  return kExitOk;
}

// SaveAfter, then the entry's new index and name.
int SaveAndShow(Session& session, const Status& command, NodeHandle node) {
  const int code = SaveAfter(session, command);
  if (code == kExitOk) {
    const Catalogue& catalogue = session.workbench().catalogue();
    std::cout << *catalogue.IndexOf(node) << '\t' << Shown(catalogue.name(node)) << '\n';
  }
  return code;
}

// WithBook for a command on entry `index`.
int WithEntry(const fs::path& book, size_t index,
              const std::function<int(Session&, Workbench&, NodeHandle)>& command) {
  return WithBook(book, [&](Session& session, Workbench& workbench) {
    const NodeHandle node = EntryAt(workbench, index);
    return node.valid() ? command(session, workbench, node) : kExitUsage;
  });
}

// --- mzs set ---

// What `mzs set` changes: the panel's pages as loaded, with the pages that a key
// touched marked for applying.
struct SetPlan {
  EntryProperties properties;
  bool icons = false;
  bool permissions = false;
  bool music = false;
  bool page_flip = false;
  bool pdf = false;
  bool other = false;
  std::optional<std::string> summary;  // GBK
  std::optional<EntryFont> font;
};

std::optional<int> Number(std::string_view text, int lowest, int highest) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
  if (text.starts_with("0x") || text.starts_with("0X")) {
    const auto [hex_end, hex_error] =
        std::from_chars(text.data() + 2, text.data() + text.size(), value, 16);
    if (hex_error != std::errc() || hex_end != text.data() + text.size()) {
      return std::nullopt;
    }
  } else if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  if (value < lowest || value > highest) {
    return std::nullopt;
  }
  return value;
}

// Applies one KEY=VALUE to the plan; false (after telling why) for a wrong one.
bool PlanAssignment(std::string_view assignment, bool descendants, bool siblings, SetPlan& plan) {
  const size_t equals = assignment.find('=');
  if (equals == std::string_view::npos) {
    std::cerr << "mzs: expected KEY=VALUE, got \"" << assignment << "\"\n";
    return false;
  }
  const std::string_view key = assignment.substr(0, equals);
  const std::string_view value = assignment.substr(equals + 1);
  const auto wrong = [&]() {
    std::cerr << "mzs: wrong value for " << key << ": \"" << value << "\" (see mzs set --help)\n";
    return false;
  };
  const std::optional<int> number = Number(value, INT32_MIN, INT32_MAX);
  // A switch value: 1 on, 0 off, -1 neither.
  const int switch_value = value == "1" ? 1 : (value == "0" ? 0 : -1);
  const bool is_switch = switch_value >= 0;
  const bool on = switch_value == 1;
  EntryProperties& p = plan.properties;
  DisplayOptions& display = p.other.display;

  if (key == "icon" || key == "selected-icon") {
    const std::optional<int> choice = Number(value, 0, 20);
    if (!choice) {
      return wrong();
    }
    (key == "icon" ? p.icons.display_choice : p.icons.selected_choice) = *choice;
    p.icons.include_descendants = descendants;
    plan.icons = true;
  } else if (key == "reading-password") {
    if (!is_switch) {
      return wrong();
    }
    p.permissions = PermissionSettings{on, descendants, siblings};
    plan.permissions = true;
  } else if (key == "hidden") {
    const std::optional<int> mark = Number(value, 0, 2);
    if (!mark) {
      return wrong();
    }
    p.other.hidden = *mark != 0;
    p.other.hidden_in_new_window = *mark == 2;
    plan.other = true;
  } else if (key == "flip-mode") {
    const std::optional<int> mode = Number(value, 0, 2);
    if (!mode) {
      return wrong();
    }
    p.page_flip.mode = static_cast<PageFlipMode>(*mode);
    p.page_flip.mode_for_descendants = descendants;
    plan.page_flip = true;
  } else if (key == "pdf-size") {
    if (value != "fit" && value != "actual") {
      return wrong();
    }
    p.pdf.actual_size = value == "actual";
    plan.pdf = true;
  } else if (key == "pdf-layout") {
    if (value == "single") {
      p.pdf.layout = PdfPageLayout::kSinglePage;
    } else if (value == "continuous") {
      p.pdf.layout = PdfPageLayout::kContinuous;
    } else if (value == "flip") {
      p.pdf.layout = PdfPageLayout::kPageFlip;
    } else {
      return wrong();
    }
    plan.pdf = true;
  } else if (key == "music" || key == "music-link") {
    p.music.has_music = !value.empty();
    p.music.path = fs::path(std::string(value));
    p.music.external_link = key == "music-link";
    plan.music = true;
  } else if (key == "outside-file" || key == "web-address" || key == "run-file") {
    std::optional<std::string> text = GbkText(value);
    if (!text) {
      return false;
    }
    (key == "outside-file" ? p.other.outside_file
                           : (key == "web-address" ? p.other.web_address : p.other.runnable_file)) =
        std::move(*text);
    plan.other = true;
  } else if (key == "summary") {
    plan.summary = GbkText(value);
    if (!plan.summary) {
      return false;
    }
  } else if (key == "font-size" || key == "font-colour" || key == "font-style") {
    if (!number || (key == "font-style" && (*number < 0 || *number > 255))) {
      return wrong();
    }
    EntryFont& font = *plan.font;
    if (key == "font-size") {
      font.size = *number;
    } else if (key == "font-colour") {
      font.colour = static_cast<uint32_t>(*number);
    } else {
      font.style = static_cast<uint8_t>(*number);
    }
  } else {
    // The switches.
    struct Switch {
      std::string_view key;
      bool* field;
      bool* page;
      bool* descendants_field;  // set from --with-descendants; may be null
    };
    const Switch switches[] = {
        {"expand", &display.expand_on_open, &plan.other, nullptr},
        {"internal-links", &p.other.internal_files_link, &plan.other, nullptr},
        {"web-template", &display.use_web_template, &plan.other,
         &display.web_template_for_descendants},
        {"pictures-as-page", &display.pictures_as_web_page, &plan.other,
         &display.pictures_for_descendants},
        {"flip-name", &p.page_flip.name_on_picture, &plan.page_flip,
         &p.page_flip.name_for_descendants},
        {"text-paging", &p.page_flip.text_paging, &plan.page_flip,
         &p.page_flip.paging_for_descendants},
        {"pdf-outline", &p.pdf.show_outline, &plan.pdf, nullptr},
        {"pdf-memory", &p.pdf.open_from_memory, &plan.pdf, nullptr},
        {"inherit-music", &p.music.inherit_music, &plan.music, &p.music.inherit_for_descendants},
    };
    for (const Switch& item : switches) {
      if (item.key != key) {
        continue;
      }
      if (!is_switch) {
        return wrong();
      }
      *item.field = on;
      *item.page = true;
      if (item.descendants_field != nullptr) {
        *item.descendants_field = descendants;
      }
      return true;
    }
    if (key == "new-window") {
      if (!is_switch) {
        return wrong();
      }
      display.picture_in_new_window = on;
      plan.other = true;
      return true;
    }
    std::cerr << "mzs: unknown key " << key << " (see mzs set --help)\n";
    return false;
  }
  return true;
}

const char* OnOff(bool on) {
  return on ? "1" : "0";
}

// Prints the entry's properties in the form `mzs set` takes them.
void PrintProperties(Workbench& workbench, NodeHandle entry, const EntryProperties& p) {
  const EntryRecord& record = workbench.catalogue().record(entry);
  const char* layouts[] = {"", "single", "continuous", "flip"};
  const auto layout = static_cast<size_t>(p.pdf.layout);
  std::string summary;
  if (Result<std::string> text = EntryPropertyEditor(workbench).Summary(); text.ok()) {
    summary = Shown(*text);
    std::erase(summary, '\r');
    while (!summary.empty() && summary.back() == '\n') {
      summary.pop_back();
    }
  }
  const EntryFont font = EntryFontOf(record).value_or(EntryFont{});
  std::cout << "icon=" << p.icons.display_choice << '\n'
            << "selected-icon=" << p.icons.selected_choice << '\n'
            << "reading-password=" << OnOff(p.permissions.reading_password) << '\n'
            << "expand=" << OnOff(p.other.display.expand_on_open) << '\n'
            << "hidden=" << static_cast<int>(record.hidden_mark()) << '\n';
  if (p.other.display.picture_in_new_window) {
    std::cout << "new-window=" << OnOff(*p.other.display.picture_in_new_window) << '\n';
  }
  std::cout << "internal-links=" << OnOff(p.other.internal_files_link) << '\n'
            << "web-template=" << OnOff(p.other.display.use_web_template) << '\n'
            << "pictures-as-page=" << OnOff(p.other.display.pictures_as_web_page) << '\n'
            << "flip-mode=" << static_cast<int>(p.page_flip.mode) << '\n'
            << "flip-name=" << OnOff(p.page_flip.name_on_picture) << '\n'
            << "text-paging=" << OnOff(p.page_flip.text_paging) << '\n'
            << "pdf-size=" << (p.pdf.actual_size ? "actual" : "fit") << '\n'
            << "pdf-layout=" << (layout < 4 ? layouts[layout] : "?") << '\n'
            << "pdf-outline=" << OnOff(p.pdf.show_outline) << '\n'
            << "pdf-memory=" << OnOff(p.pdf.open_from_memory) << '\n'
            << "music-kind=" << static_cast<int>(record.music_kind())
            << (p.music.has_music ? "" : " (none)") << '\n'
            << "inherit-music=" << OnOff(p.music.inherit_music) << '\n'
            << "outside-file=" << Shown(p.other.outside_file) << '\n'
            << "web-address=" << Shown(p.other.web_address) << '\n'
            << "run-file=" << Shown(p.other.runnable_file) << '\n'
            << "summary=" << summary << '\n'
            << "font-size=" << font.size << '\n'
            << "font-colour=" << font.colour << '\n'
            << "font-style=" << static_cast<int>(font.style) << '\n';
}

// Applies the touched pages in the panel's order; the first failure ends it.
Status ApplyPlan(Workbench& workbench, NodeHandle entry, const SetPlan& plan) {
  EntryPropertyEditor properties(workbench);
  const EntryProperties& p = plan.properties;
  if (plan.icons) {
    if (Status status = properties.ApplyIcons(p.icons, p.other.display, false); !status.ok()) {
      return status;
    }
  }
  if (plan.permissions) {
    if (Status status = properties.ApplyPermissions(p.permissions, p.other.display); !status.ok()) {
      return status;
    }
  }
  if (plan.music) {
    if (Result<bool> played = properties.ApplyMusic(p.music); !played.ok()) {
      return played.status();
    }
  }
  if (plan.page_flip) {
    if (Status status = properties.ApplyPageFlip(p.page_flip); !status.ok()) {
      return status;
    }
  }
  if (plan.pdf) {
    if (Status status = properties.ApplyPdf(p.pdf); !status.ok()) {
      return status;
    }
  }
  if (plan.other) {
    if (Status status = properties.ApplyOther(p.other); !status.ok()) {
      return status;
    }
  }
  if (plan.summary) {
    if (Status status = properties.StoreSummary(*plan.summary); !status.ok()) {
      return status;
    }
  }
  if (plan.font) {
    if (Status status = CatalogueEditor(workbench).SetFont(entry, *plan.font); !status.ok()) {
      return status;
    }
  }
  return Status::Ok();
}

}  // namespace

CatalogueCommands::CatalogueCommands(CLI::App& app) {
  const auto book_option = [this](CLI::App* command) {
    command->add_option("BOOK", book_, "The book file")->required()->check(CLI::ExistingFile);
  };
  const auto entry_option = [this](CLI::App* command) {
    command->add_option("N", entry_, "The entry index (as `mzs tree` shows it)")->required();
  };

  mkdir_ = app.add_subcommand("mkdir", "Add an empty entry and save the book");
  book_option(mkdir_);
  mkdir_->add_option("NAME", name_, "The entry name")->required();
  auto* mkdir_under = mkdir_->add_option("--under", under_, "Add as the last child of entry N");
  mkdir_->add_option("--before", before_, "Add before entry N")->excludes(mkdir_under);

  mv_ = app.add_subcommand("mv", "Move an entry with its sub-entries and save the book");
  book_option(mv_);
  entry_option(mv_);
  auto* mv_under = mv_->add_option("--under", under_, "Move to the last child of entry M");
  auto* mv_before = mv_->add_option("--before", before_, "Move before entry M");
  auto* mv_after = mv_->add_option("--after", after_, "Move after entry M");
  mv_before->excludes(mv_under);
  mv_after->excludes(mv_under)->excludes(mv_before);

  rm_ = app.add_subcommand("rm", "Delete an entry with its sub-entries and save the book");
  book_option(rm_);
  entry_option(rm_);

  rename_ = app.add_subcommand("rename", "Rename an entry and save the book");
  book_option(rename_);
  entry_option(rename_);
  rename_->add_option("NAME", name_, "The new name")->required();

  sort_ = app.add_subcommand("sort", "Sort entries by name within their parents and save");
  book_option(sort_);
  sort_->add_option("N", sort_entry_, "Sort only below entry N (default: the whole catalogue)");
  sort_->add_flag("--descending", descending_, "Sort in descending order");

  set_ = app.add_subcommand("set", "Set entry properties and save the book, or show them");
  book_option(set_);
  entry_option(set_);
  set_->add_option("KEY=VALUE", assignments_,
                   "Properties to set; none: print the entry's properties as KEY=VALUE lines");
  set_->add_flag("--with-descendants", with_descendants_,
                 "Also set the spreading options of every entry below N");
  set_->add_flag("--following-siblings", following_siblings_,
                 "reading-password: also set the entries after N at its level");
  set_->footer(kSetKeys);
}

std::optional<int> CatalogueCommands::Run() const {
  if (mkdir_->parsed()) {
    return RunMkdir();
  }
  if (mv_->parsed()) {
    return RunMv();
  }
  if (rm_->parsed()) {
    return RunRm();
  }
  if (rename_->parsed()) {
    return RunRename();
  }
  if (sort_->parsed()) {
    return RunSort();
  }
  if (set_->parsed()) {
    return RunSet();
  }
  return std::nullopt;
}

int CatalogueCommands::RunMkdir() const {
  std::optional<std::string> name = GbkText(name_);
  if (!name) {
    return kExitUsage;
  }
  return WithBook(book_, [&](Session& session, Workbench& workbench) {
    AddPosition position = AddPosition::kSameLevel;
    NodeHandle anchor;
    if (under_ || before_) {
      anchor = EntryAt(workbench, under_ ? *under_ : *before_);
      if (!anchor.valid()) {
        return kExitUsage;
      }
      position = under_ ? AddPosition::kChild : AddPosition::kBefore;
    }
    workbench.marks().set_current(anchor);
    CatalogueEditor editor(workbench);
    NewEntryOptions options;
    options.blank_new_entry = true;
    Result<NodeHandle> added = editor.Add(position, EditorState{true, {}, {}}, options);
    const Status status = added.ok() ? editor.Rename(*added, *name) : added.status();
    return SaveAndShow(session, status, added.ok() ? *added : NodeHandle{});
  });
}

int CatalogueCommands::RunMv() const {
  if (!under_ && !before_ && !after_) {
    return Usage("mv needs --under, --before or --after");
  }
  return WithEntry(book_, entry_, [&](Session& session, Workbench& workbench, NodeHandle node) {
    const NodeHandle anchor = EntryAt(workbench, under_ ? *under_ : (before_ ? *before_ : *after_));
    if (!anchor.valid()) {
      return kExitUsage;
    }
    const Catalogue& catalogue = workbench.catalogue();
    if (node == anchor || catalogue.IsAncestor(node, anchor)) {
      return Usage("目录不能移到它自己或它的子目录中");
    }
    const Place place = under_    ? Place::Under(anchor)
                        : before_ ? PlaceBefore(catalogue, node, anchor)
                                  : PlaceAfter(catalogue, node, anchor);
    return SaveAndShow(session, CatalogueEditor(workbench).MoveTo(node, place), node);
  });
}

int CatalogueCommands::RunRm() const {
  return WithEntry(book_, entry_, [](Session& session, Workbench& workbench, NodeHandle node) {
    const size_t removed = 1 + DescendantCount(workbench.catalogue(), node);
    const int code = SaveAfter(session, CatalogueEditor(workbench).DeleteBranch(node));
    if (code == kExitOk) {
      std::cout << "removed " << removed << " entr" << (removed == 1 ? "y" : "ies") << '\n';
    }
    return code;
  });
}

int CatalogueCommands::RunRename() const {
  std::optional<std::string> name = GbkText(name_);
  if (!name) {
    return kExitUsage;
  }
  return WithEntry(book_, entry_, [&](Session& session, Workbench& workbench, NodeHandle node) {
    return SaveAfter(session, CatalogueEditor(workbench).Rename(node, *name));
  });
}

int CatalogueCommands::RunSort() const {
  return WithBook(book_, [&](Session& session, Workbench& workbench) {
    NodeHandle root;
    if (sort_entry_) {
      root = EntryAt(workbench, *sort_entry_);
      if (!root.valid()) {
        return kExitUsage;
      }
    }
    const SortOrder order = descending_ ? SortOrder::kDescending : SortOrder::kAscending;
    return SaveAfter(session, CatalogueEditor(workbench).Sort(order, root));
  });
}

int CatalogueCommands::RunSet() const {
  return WithEntry(book_, entry_, [this](Session& session, Workbench& workbench, NodeHandle node) {
    return Set(session, workbench, node);
  });
}

int CatalogueCommands::Set(Session& session, Workbench& workbench, NodeHandle node) const {
  workbench.marks().ClearMultiSelection();
  workbench.marks().set_current(node);
  Result<EntryProperties> loaded = EntryPropertyEditor(workbench).Open();
  if (!loaded.ok()) {
    session.Fail(loaded.status());
    return kExitFailed;
  }
  if (assignments_.empty()) {
    PrintProperties(workbench, node, *loaded);
    return kExitOk;
  }
  SetPlan plan;
  plan.properties = std::move(*loaded);
  for (const std::string& assignment : assignments_) {
    if (assignment.starts_with("font-") && !plan.font) {
      plan.font = EntryFontOf(workbench.catalogue().record(node)).value_or(EntryFont{});
    }
    if (!PlanAssignment(assignment, with_descendants_, following_siblings_, plan)) {
      return kExitUsage;
    }
  }
  return SaveAfter(session, ApplyPlan(workbench, node, plan));
}

}  // namespace mz::cli
