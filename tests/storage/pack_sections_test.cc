// The book-level packs (resource folder, external links, web template, configuration)
// of books written by the separate writer of independent_book.h, in the current form
// and in the form this program wrote before, open and unpack to the right files.
#include <gtest/gtest.h>

#include "independent_book.h"
#include "storage/book_reader.h"
#include "support/temp_dir.h"

namespace mz {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

// The same four packs in every case, so only the mode and the form vary between runs; together
// they cover a main file with no bytes (resource), a pack with no files folder (external links)
// and files folders of one and two files.
independent::Book AllPacks(bool browse, bool older_form) {
  independent::Book book;
  book.browse = browse;
  book.older_form = older_form;
  book.resource = independent::Pack{"mzsinid", "", "mzsinid.files", {{"txtbt", "tb"}}};
  book.external_links = independent::Pack{"outfile", "link one\r\nlink two\r\n", "", {}};
  book.web_template = independent::Pack{"htmlmodel.htm",
                                        "<html>model</html>",
                                        "htmlmodel.files",
                                        {{"a.css", "p {}"}, {"b.gif", "GIF"}}};
  book.configuration =
      independent::Pack{"inipzs", "[bookset]\r\nplweb=1\r\n", "inipzs.files", {{"x.txt", "x"}}};
  return book;
}

// Each case writes the book with the separate writer and opens it with our reader, so a format
// fault that our writer and reader share would show here as a refused book or a wrong file.
TEST(PackSectionsTest, BooksOfTheSeparateWriterOpenWithEveryPackUnpacked) {
  struct Case {
    const char* name;
    bool browse;
    bool older_form;
  } cases[] = {
      {"normal, current form", false, false},
      {"browse, current form", true, false},
      {"normal, older form", false, true},
      {"browse, older form", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh folder for each case, so files unpacked by an earlier case cannot satisfy this
    // case's checks.
    TempDir dir;
    const fs::path file = dir / "book.mzs";
    WriteFileBytes(file, independent::WriteBook(AllPacks(c.browse, c.older_form)));
    ASSERT_TRUE(CheckBook(file, 0).ok()) << CheckBook(file, 0).status().message();

    // Two separate folders let the test tell where each pack landed: the web template and the
    // configuration go under the working folder, the resource pack under the resource root.
    LoadOptions options;
    options.working_folder = dir / "work";
    options.resource_root = dir / "root";
    Result<LoadedBook> loaded = LoadBook(file, options);
    ASSERT_TRUE(loaded.ok()) << loaded.status().message();
    EXPECT_EQ(loaded->mode, c.browse ? OpeningMode::kBrowse : OpeningMode::kNormal);
    // The links pack has no files folder and comes back as its text, not as a path.
    EXPECT_EQ(loaded->external_links, "link one\r\nlink two\r\n");
    EXPECT_EQ(loaded->web_template_page, dir / "work" / "htmlmodel.htm");
    EXPECT_EQ(ReadFileBytes(dir / "work" / "htmlmodel.htm"), "<html>model</html>");
    EXPECT_EQ(ReadFileBytes(dir / "work" / "htmlmodel.files" / "a.css"), "p {}");
    EXPECT_EQ(ReadFileBytes(dir / "work" / "htmlmodel.files" / "b.gif"), "GIF");
    EXPECT_EQ(loaded->configuration_file, dir / "work" / "inipzs");
    EXPECT_EQ(ReadFileBytes(dir / "work" / "inipzs"), "[bookset]\r\nplweb=1\r\n");
    EXPECT_EQ(ReadFileBytes(dir / "work" / "inipzs.files" / "x.txt"), "x");
    // The resource pack is unpacked in browse mode only.
    if (c.browse) {
      EXPECT_EQ(loaded->resource_stem, dir / "root" / "mzsinid");
      EXPECT_EQ(ReadFileBytes(dir / "root" / "mzsinid.files" / "txtbt"), "tb");
    } else {
      // In normal mode the resource pack is still in the file, but none of it reaches the resource
      // root.
      EXPECT_FALSE(fs::exists(dir / "root" / "mzsinid.files"));
    }
  }
}

}  // namespace
}  // namespace mz
