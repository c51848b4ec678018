#pragma once

#include <cstddef>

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

// Makes the allocator give every block of 256 KiB or more back to the system as soon as it is
// freed. A location list is read into large blocks and let go at the next load; an allocator that
// keeps large freed blocks for reuse would go on holding memory the size of the largest list
// read. Call it early, before large lists are read.
void returnLargeBlocksWhenFreed();
