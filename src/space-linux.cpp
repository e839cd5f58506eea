// Disk space for a new output file on Linux: fallocate, which ext4, XFS, btrfs and tmpfs take.
#include "space.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

// Not posix_fallocate, which writes zeros where the file system cannot reserve: that would
// write the file twice.
bool ReserveSpace(FILE *file, uint64_t from, uint64_t bytes)
{
    int err = errno;
    bool reserved = fallocate(fileno(file), FALLOC_FL_KEEP_SIZE, static_cast<off_t>(from),
                              static_cast<off_t>(bytes)) == 0;
    errno = err;
    return reserved;
}

// A truncation to the file's own size frees the blocks reserved beyond it.
bool TrimSpace(FILE *file, uint64_t size)
{
    return ftruncate(fileno(file), static_cast<off_t>(size)) == 0;
}
