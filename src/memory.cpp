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
// A data base below this size is read in one partition, whose tables take a few megabytes at
// most; those of a larger one take and free many megabytes, which go back to the system as they
// are freed, so that the run's address space shrinks as it reads.
constexpr uint64_t kSmallReading = 512 << 10;
// Above the report's block of 1 MB (print.cpp) and the tables of a small reading.
constexpr int kSmallBlocks = 4 << 20;

// Keeps the blocks of a small reading on the heap, all its tables and the report's, where
// freeing and taking them again costs neither a call of the system nor a page fault.
void KeepSmallBlocks()
{
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, kSmallBlocks);
    mallopt(M_TRIM_THRESHOLD, kSmallBlocks);
#endif
}

} // namespace

void ReturnLargeBlocks()
{
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, kLargeBlock);
#endif
}

void ChooseHeap(uint64_t bytes)
{
    if (bytes != 0 && bytes < kSmallReading)
        KeepSmallBlocks();
    else
        ReturnLargeBlocks();
}

void ReturnFreePages()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}
