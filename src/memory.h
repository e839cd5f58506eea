// Memory for the large tables: huge pages where the system has them, freed blocks returned to
// the system, and one heap for all threads.
#ifndef TALLIVOX_MEMORY_H
#define TALLIVOX_MEMORY_H

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <new>
#include <utility>
#include <vector>

// Asks that [p, p + bytes), not yet touched, be given huge pages: a table of many megabytes
// then fills with a few hundred page faults instead of thousands, and its lookups miss the
// TLB less. Smaller ranges, and systems without huge pages, are left as they are.
void AdviseHugePages(void *p, size_t bytes);

// Has every block of memory beyond a small size returned to the system when it is freed, as
// the tables freed while the data base is read would otherwise be kept for allocations that
// never come. Takes effect for the whole process.
void ReturnLargeBlocks();

// Keeps the blocks of a small reading on the heap, all its tables and the report's, where
// freeing and taking them again costs neither a call of the system nor a page fault. Takes
// effect for the whole process.
void KeepSmallBlocks();

// Gives the free pages of the heap back to the system: blocks below the size of ReturnLargeBlocks
// that were freed amid others that stay.
void ReturnFreePages();

// Has the threads take their blocks from one heap shared with the main thread, rather than
// one each that reserves address space of its own. Takes effect for the whole process; called
// before threads start.
void ShareOneHeap();

// The allocator of a table that is sized before it is filled and whose every element is then
// written: the elements that a resize adds are left unset, not zeroed, so that the table's fresh
// pages are first touched by the threads that fill it, once. Copies are made as ever.
template <typename T> struct Unzeroed {
    using value_type = T;
    Unzeroed() = default;
    template <typename U> Unzeroed(const Unzeroed<U> &) noexcept
    {
    }
    T *allocate(size_t n)
    {
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T *p, size_t n) noexcept
    {
        std::allocator<T>().deallocate(p, n);
    }
    template <typename U> void construct(U *p) noexcept
    {
        ::new (static_cast<void *>(p)) U;
    }
    template <typename U, typename... Args> void construct(U *p, Args &&...args)
    {
        ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
    }
};
template <typename T, typename U> bool operator==(const Unzeroed<T> &, const Unzeroed<U> &)
{
    return true;
}
template <typename T, typename U> bool operator!=(const Unzeroed<T> &, const Unzeroed<U> &)
{
    return false;
}

// Room for n elements, in huge pages if that is large; the elements are kept.
template <typename T, typename A> void ReserveLarge(std::vector<T, A> &v, size_t n)
{
    if (n <= v.capacity())
        return;
    std::vector<T, A> room;
    room.reserve(n);
    AdviseHugePages(room.data(), n * sizeof(T));
    std::move(v.begin(), v.end(), std::back_inserter(room));
    v.swap(room);
}

// Room for more elements beyond the size, growing by doubling as push_back would.
template <typename T, typename A> void RoomFor(std::vector<T, A> &v, size_t more)
{
    if (v.size() + more > v.capacity())
        ReserveLarge(v, std::max(2 * v.capacity(), v.size() + more));
}

#endif
