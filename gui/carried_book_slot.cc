// The slot in which a copy of this program carries a book (storage/carried_book.h). The
// program as built carries nothing: the slot holds its magic and zeros, and the
// generator fills it in the copy it makes. The program reads its own slot from its file
// (/proc/self/exe), never from this array, so the compiler may not fold it away: `used`
// keeps it, and its own section lets the generator find it through the section headers.
#include <array>
#include <cstddef>

#include "storage/carried_book.h"

namespace {

constexpr std::array<unsigned char, mz::kCarriedSlotSize> EmptySlot() {
  std::array<unsigned char, mz::kCarriedSlotSize> slot{};
  for (size_t i = 0; i < mz::kCarriedSlotMagic.size(); ++i) {
    slot[i] = static_cast<unsigned char>(mz::kCarriedSlotMagic[i]);
  }
  return slot;
}

}  // namespace

// The section name must match mz::kCarriedSectionName.
__attribute__((section(".mzbook.book"), used, aligned(16)))
const std::array<unsigned char, mz::kCarriedSlotSize> mz_carried_book_slot = EmptySlot();
