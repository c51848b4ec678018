#include "platform/huge_pages.h"

// Huge pages for ordinary allocations need no request on macOS, and on Windows need a privilege
// that users do not have: the buffer keeps the system's usual pages.
void preferHugePages(void *, std::size_t) {}
