// Memory for the large tables: huge pages where the system has them.
#include "memory.h"

#include <cstdint>

#ifdef __linux__
#include <sys/mman.h>
#endif
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// The huge page of x86-64 and of most other Linux systems; a range must span a few of them
// to be worth the advice.
constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
constexpr size_t kLeastAdvised = 2 * kHugePage;
constexpr uintptr_t kPage = 4096;

// glibc's own first threshold. Left to itself, glibc raises it to the size of each large
// block freed, up to 32 MB, and keeps freed blocks below it: a table that grows by doubling
// then leaves every size it had in the process.
constexpr int kLargeBlock = 128 << 10;

} // namespace

void AdviseHugePages(void *p, size_t bytes)
{
#ifdef __linux__
    if (bytes < kLeastAdvised)
        return;
    // madvise wants whole pages; the kernel gives huge pages to the aligned parts.
    uintptr_t from = (reinterpret_cast<uintptr_t>(p) + kPage - 1) & ~(kPage - 1);
    uintptr_t to = (reinterpret_cast<uintptr_t>(p) + bytes) & ~(kPage - 1);
    // Only advice: where it is refused, the table has ordinary pages.
    madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE);
#else
    (void)p;
    (void)bytes;
#endif
}

void ReturnLargeBlocks()
{
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, kLargeBlock);
#endif
}
