// Password verifier blocks: what they accept, what they refuse, and the entry fields.
#include "storage/password_block.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "base/gbk.h"
#include "support/scripted_random.h"

namespace mz {
namespace {

// A low count keeps the tests fast; the form is the same.
constexpr PasswordHashing kFast{1000};

using HeaderBlock = std::array<uint8_t, 20>;

// Writes a verifier for `password` into an all-zero block with the fast count; EXPECT rather than
// ASSERT because the helper returns a value, so a failed write goes on with a block that the later
// checks refuse.
HeaderBlock BlockFor(std::string_view password) {
  HeaderBlock block{};
  EXPECT_TRUE(WritePasswordBlock(block, password, kFast).ok());
  return block;
}

// Covers a one-byte password, a plain one and the longest allowed (five two-byte GBK characters);
// each must match only itself, not one byte more, one byte less or the empty password.
TEST(PasswordBlockTest, AcceptsOnlyThePasswordItWasWrittenFor) {
  const std::string ten = *gbk::FromUtf8("密码一二三");  // 10 GBK bytes
  ASSERT_EQ(ten.size(), kMaxPasswordLength);
  for (const std::string& password : {std::string("a"), std::string("secret"), ten}) {
    const HeaderBlock block = BlockFor(password);
    EXPECT_EQ(block[0], kPasswordFormPbkdf2Sha256);
    EXPECT_EQ(InspectPasswordBlock(block), PasswordBlockState::kVerifier);
    EXPECT_EQ(CheckPassword(block, password, kFast), PasswordCheck::kMatch) << password;
    EXPECT_EQ(CheckPassword(block, password + "x", kFast), PasswordCheck::kMismatch);
    EXPECT_EQ(CheckPassword(block, password.substr(0, password.size() - 1), kFast),
              PasswordCheck::kMismatch);
    EXPECT_EQ(CheckPassword(block, "", kFast), PasswordCheck::kMismatch);
  }
}

// The same password written twice must give different blocks, so each write draws its own salt;
// the search looks for a run of the password, which repeats, among the stored bytes.
TEST(PasswordBlockTest, HoldsNoTraceOfThePasswordAndASaltOfItsOwn) {
  const HeaderBlock first = BlockFor("abcabc");
  const HeaderBlock second = BlockFor("abcabc");
  EXPECT_NE(first, second);  // fresh salt each time
  const std::string bytes(first.begin(), first.end());
  EXPECT_EQ(bytes.find("abc"), std::string::npos);
}

// Starts from a block that held a verifier, so writing the empty password must clear all twenty
// bytes; the cleared block then matches the empty password only.
TEST(PasswordBlockTest, AnEmptyPasswordIsAnAllZeroBlock) {
  HeaderBlock block = BlockFor("old");
  ASSERT_TRUE(WritePasswordBlock(block, "", kFast).ok());
  EXPECT_EQ(block, HeaderBlock{});
  EXPECT_EQ(InspectPasswordBlock(block), PasswordBlockState::kEmpty);
  EXPECT_EQ(CheckPassword(block, "", kFast), PasswordCheck::kMatch);
  EXPECT_EQ(CheckPassword(block, "old", kFast), PasswordCheck::kMismatch);
  EXPECT_EQ(DescribePasswordBlock(block), "none");
}

// Each of the twenty bytes is flipped in its low bit, its high bit and all bits; the right
// password must then give anything but a match, either a mismatch or damage.
TEST(PasswordBlockTest, AnyFlippedByteRefusesTheRightPassword) {
  const HeaderBlock good = BlockFor("right");
  for (size_t at = 0; at < good.size(); ++at) {
    for (uint8_t mask : {uint8_t{0x01}, uint8_t{0x80}, uint8_t{0xFF}}) {
      HeaderBlock bad = good;
      bad[at] ^= mask;
      EXPECT_NE(CheckPassword(bad, "right", kFast), PasswordCheck::kMatch)
          << "byte " << at << " mask " << int(mask);
    }
  }
}

// Two broken blocks: one with a changed form byte whose check byte, the sum of the first nineteen
// bytes modulo 251, is recomputed so that only the form is wrong, and one of the right form whose
// check byte is one off, wrapping from 255 to 0.
TEST(PasswordBlockTest, AnUnknownFormOrAWrongCheckByteIsDamage) {
  HeaderBlock unknown = BlockFor("pw");
  unknown[0] = 0x52;
  unknown[19] = 0;
  uint32_t sum = 0;
  for (size_t i = 0; i < 19; ++i) {
    sum += unknown[i];
  }
  unknown[19] = static_cast<uint8_t>(sum % 251);  // a sound check byte, a foreign form
  HeaderBlock unchecked = BlockFor("pw");
  unchecked[19] = static_cast<uint8_t>(unchecked[19] + 1);
  for (const HeaderBlock& block : {unknown, unchecked}) {
    EXPECT_EQ(InspectPasswordBlock(block), PasswordBlockState::kDamaged);
    // Damage is reported before any password is compared, so even the empty password gives
    // kDamaged rather than a mismatch.
    EXPECT_EQ(CheckPassword(block, "pw", kFast), PasswordCheck::kDamaged);
    EXPECT_EQ(CheckPassword(block, "", kFast), PasswordCheck::kDamaged);
    EXPECT_EQ(DescribePasswordBlock(block).rfind("damaged", 0), 0u);
  }
  EXPECT_EQ(DescribePasswordBlock(BlockFor("pw")), "form 0x51 (pbkdf2-sha256)");
}

TEST(PasswordBlockTest, TheUpgradeFieldsNineteenBytesHoldAVerifier) {
  std::array<uint8_t, 19> field{};
  ASSERT_TRUE(WritePasswordBlock(field, "up", kFast).ok());
  EXPECT_EQ(CheckPassword(field, "up", kFast), PasswordCheck::kMatch);
  EXPECT_EQ(CheckPassword(field, "down", kFast), PasswordCheck::kMismatch);
}

// With no count given, both the write and the check use the default; checking the same block with
// the fast count gives a mismatch, not damage, so a wrong count looks like a wrong password.
TEST(PasswordBlockTest, TheStoredCountIsTheOneChecked) {
  HeaderBlock block{};
  ASSERT_TRUE(WritePasswordBlock(block, "pw").ok());
  EXPECT_EQ(CheckPassword(block, "pw"), PasswordCheck::kMatch);
  EXPECT_EQ(CheckPassword(block, "pw", kFast), PasswordCheck::kMismatch);
}

TEST(EntryPasswordTest, SettingMarksTheEntryAndClearingFreesIt) {
  testing::ScriptedRandom random{5};
  EntryRecord record = EntryRecord::CreateNew(false, LocalTime{}, random);
  EXPECT_FALSE(EntryHasOwnPassword(record));
  // Puts nonzero bytes at both ends of the password area, so the test sees SetEntryPassword
  // overwrite them: byte 212 must come back zero.
  record.mutable_reading_password_block()[0] = 9;   // byte 212
  record.mutable_reading_password_block()[33] = 1;  // byte 245
  const EntryRecord before = record;

  ASSERT_TRUE(SetEntryPassword(record, "entry", random, kFast).ok());
  EXPECT_TRUE(EntryHasOwnPassword(record));
  EXPECT_TRUE(EntryMarkedWithPassword(record));
  EXPECT_FALSE(EntryUnderAncestorPassword(record));
  EXPECT_EQ(record.bytes()[212], 0);
  EXPECT_GE(record.bytes()[214], 31);
  EXPECT_LE(record.bytes()[214], 130);
  EXPECT_EQ(EntryPasswordBlock(record).size(), kEntryPasswordBlockSize);
  EXPECT_EQ(CheckPassword(EntryPasswordBlock(record), "entry", kFast), PasswordCheck::kMatch);
  // Only the password bytes changed.
  for (size_t i = 0; i < kEntryRecordSize; ++i) {
    if (i < 212 || i > 245) {
      EXPECT_EQ(record.bytes()[i], before.bytes()[i]) << i;
    }
  }

  // Clearing with the empty password unmarks the entry and leaves an empty verifier block in the
  // record.
  ASSERT_TRUE(SetEntryPassword(record, "", random, kFast).ok());
  EXPECT_FALSE(EntryMarkedWithPassword(record));
  EXPECT_LT(record.bytes()[214], 20);
  EXPECT_EQ(InspectPasswordBlock(EntryPasswordBlock(record)), PasswordBlockState::kEmpty);
}

}  // namespace
}  // namespace mz
