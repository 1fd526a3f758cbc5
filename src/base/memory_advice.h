// Memory about to be filled in one go.
#pragma once

#include <cstddef>

namespace mz {

// Asks the kernel to back the whole pages of [data, data + size) with huge pages where
// it can, and to map them now in one call, instead of one page fault per page on first
// touch: filling a list of tens of megabytes otherwise spends much of its time in those
// faults. Best effort, for buffers of a megabyte and more that are about to be written
// whole; smaller ones, and a kernel that declines, are left as they are.
void PrepareForFilling(void* data, size_t size);

}  // namespace mz
