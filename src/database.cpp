// The reader of paperdb.dat, the whitespace scanner plugged into the reading pipeline, and the
// opening of a data base's file that the readers share.
#include "database.h"

#include "pipeline.h"
#include "readat.h"
#include "tasks.h"
#include "tokens.h"

#include <algorithm>
#include <cerrno>

namespace {

bool IsUtf16(const char *start)
{
    return (start[0] == '\xFF' && start[1] == '\xFE') || (start[0] == '\xFE' && start[1] == '\xFF');
}

// The bytes up to size, or to the end where size is 0. With fingerprint, each piece keeps one of
// the bytes it reads, which only the checks that read the file again need.
Error ReadOfSize(FILE *in, uint64_t size, int threads, uint64_t pieceBytes, bool fingerprint,
                 DataBase &db)
{
    InitCPS(db);
    Error e = StartError(in);
    if (Failed(e))
        return e;
    std::vector<Piece> pieces;
    int err = SplitPieces(in, size, std::max<uint64_t>(1, pieceBytes), pieces);
    Scanner scanner{[in](Piece &piece) { return CountPiece(in, piece); },
                    [in, fingerprint](Piece &piece, RecordTable &rows) {
                        return InternPiece(in, piece, rows, fingerprint ? &piece.print : nullptr);
                    }};
    ChooseHeap(size);
    if (err == 0)
        err = ReadPieces(pieces, scanner, threads, db);
    return ErrnoError(nullptr, err);
}

Error ReadInOnePiecePerThread(FILE *in, uint64_t size, int threads, bool fingerprint, DataBase &db)
{
    threads = std::max(1, threads);
    return ReadOfSize(in, size, threads, (size + threads - 1) / threads, fingerprint, db);
}

} // namespace

Error StartError(FILE *in)
{
    char start[2];
    long n = ReadAt(in, 0, start, sizeof start);
    if (n < 0)
        return ErrnoError(nullptr, errno);
    if (n == 2 && IsUtf16(start))
        return Error{nullptr, 0, 0, kUtf16Reason};
    return Error{};
}

Error ReadDataBaseInPieces(FILE *in, int threads, uint64_t pieceBytes, DataBase &db)
{
    return ReadOfSize(in, FileSize(in), threads, pieceBytes, true, db);
}

Error ReadDataBase(FILE *in, int threads, DataBase &db)
{
    return ReadInOnePiecePerThread(in, FileSize(in), threads, true, db);
}

Error ReadNamed(const char *name, int &threads, const std::function<Error(FILE *, int)> &read,
                DataBaseFile *keep)
{
    // Binary mode: carriage returns are whitespace anyway, and a Ctrl-Z byte must not end
    // the input on one platform only.
    FILE *in = fopen(name, "rb");
    if (in == nullptr)
        return ErrnoError(name, errno);
    // A pipe, such as a named one in the data base's place, is read through a copy.
    FILE *file = Positional(in) ? in : Spooled(in);
    Error e = ErrnoError(name, errno);
    if (file != nullptr) {
        threads = ThreadsFor(FileSize(file));
        e = Named(read(file, threads), name);
    }
    // A copy no longer needs the file that it was made from.
    if (file != in)
        fclose(in);
    if (!Failed(e) && keep != nullptr)
        keep->file = file;
    else if (file != nullptr)
        fclose(file);
    return e;
}

Error ReadStringTable(DataBase &db, int &threads, DataBaseFile *keep)
{
    uint64_t size = 0;
    // The checks read as far as the reader did, though the file grow.
    Error e = ReadNamed(
        kDataBaseName, threads,
        [&](FILE *file, int count) {
            size = FileSize(file);
            return ReadInOnePiecePerThread(file, size, count, keep != nullptr, db);
        },
        keep);
    if (keep != nullptr)
        keep->size = size;
    return e;
}

void CloseDataBase(DataBaseFile &file)
{
    if (file.file != nullptr)
        fclose(file.file);
    file = DataBaseFile{};
}
