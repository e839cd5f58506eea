// Disk space for a new output file on Linux: fallocate, which ext4, XFS, btrfs and tmpfs take.
#include "space.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

// Not posix_fallocate, which writes zeros where the file system cannot reserve: that would
// write the file twice. A file system without the call, or a file that is none of its, says
// so before it reserves anything; any other failure can come after some extents are taken.
Reserved ReserveSpace(FILE *file, uint64_t from, uint64_t bytes)
{
    int err = errno;
    Reserved reserved = Reserved::kAll;
    if (fallocate(fileno(file), FALLOC_FL_KEEP_SIZE, static_cast<off_t>(from),
                  static_cast<off_t>(bytes)) != 0)
        reserved = errno == EOPNOTSUPP || errno == ENOSYS || errno == EBADF || errno == ESPIPE ||
                           errno == ENODEV || errno == EINVAL
                       ? Reserved::kNone
                       : Reserved::kSome;
    errno = err;
    return reserved;
}

// A truncation to the file's own size frees the blocks reserved beyond it.
bool TrimSpace(FILE *file, uint64_t size)
{
    return ftruncate(fileno(file), static_cast<off_t>(size)) == 0;
}
