#include "platform/memory_tuning.h"

// Huge pages for ordinary allocations need no request on macOS, and on Windows need a privilege
// that users do not have: buffers keep the system's usual pages.
void preferHugePages(void *, std::size_t) {}

// Pages of a buffer read once stay until the buffer is freed.
void releasePages(void *, std::size_t) {}

// The Windows heap and macOS's allocator give very large blocks back to the system on their own.
void returnLargeBlocksWhenFreed() {}
