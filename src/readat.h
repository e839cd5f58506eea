// Positional reads of an open file, which several threads may make at once.
#ifndef TALLIVOX_READAT_H
#define TALLIVOX_READAT_H

#include "fingerprint.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

// The end of a range that reads to the end of the file, whatever its size.
constexpr uint64_t kToEnd = UINT64_MAX;

// Notepad and Excel begin UTF-8 text with it; at the very start of a file it is no data.
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
constexpr size_t kByteOrderMarkSize = 3;

// Bytes that ForEachChunk reads at a time.
constexpr size_t kScanChunk = 1 << 16;

// A range of the file's bytes, begin included and end not.
struct Range {
    uint64_t begin;
    uint64_t end;
};

// Reads up to n bytes at offset, fewer only at the end of the file, and sets got to the bytes
// read; returns 0 or the errno value of a read error. The stream's own position and buffer
// are not used.
int ReadAt(FILE *in, uint64_t offset, char *buffer, size_t n, size_t &got);
// One read of the system of up to n bytes at offset, which may read fewer anywhere, and 0 at
// the end of the file; returns as ReadAt does.
int ReadOnce(FILE *in, uint64_t offset, char *buffer, size_t n, size_t &got);
// The size of the file, or 0 when it has none to tell (a pipe, a file of /proc).
uint64_t FileSize(FILE *in);
// Ranges of about pieceBytes of a file of this size, each ending after a line end; the last
// ends with the file, at kToEnd where the size is 0. Returns 0 or an errno value.
int SplitAtLines(FILE *in, uint64_t size, uint64_t pieceBytes, std::vector<Range> &ranges);
// The same into pieces of any kind that has a begin and an end.
template <typename Piece>
int SplitPieces(FILE *in, uint64_t size, uint64_t pieceBytes, std::vector<Piece> &pieces)
{
    std::vector<Range> ranges;
    int err = SplitAtLines(in, size, pieceBytes, ranges);
    pieces.resize(ranges.size());
    for (size_t i = 0; i < ranges.size(); i++) {
        pieces[i].begin = ranges[i].begin;
        pieces[i].end = ranges[i].end;
    }
    return err;
}
// Hands the bytes from begin to end to scan(from, to) a chunk at a time, the file's byte order
// mark left out, with padding readable bytes after to, until scan returns false; end becomes
// where the file ends if it is kToEnd. With print, the bytes read, the mark included, are
// added to it. Returns 0, EIO where the file ends before end, or the errno value of a read
// error.
template <typename Scan>
int ForEachChunk(FILE *in, uint64_t begin, uint64_t &end, size_t padding, Fingerprint *print,
                 Scan scan)
{
    std::vector<char> chunk(kScanChunk + padding);
    uint64_t at = begin;
    bool more = true;
    while (more && at < end) {
        size_t want = end - at < kScanChunk ? static_cast<size_t>(end - at) : kScanChunk;
        size_t n = 0;
        int err = ReadAt(in, at, chunk.data(), want, n);
        if (err != 0)
            return err;
        if (n == 0)
            break;
        if (print != nullptr)
            AddBytes(*print, chunk.data(), n);
        const char *from = chunk.data();
        if (at == 0 && n >= kByteOrderMarkSize &&
            memcmp(from, kByteOrderMark, kByteOrderMarkSize) == 0)
            from += kByteOrderMarkSize;
        more = scan(from, chunk.data() + n);
        at += n;
    }
    if (end == kToEnd)
        end = at;
    return at == end || !more ? 0 : EIO;
}
template <typename Scan>
int ForEachChunk(FILE *in, uint64_t begin, uint64_t &end, size_t padding, Scan scan)
{
    return ForEachChunk(in, begin, end, padding, nullptr, scan);
}
// 0 where the bytes from begin to end, read again as one piece, have the fingerprint print,
// EIO where they have another, or the errno value of a read error.
int ReadsAsHashed(FILE *in, uint64_t begin, uint64_t end, const Fingerprint &print);
// Whether the file can be read at offsets: a pipe or a terminal cannot.
bool Positional(FILE *in);
// Sets copy to an unnamed temporary file holding the rest of in, open for reading at offsets;
// returns 0 or the errno value of what failed, in cannot be read or the copy cannot be made.
int Spooled(FILE *in, FILE *&copy);

#endif
