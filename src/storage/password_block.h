// Password blocks: salted verifiers of the book, entry and upgrade passwords.
//
// A password is never stored, not even scrambled: its block holds a verifier from which
// the password cannot be read back. Each block keeps the place and length it has in the
// header (three 20-byte blocks), in the entry record (24 bytes after the entry's
// password marker) or in the settings record (the 19-byte upgrade password field).
// Layout of a block of n bytes:
//
//   0          form tag (kPasswordFormPbkdf2Sha256)
//   1..8       salt, random for every block written
//   9..n-2     the first n-10 bytes of PBKDF2-HMAC-SHA256(password, salt)
//   n-1        check byte: (sum of bytes 0..n-2) mod 251
//
// A block of all zero bytes means "no password". A block with another tag or a wrong
// check byte is damaged: it matches no password at all, so a damaged book or entry is
// refused rather than opened. Passwords are GBK byte strings and control access in the
// program only; the book's contents are not enciphered with them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/random.h"
#include "base/status.h"
#include "storage/entry_record.h"

namespace mz {

// The one form written today.
inline constexpr uint8_t kPasswordFormPbkdf2Sha256 = 0x51;

// PBKDF2 rounds of kPasswordFormPbkdf2Sha256. One check costs about 50 ms on the
// development machine (measured: 200 000 rounds of HMAC-SHA256 took 50.7 ms), so that
// trying passwords one after another is slow while a user waits for no more than a
// moment. The count belongs to the form: changing it needs a new form tag.
inline constexpr uint32_t kPasswordIterations = 200000;

inline constexpr size_t kPasswordSaltSize = 8;
// The smallest block that still keeps an eight-byte digest.
inline constexpr size_t kMinPasswordBlockSize = 1 + kPasswordSaltSize + 8 + 1;
// Longest password the dialogs accept, in GBK bytes.
inline constexpr size_t kMaxPasswordLength = 10;

// How verifiers are computed; tests pass a low count so that they stay fast.
struct PasswordHashing {
  uint32_t iterations = kPasswordIterations;
};

enum class PasswordBlockState {
  kEmpty,     // all zero: no password
  kVerifier,  // a sound block of a known form
  kDamaged,   // unknown form tag or wrong check byte
};

enum class PasswordCheck { kMatch, kMismatch, kDamaged };

PasswordBlockState InspectPasswordBlock(std::span<const uint8_t> block);

// Writes the verifier of `password` into `block` (at least kMinPasswordBlockSize
// bytes) with a fresh salt; an empty password zeroes the block. Fails only when the
// system cannot give random bytes; the block is then unchanged.
Status WritePasswordBlock(std::span<uint8_t> block, std::string_view password,
                          const PasswordHashing& hashing = {});

// Whether `password` is the one the block was written for. An empty block matches only
// the empty password; a damaged block matches nothing.
PasswordCheck CheckPassword(std::span<const uint8_t> block, std::string_view password,
                            const PasswordHashing& hashing = {});

// A short description for tools: "none", "form 0x51 (pbkdf2-sha256)" or
// "damaged (form 0x..)".
std::string DescribePasswordBlock(std::span<const uint8_t> block);

// --- Entry passwords (entry record bytes 212..245) ---
//
// Byte 214 is the entry's marker: above 30 the entry has a password of its own, whose
// verifier fills bytes 215..238. Byte 245 = 1 puts the entry under the password of its
// nearest ancestor that has one. Byte 212 is written 0.

inline constexpr size_t kEntryPasswordBlockSize = 24;

// The marker says the entry has a password of its own.
bool EntryHasOwnPassword(const EntryRecord& record);
// The marker says a password was set (the test applied when a password is changed).
bool EntryMarkedWithPassword(const EntryRecord& record);
// Byte 245: the entry is guarded by its nearest ancestor with a password.
bool EntryUnderAncestorPassword(const EntryRecord& record);
void SetEntryUnderAncestorPassword(EntryRecord& record, bool on);

std::span<const uint8_t> EntryPasswordBlock(const EntryRecord& record);

// Gives the entry `password` (GBK; empty removes it): byte 212 and byte 245 := 0, the
// marker random in 31..130 (or 0..19 for no password), the verifier into 215..238.
// On failure the record is unchanged.
Status SetEntryPassword(EntryRecord& record, std::string_view password, RandomSource& random,
                        const PasswordHashing& hashing = {});

}  // namespace mz
