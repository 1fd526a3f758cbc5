// What the publishing targets take from the settings and the book: the site's support
// files, the title, the snippets and the background picture.
#pragma once

#include <filesystem>

#include "app/settings_folder.h"
#include "publish/epub_export.h"
#include "publish/help_file_export.h"
#include "publish/site_export.h"
#include "storage/book_data.h"

namespace mz {

// The folder of the site's support files for a program in `program_folder`
// (share/mzbook/site); empty when they are missing.
std::filesystem::path SiteSupportFolder(const std::filesystem::path& program_folder);

// The book's title for published files: the window title of its book settings (the
// text before "!end!"), else the book file's name without extension (UTF-8).
std::string PublishedTitle(const BookBlocks& blocks, const std::filesystem::path& book_file);

// The web site's look: support files of the running program, the book's title, the
// snippets, the web page background and the caption-as-file-name setting of the
// settings folder.
SiteLook SiteLookOf(const SettingsFolder& settings, const BookBlocks& blocks,
                    const std::filesystem::path& book_file,
                    const std::filesystem::path& program_folder);

// The help file's look with the dialog's defaults: the book's title (empty: the help
// file's name), the snippets, the web page background and the web page template of the
// settings folder.
HelpFileLook HelpFileLookOf(const SettingsFolder& settings, const BookBlocks& blocks);

// The EPUB book's look: the book's title, its author, an identifier from the book's
// identity (its notes-file name), and the start screen's picture as the cover when it
// is a JPEG, PNG or GIF picture.
EpubLook EpubLookOf(const SettingsFolder& settings, const BookBlocks& blocks,
                    const std::filesystem::path& book_file);

}  // namespace mz
