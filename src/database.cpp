// The reader of paperdb.dat, the whitespace scanner plugged into the reading pipeline, and the
// line pass that the checks take through its origin.
#include "database.h"

#include "datafile.h"
#include "lines.h"
#include "pipeline.h"
#include "readat.h"
#include "tokens.h"

#include <algorithm>
#include <cerrno>

namespace {

// The checks read the file as far as the reader did, though it grow, in pieces of pieceBytes,
// or where that is 0, one piece per thread.
void KeepLinePass(FILE *in, uint64_t size, uint64_t pieceBytes, Origin &origin)
{
    origin.file = in;
    origin.lines.scan = [in, size, pieceBytes](int threads, size_t most, Lines &lines) {
        uint64_t n = static_cast<uint64_t>(threads);
        return ScanLines(in, size, threads, pieceBytes != 0 ? pieceBytes : (size + n - 1) / n, most,
                         lines);
    };
    origin.lines.shift = [in](const Lines &lines, size_t most, Shifts &shifts) {
        return FindShifts(in, lines, most, shifts);
    };
    origin.lines.place = [in](int threads, const std::vector<int64_t> &rows, Lines &lines,
                              std::vector<RecordPlaces> &places) {
        int err = FindRows(in, threads, rows, lines);
        places.clear();
        for (const TokenLines &tokens : lines.rows) {
            RecordPlaces &record = places.emplace_back();
            for (int c = 0; c < IDBread; c++)
                record[c] = ValuePlace{nullptr, tokens[c]};
        }
        return err;
    };
}

// How the file is read: up to size, or to the end where size is 0, on threads threads, in
// pieces of about pieceBytes.
struct Pass {
    uint64_t size;
    int threads;
    uint64_t pieceBytes;
};

// With origin, each piece keeps a fingerprint of the bytes it reads, which only the checks that
// read the file again need.
Error ReadOfSize(FILE *in, const Pass &pass, DataBase &db, Origin *origin)
{
    uint64_t size = pass.size;
    Error e = StartError(in);
    if (Failed(e))
        return e;
    std::vector<Piece> pieces;
    int err = SplitPieces(in, size, std::max<uint64_t>(1, pass.pieceBytes), pieces);
    bool fingerprint = origin != nullptr;
    Scanner scanner{[in](Piece &piece) { return CountPiece(in, piece); },
                    [in, fingerprint](Piece &piece, RecordTable &rows) {
                        return InternPiece(in, piece, rows, fingerprint ? &piece.print : nullptr);
                    }};
    ChooseHeap(size);
    if (err == 0)
        err = ReadPieces(pieces, scanner, pass.threads, db);
    if (err == 0 && origin != nullptr)
        origin->read = BytesRead(pieces);
    return ErrnoError(nullptr, err);
}

} // namespace

Error ReadDataBaseInPieces(FILE *in, int threads, uint64_t pieceBytes, DataBase &db, Origin *origin)
{
    uint64_t size = FileSize(in);
    if (origin != nullptr) {
        origin->threads = std::max(1, threads);
        KeepLinePass(in, size, pieceBytes, *origin);
    }
    return ReadOfSize(in, Pass{size, threads, pieceBytes}, db, origin);
}

Error ReadDataBase(FILE *in, int threads, DataBase &db, Origin *origin)
{
    threads = std::max(1, threads);
    uint64_t size = FileSize(in);
    if (origin != nullptr) {
        origin->threads = threads;
        KeepLinePass(in, size, 0, *origin);
    }
    return ReadOfSize(in, Pass{size, threads, (size + threads - 1) / threads}, db, origin);
}

Error ReadStringTable(DataBase &db, Origin &origin, bool checks)
{
    return ReadNamed(InputPath(origin, kDataBaseName), checks, origin,
                     [&](FILE *file, int threads) {
                         return ReadDataBase(file, threads, db, checks ? &origin : nullptr);
                     });
}
