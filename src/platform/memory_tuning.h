#pragma once

#include <cstddef>
#include <cstdint>

// Asks the system to back a large buffer that is about to be filled with huge pages where it
// offers them (2 MiB instead of 4 KiB on x86-64), so filling it takes a few hundred page faults
// instead of hundreds of thousands. Only whole huge pages inside [data, data + bytes) are
// concerned; the buffer's contents and size do not change. A hint: where it is not offered, or
// refused, nothing happens.
void preferHugePages(void *data, std::size_t bytes);

// Gives the whole pages inside [data, data + bytes) back to the system: the buffer stays
// allocated, but what was in those pages is gone (it reads as zeros where the system drops it, and
// stays as it was where it does not). For a large buffer read once, behind its reader.
void releasePages(void *data, std::size_t bytes);

// Has the system give the whole pages inside [data, data + bytes) their memory now, as the first
// write to each would: in one request on Linux (5.14 and later; older ones refuse it, and the
// pages get their memory as they are first written), by a write of each page's own first byte on
// Windows. Contents do not change. For a fresh buffer about to be filled on a thread whose time
// counts: see backInParallel.
void backPages(void *data, std::size_t bytes);

// Whether backPages may run while other threads write the same pages, and is worth it then: where
// it is a request to the system (Linux). Where it writes each page itself (Windows) it would race
// with them, and where it does nothing it is of no use.
bool backPagesBesideWriters();

// Makes the allocator give every block of 256 KiB or more back to the system as soon as it is
// freed. A location list is read into large blocks and let go at the next load; an allocator that
// keeps large freed blocks for reuse would go on holding memory the size of the largest list
// read. Call it early, before large lists are read.
void returnLargeBlocksWhenFreed();

// Gives the memory the allocator holds freed, in every thread's heap, back to the system. The
// threads that read a large list in pieces free much in heaps of their own, which the allocator
// would otherwise keep once they have ended.
void giveFreedMemoryBack();

// The whole pages of `page` bytes (a power of two) inside [data, data + bytes), as [first, end);
// first >= end when there are none.
struct PageRange {
    std::uintptr_t first;
    std::uintptr_t end;
};
inline PageRange wholePagesIn(void *data, std::size_t bytes, std::uintptr_t page)
{
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    return {(start + page - 1) & ~(page - 1), (start + bytes) & ~(page - 1)};
}
