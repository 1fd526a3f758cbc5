/*
 * Builds, checks and describes salted password verifiers, and reads and writes the password bytes
 * of an entry record. WritePasswordBlock fills a whole block in a scratch buffer (tag, random
 * salt, PBKDF2 digest, check byte) and copies it over only when every step has succeeded.
 * InspectPasswordBlock sorts a block into empty, sound or damaged, and CheckPassword and
 * DescribePasswordBlock both start from that verdict. The entry functions work on the span the
 * record returns from byte 212, so every entry offset here is relative to that byte.
 */
#include "storage/password_block.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdio>
#include <vector>

namespace mz {
namespace {

constexpr uint32_t kCheckModulus = 251;
constexpr size_t kSaltAt = 1;
constexpr size_t kDigestAt = kSaltAt + kPasswordSaltSize;

// Entry record offsets, relative to the start of EntryRecord::reading_password_block()
// (record byte 212).
constexpr size_t kEntryZeroByte = 0;        // byte 212
constexpr size_t kEntryMarker = 2;          // byte 214
constexpr size_t kEntryBlock = 3;           // bytes 215..238
constexpr size_t kEntryUnderAncestor = 33;  // byte 245
constexpr uint8_t kProtectedAbove = 30;
constexpr uint8_t kMarkedAbove = 20;

// Sums every byte but the last, which is the check slot itself. Callers reach it only with blocks
// of at least kMinPasswordBlockSize bytes, so first(size - 1) is never taken of an empty span.
uint8_t CheckByteOf(std::span<const uint8_t> block) {
  uint32_t sum = 0;
  for (uint8_t byte : block.first(block.size() - 1)) {
    sum += byte;
  }
  return static_cast<uint8_t>(sum % kCheckModulus);
}

// The digest bytes of `password` with `salt`, as many as `out` holds.
bool Derive(std::string_view password, std::span<const uint8_t> salt, uint32_t iterations,
            std::span<uint8_t> out) {
  // The full 32-byte SHA-256 output is made and then cut to the length of out: a 24-byte entry
  // block takes 24 - 9 - 1 = 14 bytes and a 20-byte header block takes 10. The scratch digest is
  // wiped afterwards.
  std::array<uint8_t, 32> digest{};
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                        static_cast<int>(salt.size()), static_cast<int>(iterations), EVP_sha256(),
                        static_cast<int>(digest.size()), digest.data()) != 1) {
    return false;
  }
  std::copy_n(digest.begin(), std::min(out.size(), digest.size()), out.begin());
  OPENSSL_cleanse(digest.data(), digest.size());
  return true;
}

}  // namespace

PasswordBlockState InspectPasswordBlock(std::span<const uint8_t> block) {
  // This is tested first, so an all-zero block of any length, even an empty one, counts as no
  // password before its size or tag is looked at.
  if (std::all_of(block.begin(), block.end(), [](uint8_t byte) { return byte == 0; })) {
    return PasswordBlockState::kEmpty;
  }
  if (block.size() < kMinPasswordBlockSize || block[0] != kPasswordFormPbkdf2Sha256 ||
      block.back() != CheckByteOf(block)) {
    return PasswordBlockState::kDamaged;
  }
  return PasswordBlockState::kVerifier;
}

Status WritePasswordBlock(std::span<uint8_t> block, std::string_view password,
                          const PasswordHashing& hashing) {
  assert(block.size() >= kMinPasswordBlockSize);
  if (password.empty()) {
    std::fill(block.begin(), block.end(), uint8_t{0});
    return Status::Ok();
  }
  // The block is built in a fresh buffer so that a failure leaves the caller's block as it was.
  std::vector<uint8_t> fresh(block.size());
  fresh[0] = kPasswordFormPbkdf2Sha256;
  const auto salt = std::span(fresh).subspan(kSaltAt, kPasswordSaltSize);
  if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) {
    return Status::Error("系统不能提供随机数，密码没有修改");
  }
  const auto digest = std::span(fresh).subspan(kDigestAt, fresh.size() - kDigestAt - 1);
  if (!Derive(password, salt, hashing.iterations, digest)) {
    return Status::Error("密码计算出错，密码没有修改");
  }
  // The check byte is computed last, over the tag, salt and digest that are already in place.
  fresh.back() = CheckByteOf(fresh);
  std::copy(fresh.begin(), fresh.end(), block.begin());
  return Status::Ok();
}

PasswordCheck CheckPassword(std::span<const uint8_t> block, std::string_view password,
                            const PasswordHashing& hashing) {
  switch (InspectPasswordBlock(block)) {
    case PasswordBlockState::kEmpty:
      return password.empty() ? PasswordCheck::kMatch : PasswordCheck::kMismatch;
    case PasswordBlockState::kDamaged:
      return PasswordCheck::kDamaged;
    case PasswordBlockState::kVerifier:
      break;
  }
  const auto stored = block.subspan(kDigestAt, block.size() - kDigestAt - 1);
  std::vector<uint8_t> computed(stored.size());
  // A failed derivation is reported as a mismatch, so the book or entry stays closed.
  if (!Derive(password, block.subspan(kSaltAt, kPasswordSaltSize), hashing.iterations, computed)) {
    return PasswordCheck::kMismatch;
  }
  // CRYPTO_memcmp takes the same time wherever the bytes differ.
  return CRYPTO_memcmp(computed.data(), stored.data(), stored.size()) == 0
             ? PasswordCheck::kMatch
             : PasswordCheck::kMismatch;
}

std::string DescribePasswordBlock(std::span<const uint8_t> block) {
  char form[8];
  // The tag is formatted before the verdict so that both the sound and the damaged texts can show
  // it.
  std::snprintf(form, sizeof form, "0x%02X", block.empty() ? 0 : block[0]);
  switch (InspectPasswordBlock(block)) {
    case PasswordBlockState::kEmpty:
      return "none";
    case PasswordBlockState::kVerifier:
      return std::string("form ") + form + " (pbkdf2-sha256)";
    case PasswordBlockState::kDamaged:
      break;
  }
  return std::string("damaged (form ") + form + ")";
}

bool EntryHasOwnPassword(const EntryRecord& record) {
  return record.reading_password_block()[kEntryMarker] > kProtectedAbove;
}

// SetEntryPassword writes the marker as 0..19 or as 31..130, so this test and EntryHasOwnPassword
// agree on every marker it writes. A marker of 21..30 counts as marked but not as a password of
// the entry's own.
bool EntryMarkedWithPassword(const EntryRecord& record) {
  return record.reading_password_block()[kEntryMarker] > kMarkedAbove;
}

bool EntryUnderAncestorPassword(const EntryRecord& record) {
  return record.reading_password_block()[kEntryUnderAncestor] == 1;
}

void SetEntryUnderAncestorPassword(EntryRecord& record, bool on) {
  record.mutable_reading_password_block()[kEntryUnderAncestor] = on ? 1 : 0;
}

std::span<const uint8_t> EntryPasswordBlock(const EntryRecord& record) {
  return record.reading_password_block().subspan(kEntryBlock, kEntryPasswordBlockSize);
}

Status SetEntryPassword(EntryRecord& record, std::string_view password, RandomSource& random,
                        const PasswordHashing& hashing) {
  // The verifier goes into a local array first, so a failed write returns before the record is
  // touched.
  std::array<uint8_t, kEntryPasswordBlockSize> block{};
  if (Status written = WritePasswordBlock(block, password, hashing); !written.ok()) {
    return written;
  }
  auto bytes = record.mutable_reading_password_block();
  bytes[kEntryZeroByte] = 0;
  // The marker is random within either range, so only which range it falls in, not its exact
  // value, tells whether a password is set.
  bytes[kEntryMarker] =
      static_cast<uint8_t>(password.empty() ? random.Below(20) : random.Between(31, 130));
  std::copy(block.begin(), block.end(), bytes.begin() + kEntryBlock);
  bytes[kEntryUnderAncestor] = 0;
  return Status::Ok();
}

}  // namespace mz
