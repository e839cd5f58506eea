// The column tables and record table, and the reader of paperdb.dat that fills them from
// pieces of the file read in parallel: splitting, placing the pieces and merging them.
#include "memory.h"
#include "merge.h"
#include "piece.h"
#include "readat.h"
#include "tables.h"
#include "tasks.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <new>

std::vector<std::string> NB[IDBread];
std::vector<Record> DB;

namespace {

const char *const kHeaderWords[IDBread] = {"paper",  "score", "confidence", "author",  "country",
                                           "region", "field", "accepted",   "pcmember"};

// The reader's own errno value for a data base in UTF-16, which the system has none for;
// the system's values are all positive.
constexpr int kUtf16Text = -16;
const char *const kUtf16Reason = "UTF-16 text; save it as UTF-8";

bool IsUtf16(const char *start)
{
    return (start[0] == '\xFF' && start[1] == '\xFE') || (start[0] == '\xFE' && start[1] == '\xFF');
}

// 1 if the record carried into the piece completes in it, else 0.
int64_t Crossing(const Piece &p)
{
    return p.start != 0 && p.start + p.leading >= IDBread;
}

// The records begun and completed in the piece.
int64_t OwnRows(const Piece &p)
{
    return (p.start + p.leading) / IDBread - Crossing(p) + p.inner;
}

// The start column of each piece is the count of data tokens after the last comment in
// the pieces before it, modulo the columns per record. Returns the rows after the pieces.
int64_t Place(std::vector<Piece> &pieces, int64_t row)
{
    int start = 0;
    for (Piece &p : pieces) {
        p.start = start;
        p.firstRow = row + Crossing(p);
        row = p.firstRow + OwnRows(p);
        int64_t open = p.start + p.leading;
        start = p.commented ? p.trailing : static_cast<int>(open % IDBread);
    }
    return row;
}

// A file that changed between the two passes reads differently the second time.
bool InternedAsCounted(const std::vector<Piece> &pieces)
{
    for (const Piece &p : pieces) {
        bool completes = p.start != 0 && p.head.size() == static_cast<size_t>(IDBread - p.start);
        if (p.rows != OwnRows(p) || completes != (Crossing(p) != 0))
            return false;
    }
    return true;
}

int Global(const Piece &p, int c, int v)
{
    return p.remap[c].empty() ? v : p.remap[c][v];
}

void RemapRows(const Piece &p)
{
    if (std::all_of(p.remap, p.remap + IDBread,
                    [](const std::vector<int> &m) { return m.empty(); }))
        return;
    for (int64_t r = p.firstRow; r < p.firstRow + p.rows; r++)
        for (int c = 0; c < IDBread; c++)
            DB[r][c] = Global(p, c, DB[r][c]);
}

// Fills in the records that span pieces, now that their tokens have global indices: the
// columns of such a record come from the open ends of the pieces before the one where it
// completes, and from that piece's head.
void JoinCrossing(const std::vector<Piece> &pieces)
{
    Record open{};
    for (const Piece &p : pieces) {
        for (size_t k = 0; k < p.head.size(); k++) {
            int c = p.start + static_cast<int>(k);
            open[c] = Global(p, c, p.head[k]);
        }
        if (Crossing(p) != 0)
            DB[p.firstRow - 1] = open;
        for (size_t c = 0; c < p.tail.size(); c++)
            open[c] = Global(p, static_cast<int>(c), p.tail[c]);
    }
}

// Counting and placing tell each piece its start column and its rows; a lone piece read
// into freshly seeded tables needs neither and appends its rows.
int CountAndPlace(FILE *in, int threads, std::vector<Piece> &pieces)
{
    int64_t base = static_cast<int64_t>(DB.size());
    if (pieces.size() == 1 && OnlySeeds()) {
        pieces[0].alone = true;
        pieces[0].firstRow = base;
        return 0;
    }
    int err = RunTasks(threads, pieces.size(), [&](size_t i) { return CountPiece(in, pieces[i]); });
    if (err != 0)
        return err;
    size_t rows = static_cast<size_t>(Place(pieces, base));
    ReserveLarge(DB, rows);
    DB.resize(rows);
    return 0;
}

int ReadInPieces(FILE *in, uint64_t size, int threads, uint64_t pieceBytes)
{
    int err = StartError(in);
    if (err != 0)
        return err;
    std::vector<Piece> pieces;
    err = SplitPieces(in, size, pieceBytes, pieces);
    if (err == 0)
        err = CountAndPlace(in, threads, pieces);
    if (err == 0)
        err =
            RunTasks(threads, pieces.size(), [&](size_t i) { return InternPiece(in, pieces[i]); });
    if (err == 0 && !pieces[0].alone && !InternedAsCounted(pieces))
        err = EIO;
    if (err != 0)
        return err;
    err = MergeColumns(pieces, threads);
    if (err == 0 && !Countable())
        err = EOVERFLOW;
    if (err != 0)
        return err;
    RunTasks(threads, pieces.size(), [&](size_t i) {
        RemapRows(pieces[i]);
        return 0;
    });
    JoinCrossing(pieces);
    return 0;
}

// The bytes up to size, or to the end where size is 0.
bool ReadOfSize(FILE *in, uint64_t size, int threads, uint64_t pieceBytes)
{
    int err;
    try {
        err = ReadInPieces(in, size, threads, std::max<uint64_t>(1, pieceBytes));
    } catch (const std::bad_alloc &) {
        err = ENOMEM;
    }
    errno = err;
    return err == 0;
}

bool ReadInOnePiecePerThread(FILE *in, uint64_t size, int threads)
{
    threads = std::max(1, threads);
    return ReadOfSize(in, size, threads, (size + threads - 1) / threads);
}

} // namespace

int SeedCount(int c)
{
    return c == kAccepted || c == kPcMember ? kYes + 1 : 1;
}

bool OnlySeeds()
{
    for (int c = 0; c < IDBread; c++)
        if (NB[c].size() != static_cast<size_t>(SeedCount(c)))
            return false;
    return true;
}

int InitCPS()
{
    // The reader fills and frees tables of many megabytes, whose memory would otherwise stay
    // with the process.
    ReturnLargeBlocks();
    for (int c = 0; c < IDBread; c++) {
        NB[c].assign(1, kHeaderWords[c]);
        if (SeedCount(c) > 1)
            NB[c].insert(NB[c].end(), {"No", "Yes"});
    }
    DB.clear();
    return 1;
}

int StartError(FILE *in)
{
    char start[2];
    long n = ReadAt(in, 0, start, sizeof start);
    if (n < 0)
        return errno;
    return n == 2 && IsUtf16(start) ? kUtf16Text : 0;
}

// Counts and value indices are 32-bit. A data base beyond them would take far more memory
// than a machine has, but is refused rather than miscounted.
bool Countable()
{
    constexpr size_t kMost = INT_MAX;
    bool countable = DB.size() <= kMost;
    for (const auto &values : NB)
        countable = countable && values.size() <= kMost;
    return countable;
}

bool ReadDataBaseInPieces(FILE *in, int threads, uint64_t pieceBytes)
{
    return ReadOfSize(in, FileSize(in), threads, pieceBytes);
}

bool ReadDataBase(FILE *in, int threads)
{
    return ReadInOnePiecePerThread(in, FileSize(in), threads);
}

bool ReadNamed(const char *name, int &threads, const std::function<bool(FILE *, int)> &read,
               DataBaseFile *keep)
{
    // Binary mode: carriage returns are whitespace anyway, and a Ctrl-Z byte must not end
    // the input on one platform only.
    FILE *in = fopen(name, "rb");
    if (in == nullptr)
        return false;
    FILE *file = nullptr;
    bool ok = false;
    try {
        // A pipe, such as a named one in the data base's place, is read through a copy.
        file = Positional(in) ? in : Spooled(in);
        if (file != nullptr) {
            threads = ThreadsFor(FileSize(file));
            ok = read(file, threads);
        }
    } catch (const std::bad_alloc &) {
        errno = ENOMEM;
    }
    int err = errno;
    // A copy no longer needs the file that it was made from.
    if (file != in)
        fclose(in);
    if (ok && keep != nullptr)
        keep->file = file;
    else if (file != nullptr)
        fclose(file);
    errno = err;
    return ok;
}

bool ReadStringTable(int &threads, DataBaseFile *keep)
{
    uint64_t size = 0;
    // The checks read as far as the reader did, though the file grow.
    bool ok = ReadNamed(
        kDataBaseName, threads,
        [&size](FILE *file, int count) {
            size = FileSize(file);
            return ReadInOnePiecePerThread(file, size, count);
        },
        keep);
    if (keep != nullptr)
        keep->size = size;
    return ok;
}

void CloseDataBase(DataBaseFile &db)
{
    if (db.file != nullptr)
        fclose(db.file);
    db = DataBaseFile{};
}

const char *ErrorText(int err)
{
    return err == kUtf16Text ? kUtf16Reason : strerror(err);
}
