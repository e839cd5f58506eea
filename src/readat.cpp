// Positional reads of an open file: pread on POSIX systems, ReadFile at an offset on Windows.
#include "readat.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <sys/stat.h>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

// Bytes copied at a time from a pipe to the temporary file.
constexpr size_t kSpoolBlock = 1 << 16;

#ifdef _WIN32
long ReadOnce(FILE *in, uint64_t offset, char *buffer, size_t n)
{
    HANDLE file = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(in)));
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    DWORD want = n > (1u << 30) ? 1u << 30 : static_cast<DWORD>(n);
    if (ReadFile(file, buffer, want, &got, &at))
        return static_cast<long>(got);
    DWORD err = GetLastError();
    if (err == ERROR_HANDLE_EOF)
        return 0;
    errno = err == ERROR_ACCESS_DENIED || err == ERROR_LOCK_VIOLATION ? EACCES : EIO;
    return -1;
}
#else
long ReadOnce(FILE *in, uint64_t offset, char *buffer, size_t n)
{
    ssize_t got;
    do
        got = pread(fileno(in), buffer, n, static_cast<off_t>(offset));
    while (got < 0 && errno == EINTR);
    return static_cast<long>(got);
}
#endif

} // namespace

long ReadAt(FILE *in, uint64_t offset, char *buffer, size_t n)
{
    size_t done = 0;
    while (done < n) {
        long got = ReadOnce(in, offset + done, buffer + done, n - done);
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += static_cast<size_t>(got);
    }
    return static_cast<long>(done);
}

uint64_t FileSize(FILE *in)
{
#ifdef _WIN32
    struct _stat64 st;
    if (_fstat64(_fileno(in), &st) != 0 || (st.st_mode & S_IFMT) != S_IFREG)
        return 0;
#else
    struct stat st;
    if (fstat(fileno(in), &st) != 0 || !S_ISREG(st.st_mode))
        return 0;
#endif
    return static_cast<uint64_t>(st.st_size);
}

bool Positional(FILE *in)
{
#ifdef _WIN32
    return GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(in)))) == FILE_TYPE_DISK;
#else
    return lseek(fileno(in), 0, SEEK_CUR) != -1;
#endif
}

FILE *Spooled(FILE *in)
{
    std::vector<char> block(kSpoolBlock);
    FILE *copy = tmpfile();
    if (copy == nullptr)
        return nullptr;
    size_t n;
    errno = 0;
    while ((n = fread(block.data(), 1, block.size(), in)) > 0)
        if (fwrite(block.data(), 1, n, copy) != n)
            break;
    int err = errno != 0 ? errno : EIO;
    if (ferror(in) || ferror(copy) || fflush(copy) != 0) {
        fclose(copy);
        errno = err;
        return nullptr;
    }
    return copy;
}

namespace {

// Bytes looked at a time for the line end that ends a range.
constexpr size_t kLineSearch = 1 << 16;

// The offset just after the first line end at or after offset at - 1, or size if none.
int LineStartFrom(FILE *in, uint64_t at, uint64_t size, uint64_t &start)
{
    std::vector<char> block(kLineSearch);
    for (at--; at < size;) {
        long n = ReadAt(in, at, block.data(), block.size());
        if (n < 0)
            return errno;
        if (n == 0)
            break;
        const void *nl = memchr(block.data(), '\n', static_cast<size_t>(n));
        if (nl != nullptr) {
            start = at + (static_cast<const char *>(nl) - block.data()) + 1;
            return 0;
        }
        at += static_cast<uint64_t>(n);
    }
    start = size;
    return 0;
}

} // namespace

int SplitAtLines(FILE *in, uint64_t size, uint64_t pieceBytes, std::vector<Range> &ranges)
{
    uint64_t count = std::max<uint64_t>(1, (size + pieceBytes - 1) / pieceBytes);
    ranges.resize(count);
    uint64_t begin = 0;
    for (uint64_t i = 0; i < count; i++) {
        // A file whose size is known is read to that size, though it may grow meanwhile:
        // the run then reads the data base as it was when it began.
        uint64_t end = size > 0 ? size : kToEnd;
        if (i + 1 < count) {
            int err = LineStartFrom(in, std::max(begin + 1, size / count * (i + 1)), size, end);
            if (err != 0)
                return err;
        }
        ranges[i] = Range{begin, end};
        begin = std::min(end, size);
    }
    return 0;
}
