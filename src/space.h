// Disk space for a new output file, reserved ahead of its writes where the file system can.
#ifndef TALLIVOX_SPACE_H
#define TALLIVOX_SPACE_H

#include <cstdint>
#include <cstdio>

// Reserves the blocks of [from, from + bytes) of the file, without changing its size, so that
// the file system allocates them at once rather than as each page is written back; false where
// it cannot. errno is kept.
bool ReserveSpace(FILE *file, uint64_t from, uint64_t bytes);
// Gives back what was reserved beyond size, the file's size; false, with errno set, when
// refused.
bool TrimSpace(FILE *file, uint64_t size);

#endif
