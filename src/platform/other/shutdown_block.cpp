#include "platform/shutdown_block.h"

// Linux and macOS session managers list no reasons: the question the window asks is all the user
// sees.
void setShutdownBlockReason(quintptr, const QString &) {}

void clearShutdownBlockReason(quintptr) {}
