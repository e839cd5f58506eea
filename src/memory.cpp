// Memory for the large tables: freed blocks go back to the system.
#include "memory.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// glibc's own first threshold. Left to itself, glibc raises it to the size of each large
// block freed, up to 32 MB, and keeps freed blocks below it: a table that grows by doubling
// then leaves every size it had in the process.
constexpr int kLargeBlock = 128 << 10;
// Above the report's block of 1 MB (print.cpp) and the tables of a reading of one partition.
constexpr int kSmallBlocks = 4 << 20;

} // namespace

void ReturnLargeBlocks()
{
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, kLargeBlock);
#endif
}

void KeepSmallBlocks()
{
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, kSmallBlocks);
    mallopt(M_TRIM_THRESHOLD, kSmallBlocks);
#endif
}

void ReturnFreePages()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}
