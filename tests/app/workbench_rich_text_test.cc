// A rich-text entry saved into a book file and read back three ways: the book's bytes
// decoded here with plain zlib, the stored RTF read by unrtf, and the book reopened
// and read through the codec.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "app/workbench.h"
#include "base/gbk.h"
#include "base/utf8.h"
#include "documents/plain_text.h"
#include "documents/rich_text_store.h"
#include "documents/rtf_picture.h"
#include "documents/rtf_reader.h"
#include "support/scripted_platform.h"
#include "support/scripted_random.h"
#include "support/temp_dir.h"

namespace mz {
namespace {

namespace fs = std::filesystem;
using rich::Run;

const LocalTime kNow{2024, 6, 1, 9, 30, 0, 0};

// A centred bold title, an indented paragraph with a coloured link, and a picture.
rich::RichText SampleDocument() {
  rich::RichText text;
  rich::Paragraph title;
  title.format.alignment = rich::Alignment::kCentre;
  Run heading{"第一章　春晓", {}, {}, {}};
  heading.format.bold = true;
  title.runs = {heading};

  rich::Paragraph body;
  body.format.left_indent = 400;
  body.format.first_line_indent = 400;
  Run link{"下一页", {}, "http://example.com/next.htm", {}};
  link.format.colour = rich::Colour{3, 3, 253};
  link.format.underline = true;
  body.runs = {Run{"春眠不觉晓，处处闻啼鸟。请看", {}, {}, {}}, link};

  rich::Paragraph figure;
  const std::string pixels("\xff\x00\x00\x00\xff\x00\x00\x00\xff\xff\xff\xff", 12);
  rich::Picture picture{rich::PictureFormat::kPng, rich::EncodePng(2, 2, pixels), 2, 2, 0, 0};
  figure.runs = {Run{{}, {}, {}, picture}};

  text.paragraphs = {title, body, figure};
  return text;
}

// A compressed block decoded by hand: the 10-byte trailer T (T[i] = T[0] + 5i) is
// dropped, the scrambled prefix (byte + 2k + T[0]) restored, then the 4-byte length and
// the zlib stream are inflated. Empty when the block does not decode.
std::optional<std::string> InflateBlock(std::string block) {
  constexpr size_t kTrailer = 10;
  if (block.size() <= kTrailer) {
    return std::nullopt;
  }
  const size_t length = block.size() - kTrailer;
  const uint8_t key = static_cast<uint8_t>(block[length]);
  for (size_t i = 1; i <= 5; ++i) {
    if (static_cast<uint8_t>(block[length + i]) != static_cast<uint8_t>(key + 5 * i)) {
      return std::nullopt;
    }
  }
  block.resize(length);
  const size_t prefix = (length - 1) % 255 + 1;
  for (size_t k = 0; k < prefix; ++k) {
    block[k] = static_cast<char>(static_cast<uint8_t>(block[k]) - 2 * k - key);
  }
  if (block.size() < 4) {
    return std::nullopt;
  }
  const auto* bytes = reinterpret_cast<const Bytef*>(block.data());
  const uLong declared = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uLong{bytes[3]} << 24;
  std::string data(declared, '\0');
  uLongf produced = declared;
  if (uncompress(reinterpret_cast<Bytef*>(data.data()), &produced, bytes + 4, length - 4) != Z_OK ||
      produced != declared) {
    return std::nullopt;
  }
  return data;
}

// Replaces the numeric entities "&#N;" that unrtf writes for characters beyond ASCII
// by their UTF-8 bytes.
std::string DecodeEntities(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const size_t end = text.find(';', i);
    if (text.compare(i, 2, "&#") != 0 || end == std::string::npos) {
      out += text[i++];
      continue;
    }
    AppendUtf8(static_cast<char32_t>(std::stoul(text.substr(i + 2, end - i - 2))), &out);
    i = end + 1;
  }
  return out;
}

std::string WithoutBlanks(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c != ' ' && c != '\n' && c != '\r' && c != '\t') {
      out += c;
    }
  }
  return out;
}

// The body text that `unrtf --text` reads from `rtf` (UTF-8), or none when unrtf or its
// text configuration is missing. The installed text configuration prints characters
// beyond ASCII as '-'; a copy of it with a print rule for such characters makes unrtf
// show them as entities, which are decoded here.
std::optional<std::string> UnrtfText(const std::string& rtf) {
  const fs::path installed = "/usr/share/unrtf/text.conf";
  if (!fs::exists(installed)) {
    return std::nullopt;
  }
  testing::TempDir dir;
  testing::WriteFileBytes(dir / "text.conf",
                          testing::ReadFileBytes(installed) + "unisymbol_print\n\t&#%;\n");
  testing::WriteFileBytes(dir / "doc.rtf", rtf);
  // Run inside the temporary folder: unrtf writes the pictures it meets there.
  const std::string command =
      "cd '" + dir.path().string() + "' && unrtf -P . --text doc.rtf 2>/dev/null";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    return std::nullopt;
  }
  std::string output;
  char buffer[4096];
  for (size_t count; (count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    output.append(buffer, count);
  }
  if (pclose(pipe) != 0 || output.empty()) {
    return std::nullopt;
  }
  // The body follows the line of dashes that ends unrtf's comment lines.
  const std::string rule = "-----------------\n";
  const size_t body = output.find(rule);
  return DecodeEntities(body == std::string::npos ? output : output.substr(body + rule.size()));
}

class RichTextBookTest : public ::testing::Test {
 protected:
  RichTextBookTest() : workbench_(MakeFolder(temp_), prompts_, progress_, dialogs_, random_) {}

  WorkingFolder MakeFolder(const testing::TempDir& root) {
    Result<WorkingFolder> folder = WorkingFolder::Create(root.path(), kNow);
    EXPECT_TRUE(folder.ok());
    return std::move(*folder);
  }

  // Saves `document` as the only entry of a new book and reopens that book in a second
  // workbench with its own, empty working folder, so that everything read afterwards
  // comes from the book file.
  void SaveAndReopen(const rich::RichText& document) {
    Result<NodeHandle> node = workbench_.catalogue().Insert(
        Place::AtRoot(CatalogueTree::kVisible), *gbk::FromUtf8("春晓"),
        EntryRecord::CreateNew(false, kNow, random_));
    ASSERT_TRUE(node.ok());
    ASSERT_TRUE(workbench_.StoreRichText(*node, document, false).ok());
    ASSERT_TRUE(workbench_.SaveTo(book_, WriterMode::kSave).ok());
    reopened_.emplace(MakeFolder(other_root_), prompts_, progress_, dialogs_, random_);
    ASSERT_TRUE(reopened_->OpenBook(book_).ok());
    ASSERT_EQ(reopened_->catalogue().visible_count(), 1u);
  }

  // The entry's content item decoded straight from the book's bytes: a zero word, then
  // the block of the record's content length.
  std::optional<std::string> RtfFromBookBytes() {
    const EntryRecord& stored = *reopened_->catalogue().RecordAtIndex(0);
    const std::string bytes = testing::ReadFileBytes(book_);
    const uint64_t word = reopened_->data_sources().layout.content_base + stored.content_pos() - 1;
    if (word + 4 + stored.content_length() > bytes.size() ||
        bytes.substr(word, 4) != std::string(4, '\0')) {
      return std::nullopt;
    }
    return InflateBlock(bytes.substr(word + 4, stored.content_length()));
  }

  testing::TempDir temp_;
  testing::TempDir other_root_;
  testing::TempDir books_;
  fs::path book_ = books_ / "poems.mzs";
  testing::ScriptedPrompts prompts_;
  testing::RecordingProgress progress_;
  testing::ScriptedFileDialogs dialogs_;
  testing::ScriptedRandom random_{11};
  Workbench workbench_;
  std::optional<Workbench> reopened_;
};

TEST_F(RichTextBookTest, SavedEntryDecodesIndependentlyAndReopensAsTheSameModel) {
  const rich::RichText document = SampleDocument();
  ASSERT_NO_FATAL_FAILURE(SaveAndReopen(document));
  const EntryRecord& stored = *reopened_->catalogue().RecordAtIndex(0);
  EXPECT_EQ(stored.document_kind(), DocumentKind::kRichText);
  EXPECT_EQ(stored.content_location(), 0);
  EXPECT_EQ(stored.plain_text_length(), 0u);

  const std::optional<std::string> rtf = RtfFromBookBytes();
  ASSERT_TRUE(rtf.has_value());
  EXPECT_EQ(rtf->rfind("{\\rtf1", 0), 0u);
  EXPECT_EQ(rich::ReadRtf(*rtf), document);

  Result<std::string> content =
      ReadEntryPiece(stored, EntryPiece::kContent, reopened_->data_sources());
  ASSERT_TRUE(content.ok()) << content.status().message();
  EXPECT_EQ(rich::ReadRtf(*content), document);
  Result<rich::RichText> loaded = LoadRichText(stored, reopened_->data_sources());
  ASSERT_TRUE(loaded.ok()) << loaded.status().message();
  EXPECT_EQ(*loaded, document);
  EXPECT_GT(stored.link_length(), 0u);
}

TEST_F(RichTextBookTest, UnrtfReadsTheSameTextFromTheBook) {
  const rich::RichText document = SampleDocument();
  ASSERT_NO_FATAL_FAILURE(SaveAndReopen(document));
  const std::optional<std::string> rtf = RtfFromBookBytes();
  ASSERT_TRUE(rtf.has_value());
  const std::optional<std::string> text = UnrtfText(*rtf);
  ASSERT_TRUE(text.has_value()) << "unrtf is not installed (scripts/setup installs it)";
  // unrtf notes the picture in a line of its own; the rest is the document's text.
  const std::string note = "### picture data found";
  const size_t picture = text->find(note);
  ASSERT_NE(picture, std::string::npos) << *text;
  EXPECT_EQ(WithoutBlanks(text->substr(0, picture)),
            WithoutBlanks(PlainTextOfRichTextUtf8(document)))
      << *text;
}

}  // namespace
}  // namespace mz
