/*
 * Rounds a buffer inward to whole pages and passes them to madvise; both requests are best effort,
 * and their failures are ignored.
 */
#include "base/memory_advice.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace mz {

void PrepareForFilling(void* data, size_t size) {
  constexpr size_t kWorthIt = size_t{1} << 20;
  if (size < kWorthIt) {
    return;
  }
  const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  // The start rounds up and the end rounds down. With 4096-byte pages, data at 5000 and a size of
  // 20000 give 8192 to 24576.
  const auto begin = (reinterpret_cast<uintptr_t>(data) + page - 1) / page * page;
  const auto end = (reinterpret_cast<uintptr_t>(data) + size) / page * page;
  if (end <= begin) {
    return;
  }
  void* const range = reinterpret_cast<void*>(begin);
  (void)madvise(range, end - begin, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
  (void)madvise(range, end - begin, MADV_POPULATE_WRITE);
#endif
}

}  // namespace mz
