// Disk space for a new output file on a system that is not Linux: none is reserved, and the
// file system allocates the blocks as it writes them.
#include "space.h"

Reserved ReserveSpace(FILE *, uint64_t, uint64_t)
{
    return Reserved::kNone;
}

bool TrimSpace(FILE *, uint64_t)
{
    return true;
}
