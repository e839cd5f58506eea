// Disk space for a new output file, reserved ahead of its writes where the file system can.
#ifndef TALLIVOX_SPACE_H
#define TALLIVOX_SPACE_H

#include <cstdint>
#include <cstdio>

// What a reservation did: reserved the whole range, nothing (the file system reserves no
// space), or failed, for want of room say, after it may have reserved part of the range.
enum class Reserved { kAll, kNone, kSome };

// Reserves the blocks of [from, from + bytes) of the file, without changing its size, so that
// the file system allocates them at once rather than as each page is written back. errno is
// kept.
Reserved ReserveSpace(FILE *file, uint64_t from, uint64_t bytes);
// Gives back what was reserved beyond size, the file's size; false, with errno set, when
// refused.
bool TrimSpace(FILE *file, uint64_t size);

#endif
