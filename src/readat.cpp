// Positional reads of an open file, the same on every system: whole reads from the system's
// single reads, the copy of a pipe, and the split of a file at line ends.
#include "readat.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// Bytes copied at a time from a pipe to the temporary file.
constexpr size_t kSpoolBlock = 1 << 16;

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
