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

int ReadAt(FILE *in, uint64_t offset, char *buffer, size_t n, size_t &got)
{
    got = 0;
    while (got < n) {
        size_t once = 0;
        int err = ReadOnce(in, offset + got, buffer + got, n - got, once);
        if (err != 0)
            return err;
        if (once == 0)
            break;
        got += once;
    }
    return 0;
}

int Spooled(FILE *in, FILE *&copy)
{
    std::vector<char> block(kSpoolBlock);
    copy = tmpfile();
    if (copy == nullptr)
        return errno;
    size_t n;
    errno = 0;
    while ((n = fread(block.data(), 1, block.size(), in)) > 0)
        if (fwrite(block.data(), 1, n, copy) != n)
            break;
    int err = errno != 0 ? errno : EIO;
    if (ferror(in) || ferror(copy) || fflush(copy) != 0) {
        fclose(copy);
        copy = nullptr;
        return err;
    }
    return 0;
}

int ReadsAsHashed(FILE *in, uint64_t begin, uint64_t end, const Fingerprint &print)
{
    Fingerprint again;
    int err =
        ForEachChunk(in, begin, end, 0, &again, [](const char *, const char *) { return true; });
    if (err == 0 && (again.hash != print.hash || again.bytes != print.bytes))
        err = EIO;
    return err;
}

namespace {

// Bytes looked at a time for the line end that ends a range.
constexpr size_t kLineSearch = 1 << 16;

// The offset just after the first line end at or after offset at - 1, or size if none.
int LineStartFrom(FILE *in, uint64_t at, uint64_t size, uint64_t &start)
{
    std::vector<char> block(kLineSearch);
    for (at--; at < size;) {
        size_t n = 0;
        int err = ReadAt(in, at, block.data(), block.size(), n);
        if (err != 0)
            return err;
        if (n == 0)
            break;
        const void *nl = memchr(block.data(), '\n', n);
        if (nl != nullptr) {
            start = at + (static_cast<const char *>(nl) - block.data()) + 1;
            return 0;
        }
        at += n;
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
