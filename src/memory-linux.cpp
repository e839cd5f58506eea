// Huge pages for the large tables on Linux, asked for by madvise.
#include "memory.h"

#include <cstdint>

#include <sys/mman.h>

namespace {

// The huge page of x86-64 and of most other Linux systems; a range must span a few of them
// to be worth the advice.
constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
constexpr size_t kLeastAdvised = 2 * kHugePage;
constexpr uintptr_t kPage = 4096;

} // namespace

void AdviseHugePages(void *p, size_t bytes)
{
    if (bytes < kLeastAdvised)
        return;
    // madvise wants whole pages; the kernel gives huge pages to the aligned parts.
    uintptr_t from = (reinterpret_cast<uintptr_t>(p) + kPage - 1) & ~(kPage - 1);
    uintptr_t to = (reinterpret_cast<uintptr_t>(p) + bytes) & ~(kPage - 1);
    // Only advice: where it is refused, the table has ordinary pages.
    madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE);
}
