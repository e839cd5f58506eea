// The heap of glibc: told when to give freed blocks back to the system, and shared by the
// threads.
#include "memory.h"

#include <malloc.h>

namespace {

// glibc's own first threshold. Left to itself, glibc raises it to the size of each large
// block freed, up to 32 MB, and keeps freed blocks below it: a table that grows by doubling
// then leaves every size it had in the process.
constexpr int kLargeBlock = 128 << 10;
// Above the report's block of 1 MB (print.cpp) and the tables of a reading of one partition.
constexpr int kSmallBlocks = 4 << 20;

// The heaps that glibc's allocator keeps for the threads. By default each thread takes one of
// its own, and each reserves 64 MB of address space, which under a limit of it (ulimit -v)
// fails a run on many processors that one processor completes. Sharing one cost no time
// that bench/run.sh could tell from its noise.
constexpr int kArenas = 1;

} // namespace

void ReturnLargeBlocks()
{
    mallopt(M_MMAP_THRESHOLD, kLargeBlock);
}

void KeepSmallBlocks()
{
    mallopt(M_MMAP_THRESHOLD, kSmallBlocks);
    mallopt(M_TRIM_THRESHOLD, kSmallBlocks);
}

void ReturnFreePages()
{
    malloc_trim(0);
}

void ShareOneHeap()
{
    static const int shared = mallopt(M_ARENA_MAX, kArenas);
    (void)shared;
}
