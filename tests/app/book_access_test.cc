// Book and entry passwords through the workbench, with scripted prompts.
#include "app/book_access.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/workbench.h"
#include "base/gbk.h"
#include "storage/book_reader.h"
#include "support/book_file_edit.h"
#include "support/failure_cases.h"
#include "support/gbk_text.h"
#include "support/scripted_platform.h"
#include "support/temp_dir.h"

namespace mz {
namespace {

namespace fs = std::filesystem;
using testing::Gbk;
using testing::ReadFileBytes;
using testing::TempDir;

// Given to the workbench's access in the fixture, so every password set or checked in these tests
// uses this hashing setting.
constexpr PasswordHashing kFast{1000};

class BookAccessTest : public ::testing::Test {
 protected:
  BookAccessTest() : workbench_(MakeFolder(), prompts_, progress_, dialogs_) {
    // Set before any password is created, so all verifiers written in a test use the same setting.
    workbench_.access().set_hashing(kFast);
  }

  WorkingFolder MakeFolder() {
    auto folder = WorkingFolder::Create(temp_.path(), LocalTime::Now());
    EXPECT_TRUE(folder.ok());
    return std::move(*folder);
  }

  // A default NodeHandle is not valid and puts the entry at the visible root; otherwise it becomes
  // a child of parent. Names are converted to GBK first.
  NodeHandle AddEntry(const std::string& name, NodeHandle parent = {}) {
    const EntryRecord record = EntryRecord::CreateNew(false, LocalTime::Now(), SystemRandom());
    const Place place =
        parent.valid() ? Place::Under(parent) : Place::AtRoot(CatalogueTree::kVisible);
    auto node = workbench_.catalogue().Insert(place, Gbk(name), record);
    EXPECT_TRUE(node.ok());
    workbench_.MarkChanged();
    return *node;
  }

  // A saved book of five entries at the root.
  fs::path SavedBook(const std::string& name = "book.mzs") {
    for (int i = 0; i < 5; ++i) {
      AddEntry("第" + std::to_string(i) + "章");
    }
    const fs::path path = books_ / name;
    EXPECT_TRUE(workbench_.SaveTo(path, WriterMode::kSave).ok());
    return path;
  }

  static BookHeader HeaderOnDisk(const fs::path& path) { return testing::ReadBookHeader(path); }

  // Changes the header of a book file as another program would, with sound checksums.
  static void RewriteHeader(const fs::path& path, const std::function<void(BookHeader&)>& change) {
    // Checksums stay consistent after the change, so only the checks on the password blocks or the
    // opening mode can tell the file apart from a sound one.
    ASSERT_TRUE(testing::RewriteBookHeader(path, change).ok());
  }

  TempDir temp_;
  TempDir books_;
  testing::ScriptedPrompts prompts_;
  testing::RecordingProgress progress_;
  testing::ScriptedFileDialogs dialogs_;
  // Declared after the members its constructor references, which are therefore constructed first.
  Workbench workbench_;
};

TEST_F(BookAccessTest, TheOpenPasswordPromptShowsTheNoticeAndGuardsTheBook) {
  workbench_.blocks().notice = "{\\rtf1\\ansi\\ansicpg936 " + Gbk("请联系作者") + "}";
  const fs::path path = SavedBook();
  // A password change writes the book right away: the state stays kSaved and the header on disk
  // already holds the new block.
  ASSERT_TRUE(workbench_.ChangeBookPassword(BookPassword::kOpen, "", "k3y", "k3y").ok());
  EXPECT_EQ(prompts_.texts().back(), kPasswordChangedMessage);
  EXPECT_EQ(workbench_.change_state(), ChangeState::kSaved);
  // The first byte of the stored block is its form tag.
  EXPECT_EQ(HeaderOnDisk(path).open_password_block()[0], kPasswordFormPbkdf2Sha256);

  // Right password: the book opens, and the prompt showed the notice as text.
  prompts_.ScriptPassword("k3y");
  ASSERT_TRUE(workbench_.OpenBook(path).ok());
  ASSERT_EQ(prompts_.password_requests().size(), 1u);
  // The title is the book's file stem, "book" from book.mzs, then a dash and the prompt's name.
  EXPECT_EQ(prompts_.password_requests()[0].title, "book-打开图书密码");
  EXPECT_NE(prompts_.password_requests()[0].notice.find("请联系作者"), std::string::npos);
  EXPECT_EQ(workbench_.catalogue().visible_count(), 5u);

  // Wrong passwords and a cancelled prompt: refused, nothing loaded.
  ASSERT_TRUE(workbench_.NewBook().ok());
  // Three wrong answers use up every try, so the first OpenBook shows the wrong-password message;
  // the second OpenBook finds no answers left, which counts as Cancel.
  for (const char* wrong : {"K3Y", "k3", "k3y "}) {
    prompts_.ScriptPassword(wrong);
  }
  EXPECT_FALSE(workbench_.OpenBook(path).ok());
  EXPECT_EQ(prompts_.texts().back(), kWrongPasswordMessage);
  EXPECT_FALSE(workbench_.OpenBook(path).ok());  // no answer scripted: cancelled
  EXPECT_EQ(workbench_.catalogue().visible_count(), 0u);
  // A refused open leaves the workbench on the new empty book, with no path and no entries.
  EXPECT_TRUE(workbench_.book_path().empty());
}

// A mistyped open password is asked again: up to three answers, the message only after
// the last wrong one, and the book opens on any right answer among them.
TEST_F(BookAccessTest, TheOpenPasswordIsAskedThreeTimesBeforeTheBookIsRefused) {
  const fs::path path = SavedBook();
  ASSERT_TRUE(workbench_.ChangeBookPassword(BookPassword::kOpen, "", "k3y", "k3y").ok());
  struct Case {
    std::vector<std::string> answers;  // scripted; running out means Cancel
    bool opens;
    size_t asked;
    bool told_wrong;  // kWrongPasswordMessage shown
    bool cancelled;
  } cases[] = {
      {{"k3y"}, true, 1, false, false},
      {{"bad", "k3y"}, true, 2, false, false},
      {{"bad", "bad", "k3y"}, true, 3, false, false},
      {{"bad", "bad", "bad", "k3y"}, false, 3, true, false},
      {{"bad"}, false, 2, false, true},
      {{}, false, 1, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.answers));
    ASSERT_TRUE(workbench_.NewBook().ok());
    // Replaced on each case so that the request count and the messages start from nothing.
    prompts_ = testing::ScriptedPrompts();
    for (const std::string& answer : c.answers) {
      prompts_.ScriptPassword(answer);
    }
    const Status opened = workbench_.OpenBook(path);
    EXPECT_EQ(opened.ok(), c.opens);
    EXPECT_EQ(opened.IsCancelled(), c.cancelled);
    EXPECT_EQ(workbench_.catalogue().visible_count(), c.opens ? 5u : 0u);
    ASSERT_EQ(prompts_.password_requests().size(), c.asked);
    const std::vector<std::string> texts = prompts_.texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), kWrongPasswordMessage), c.told_wrong ? 1 : 0);
    if (c.told_wrong) {
      EXPECT_TRUE(opened.IsRefused());
      EXPECT_TRUE(opened.shown());
    }
    // The first prompt carries no note; each repeated one says how many tries are left.
    EXPECT_TRUE(prompts_.password_requests()[0].retry_note.empty());
    for (size_t i = 1; i < c.asked; ++i) {
      // For example, with three prompts the second says RetryNote(2) and the third says
      // RetryNote(1).
      EXPECT_EQ(prompts_.password_requests()[i].retry_note, RetryNote(static_cast<int>(3 - i)));
      EXPECT_EQ(prompts_.password_requests()[i].title, "book-打开图书密码");
    }
  }
}

TEST_F(BookAccessTest, ADamagedPasswordBlockRefusesTheBookWithoutAsking) {
  const fs::path path = SavedBook();
  ASSERT_TRUE(workbench_.ChangeBookPassword(BookPassword::kOpen, "", "pw", "pw").ok());
  ASSERT_TRUE(workbench_.ChangeBookPassword(BookPassword::kEdit, "", "ed", "ed").ok());
  struct Case {
    size_t offset;  // header byte
    uint8_t mask;
  } cases[] = {{130, 0xFF}, {135, 0x01}, {149, 0x80}, {150, 0x20}, {169, 0x01}, {170, 0x01}};
  for (const Case& c : cases) {
    // Each case damages its own copy, so the original book stays sound for the next case.
    const fs::path bad = books_ / ("bad" + std::to_string(c.offset) + ".mzs");
    fs::copy_file(path, bad);
    // XOR with the mask flips the chosen bits of one header byte.
    RewriteHeader(bad, [&](BookHeader& header) { header.mutable_bytes()[c.offset] ^= c.mask; });
    // Taken before the open so the check below can show that no further prompt was made.
    const size_t asked = prompts_.password_requests().size();
    // The right password is scripted, so the refusal comes only from the damage.
    prompts_.ScriptPassword("pw");
    EXPECT_FALSE(workbench_.OpenBook(bad).ok()) << c.offset;
    EXPECT_EQ(prompts_.texts().back(), kBookDamagedMessage) << c.offset;
    // Found by the form tag and check bytes, before anyone is asked.
    EXPECT_EQ(prompts_.password_requests().size(), asked) << c.offset;
  }
}

TEST_F(BookAccessTest, AWrongOldPasswordChangesNoByteOfTheBook) {
  const fs::path path = SavedBook();
  ASSERT_TRUE(workbench_.ChangeBookPassword(BookPassword::kEdit, "", "first", "first").ok());
  const std::string before = ReadFileBytes(path);
  // A copy of the header in memory, compared after each failed attempt to show it was left
  // untouched.
  const BookHeader header = workbench_.blocks().header;
  struct Case {
    const char* old_password;
    const char* new_password;
    const char* confirm;
    std::string_view message;
  } cases[] = {
      {"wrong", "second", "second", kWrongOldPasswordMessage},
      {"", "second", "second", kWrongOldPasswordMessage},
      {"first", "second", "secnod", kPasswordsDifferMessage},
      {"first", "12345678901", "12345678901", kPasswordTooLongMessage},
  };
  // The empty old password is wrong because an edit password is set; "secnod" does not match;
  // eleven characters go over the length limit.
  for (const Case& c : cases) {
    EXPECT_FALSE(
        workbench_
            .ChangeBookPassword(BookPassword::kEdit, c.old_password, c.new_password, c.confirm)
            .ok());
    EXPECT_EQ(prompts_.texts().back(), c.message);
    EXPECT_EQ(workbench_.blocks().header, header);
    EXPECT_EQ(ReadFileBytes(path), before);
  }
  // The right old password changes it; an empty new one clears it.
  ASSERT_TRUE(workbench_.ChangeBookPassword(BookPassword::kEdit, "first", "", "").ok());
  // The state is read from the file on disk, which the change has already written.
  EXPECT_EQ(InspectPasswordBlock(HeaderOnDisk(path).edit_password_block()),
            PasswordBlockState::kEmpty);
}

TEST_F(BookAccessTest, TheReadingGateKeepsTheStoredFreeCount) {
  const fs::path path = SavedBook();
  // Set before the password change so that the write made by the change stores a free count of 3.
  workbench_.blocks().header.set_free_reading_count(3);
  ASSERT_TRUE(workbench_.ChangeBookPassword(BookPassword::kReading, "", "read", "read").ok());
  RewriteHeader(path, [](BookHeader& header) {
    EncodeOpeningMode(header, OpeningMode::kReadOnly, SystemRandom());
  });
  ASSERT_TRUE(workbench_.OpenBook(path).ok());
  ASSERT_TRUE(workbench_.read_only());
  Catalogue& catalogue = workbench_.catalogue();

  // Entries at indexes 0 to 2 fall below the free count of 3 and show without a prompt.
  for (size_t index = 0; index < 3; ++index) {
    EXPECT_TRUE(workbench_.MayShowEntry(catalogue.NodeAtIndex(index)).ok()) << index;
  }
  EXPECT_TRUE(prompts_.password_requests().empty());
  // Nothing is scripted, so the prompt is cancelled.
  EXPECT_FALSE(workbench_.MayShowEntry(catalogue.NodeAtIndex(3)).ok());  // asked, cancelled
  ASSERT_EQ(prompts_.password_requests().size(), 1u);
  EXPECT_EQ(prompts_.password_requests()[0].title, "book-阅读密码");
  prompts_.ScriptPassword("wrong");
  EXPECT_FALSE(workbench_.MayShowEntry(catalogue.NodeAtIndex(3)).ok());
  EXPECT_EQ(prompts_.texts().back(), kWrongPasswordMessage);
  // An entry marked for the reading password asks even below the count.
  catalogue.mutable_record(catalogue.NodeAtIndex(1)).set_reading_password_mark(true);
  EXPECT_TRUE(workbench_.access().NeedsReadingPassword(workbench_.blocks().header,
                                                       workbench_.opening_mode(), 1,
                                                       catalogue.record(catalogue.NodeAtIndex(1))));
  catalogue.mutable_record(catalogue.NodeAtIndex(1)).set_reading_password_mark(false);

  prompts_.ScriptPassword("read");
  ASSERT_TRUE(workbench_.MayShowEntry(catalogue.NodeAtIndex(3)).ok());
  EXPECT_EQ(prompts_.texts().back(), kNowReadableMessage);
  // After the right answer the access reports every entry readable, while the header still stores
  // 3, as checked after the save below.
  EXPECT_EQ(workbench_.access().FreeReadingCount(workbench_.blocks().header), kAllEntriesReadable);
  EXPECT_TRUE(workbench_.MayShowEntry(catalogue.NodeAtIndex(4)).ok());
  // Three prompts so far: the cancelled one, the wrong one and the right one; entry 4 adds none.
  EXPECT_EQ(prompts_.password_requests().size(), 3u);  // not asked again

  // Unlock editing (no edit password), edit, save: the stored count is still 3.
  ASSERT_TRUE(workbench_.UnlockEditing().ok());
  EXPECT_FALSE(workbench_.read_only());
  AddEntry("新的");
  ASSERT_TRUE(workbench_.SaveTo(path, WriterMode::kSave).ok());
  EXPECT_EQ(HeaderOnDisk(path).free_reading_count(), 3u);
  EXPECT_EQ(workbench_.blocks().header.free_reading_count(), 3u);
  // A normal-mode book never asks for the reading password.
  EXPECT_FALSE(
      workbench_.access().NeedsReadingPassword(workbench_.blocks().header, OpeningMode::kNormal, 4,
                                               catalogue.record(catalogue.NodeAtIndex(4))));
}

TEST_F(BookAccessTest, ARememberedReadingPasswordIsAPrivateVerifier) {
  const fs::path remembered = temp_ / "settings" / "mzsreadmm.lst";
  // Set on the access before any reading password is checked.
  workbench_.access().set_remembered_file(remembered);
  const fs::path path = SavedBook();
  ASSERT_TRUE(workbench_.ChangeBookPassword(BookPassword::kReading, "", "secret", "secret").ok());
  RewriteHeader(path, [](BookHeader& header) {
    EncodeOpeningMode(header, OpeningMode::kBrowse, SystemRandom());
  });
  ASSERT_TRUE(workbench_.OpenBook(path).ok());
  prompts_.ScriptPassword("secret", /*remember=*/true);
  ASSERT_TRUE(workbench_.MayShowEntry(workbench_.catalogue().NodeAtIndex(0)).ok());
  ASSERT_TRUE(prompts_.password_requests().back().offer_remember);

  struct stat info {};
  ASSERT_EQ(::stat(remembered.c_str(), &info), 0);
  // Only the owner may read or write the file.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // The file holds no plain copy of the password.
  EXPECT_EQ(ReadFileBytes(remembered).find("secret"), std::string::npos);

  // Opened again: readable without a prompt.
  ASSERT_TRUE(workbench_.OpenBook(path).ok());
  // Reopening drops the unlock for this session, yet the entry still shows without a prompt
  // because the remembered verifier matches.
  EXPECT_FALSE(workbench_.access().reading_unlocked());
  const size_t asked = prompts_.password_requests().size();
  EXPECT_TRUE(workbench_.MayShowEntry(workbench_.catalogue().NodeAtIndex(0)).ok());
  EXPECT_EQ(prompts_.password_requests().size(), asked);
}

TEST_F(BookAccessTest, TheEditPasswordUnlocksAReadOnlyBook) {
  const fs::path path = SavedBook();
  ASSERT_TRUE(workbench_.ChangeBookPassword(BookPassword::kEdit, "", "edit", "edit").ok());
  RewriteHeader(path, [](BookHeader& header) {
    EncodeOpeningMode(header, OpeningMode::kReadOnly, SystemRandom());
  });
  ASSERT_TRUE(workbench_.OpenBook(path).ok());
  ASSERT_TRUE(workbench_.read_only());
  prompts_.ScriptPassword("EDIT");
  EXPECT_FALSE(workbench_.UnlockEditing().ok());
  EXPECT_TRUE(workbench_.read_only());
  prompts_.ScriptPassword("edit");
  ASSERT_TRUE(workbench_.UnlockEditing().ok());
  EXPECT_FALSE(workbench_.read_only());
  EXPECT_EQ(prompts_.texts().back(), kNowEditableMessage);
  EXPECT_EQ(prompts_.password_requests().back().title, "book-修改文书");
}

TEST_F(BookAccessTest, AnEntryPasswordGuardsTheSubEntriesThatFollowIt) {
  // The tree holds the parent at index 0, its child at 1, the grandchild at 2 and a separate root
  // entry at 3; the inner AddEntry runs first, so the child exists before the grandchild is placed
  // under it.
  const NodeHandle parent = AddEntry("上级");
  AddEntry("再下级", AddEntry("下级", parent));
  AddEntry("别的");
  ASSERT_TRUE(workbench_.SetEntryPassword(parent, "", "pp", "pp", /*sub_entries=*/true).ok());
  EXPECT_EQ(prompts_.texts().back(), kPasswordChangedMessage);
  const fs::path path = books_ / "entries.mzs";
  ASSERT_TRUE(workbench_.SaveTo(path, WriterMode::kSave).ok());
  ASSERT_TRUE(workbench_.OpenBook(path).ok());
  Catalogue& catalogue = workbench_.catalogue();
  const BookAccess& access = workbench_.access();

  const NodeHandle guard = catalogue.NodeAtIndex(0);
  // Indexes 1 and 2 follow the guarded entry as its sub-entries, so all three report index 0 as
  // their guard; the separate root entry at 3 has none.
  EXPECT_EQ(access.GuardOf(catalogue, catalogue.NodeAtIndex(0)), guard);
  EXPECT_EQ(access.GuardOf(catalogue, catalogue.NodeAtIndex(1)), guard);
  EXPECT_EQ(access.GuardOf(catalogue, catalogue.NodeAtIndex(2)), guard);
  EXPECT_FALSE(access.GuardOf(catalogue, catalogue.NodeAtIndex(3)).valid());
  EXPECT_TRUE(workbench_.MayShowEntry(catalogue.NodeAtIndex(3)).ok());
  prompts_.ScriptPassword("bad");
  EXPECT_FALSE(workbench_.MayShowEntry(catalogue.NodeAtIndex(2)).ok());
  // The title starts with "entries", the stem of entries.mzs, rather than with a fixed name.
  EXPECT_EQ(prompts_.password_requests().back().title, "entries-目录密码");
  prompts_.ScriptPassword("pp");
  EXPECT_TRUE(workbench_.MayShowEntry(catalogue.NodeAtIndex(2)).ok());

  // A wrong old password or two different new ones change no byte of any record.
  std::vector<EntryRecord> before;
  // Each record is copied before the failed attempts so that every byte can be compared
  // afterwards.
  for (size_t i = 0; i < catalogue.visible_count(); ++i) {
    before.push_back(*catalogue.RecordAtIndex(i));
  }
  EXPECT_FALSE(workbench_.SetEntryPassword(guard, "bad", "", "", true).ok());
  EXPECT_EQ(prompts_.texts().back(), kWrongEntryPasswordMessage);
  EXPECT_FALSE(workbench_.SetEntryPassword(guard, "pp", "a", "b", true).ok());
  EXPECT_EQ(prompts_.texts().back(), kPasswordsDifferMessage);
  for (size_t i = 0; i < catalogue.visible_count(); ++i) {
    EXPECT_EQ(*catalogue.RecordAtIndex(i), before[i]) << i;
  }
  // Neither failed attempt marked the book as changed.
  EXPECT_EQ(workbench_.change_state(), ChangeState::kSaved);

  // The right old password and an empty new one free the branch.
  ASSERT_TRUE(workbench_.SetEntryPassword(guard, "pp", "", "", true).ok());
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_FALSE(access.GuardOf(catalogue, catalogue.NodeAtIndex(i)).valid()) << i;
  }
}

TEST_F(BookAccessTest, TheUpgradePasswordIsAVerifierInTheSettingsRecord) {
  BookSettingsRecord settings;
  const BookAccess& access = workbench_.access();
  // A settings record with no upgrade password matches the empty password.
  EXPECT_EQ(access.CheckUpgradePassword(settings, ""), PasswordCheck::kMatch);
  ASSERT_TRUE(access.SetUpgradePassword(settings, "up").ok());
  EXPECT_EQ(access.CheckUpgradePassword(settings, "up"), PasswordCheck::kMatch);
  EXPECT_EQ(access.CheckUpgradePassword(settings, "down"), PasswordCheck::kMismatch);
  EXPECT_FALSE(access.SetUpgradePassword(settings, "12345678901").ok());
  // The refused eleven-character password left the verifier for "up" in place.
  EXPECT_EQ(access.CheckUpgradePassword(settings, "up"), PasswordCheck::kMatch);
}

// What the callers branch on: the code of each refusal, and whether the user has been
// told already (a cancelled prompt is not told again; a wrong password has been).
TEST_F(BookAccessTest, PasswordFailuresCarryTheirCodeAndWhetherTheyWereShown) {
  const fs::path path = SavedBook();
  ASSERT_TRUE(workbench_.ChangeBookPassword(BookPassword::kOpen, "", "pw", "pw").ok());
  ASSERT_TRUE(workbench_.ChangeBookPassword(BookPassword::kEdit, "", "ed", "ed").ok());
  const fs::path damaged = books_ / "damaged.mzs";
  fs::copy_file(path, damaged);
  // One flipped bit in a copy, enough for the password block checks to refuse it as damaged.
  RewriteHeader(damaged, [](BookHeader& header) { header.mutable_bytes()[135] ^= 0x01; });
  const fs::path read_only = books_ / "read-only.mzs";
  fs::copy_file(path, read_only);
  // Only the opening mode changes; the copy keeps both passwords.
  RewriteHeader(read_only, [](BookHeader& header) {
    EncodeOpeningMode(header, OpeningMode::kReadOnly, SystemRandom());
  });

  // Written to run in the listed order: "edit, wrong password" and the password change use the
  // read-only book that "edit, prompt cancelled" opened. The last field tells whether the user has
  // already been shown a message.
  const testing::FailureCase cases[] = {
      {"open, prompt cancelled", [&] { return workbench_.OpenBook(path); }, StatusCode::kCancelled,
       false},
      {"open, wrong password at every try",
       [&] {
         // kOpenPasswordTries wrong answers use up every try, so the result is a refusal that has
         // been shown, not a cancel.
         for (int tried = 0; tried < kOpenPasswordTries; ++tried) {
           prompts_.ScriptPassword("PW");
         }
         return workbench_.OpenBook(path);
       },
       StatusCode::kRefused, true},
      {"open, damaged block", [&] { return workbench_.OpenBook(damaged); }, StatusCode::kDamaged,
       true},
      {"edit, prompt cancelled",
       [&] {
         // The open password lets the read-only copy open; no answer is left for the edit prompt,
         // so that prompt is cancelled.
         prompts_.ScriptPassword("pw");
         EXPECT_TRUE(workbench_.OpenBook(read_only).ok());
         return workbench_.UnlockEditing();
       },
       StatusCode::kCancelled, false},
      {"edit, wrong password",
       [&] {
         prompts_.ScriptPassword("ED");
         return workbench_.UnlockEditing();
       },
       StatusCode::kRefused, true},
      {"password change while read-only",
       [&] { return workbench_.ChangeBookPassword(BookPassword::kOpen, "pw", "a", "a"); },
       StatusCode::kRefused, false},
      {"entry not in the catalogue", [&] { return workbench_.MayShowEntry(NodeHandle{}); },
       StatusCode::kNotFound, false},
  };
  testing::ExpectFailures(cases, prompts_);
  // After every case the read-only book is still locked.
  EXPECT_TRUE(workbench_.read_only()) << "no refusal unlocked the book";
}

}  // namespace
}  // namespace mz
