// Huge pages for the large tables on a system that is not Linux: none are asked for, and the
// tables have the system's ordinary pages.
#include "memory.h"

void AdviseHugePages(void *, size_t)
{
}
