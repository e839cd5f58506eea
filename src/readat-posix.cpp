// Positional reads of an open file on POSIX systems: pread, fstat and lseek.
#include "readat.h"

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

int ReadOnce(FILE *in, uint64_t offset, char *buffer, size_t n, size_t &got)
{
    ssize_t read;
    do
        read = pread(fileno(in), buffer, n, static_cast<off_t>(offset));
    while (read < 0 && errno == EINTR);
    got = read < 0 ? 0 : static_cast<size_t>(read);
    return read < 0 ? errno : 0;
}

uint64_t FileSize(FILE *in)
{
    struct stat st;
    if (fstat(fileno(in), &st) != 0 || !S_ISREG(st.st_mode))
        return 0;
    return static_cast<uint64_t>(st.st_size);
}

bool Positional(FILE *in)
{
    return lseek(fileno(in), 0, SEEK_CUR) != -1;
}
