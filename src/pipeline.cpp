// The reading pipeline that every format plugs its scanner into: counting and placing the
// pieces, interning them on the threads, merging their tables and placing their rows.
#include "pipeline.h"

#include "memory.h"
#include "merge.h"
#include "tasks.h"

#include <algorithm>
#include <cerrno>

namespace {

// 1 if the record carried into the piece completes in it, else 0.
int64_t Crossing(const Piece &p)
{
    return p.start != 0 && p.start + p.counts.leading >= IDBread;
}

// The records begun and completed in a counted piece.
int64_t OwnRows(const Piece &p)
{
    return RecordsEnded(p.counts, p.start) - Crossing(p);
}

// Returns the rows of all the pieces.
int64_t Place(std::vector<Piece> &pieces)
{
    int start = 0;
    int64_t row = 0;
    for (Piece &p : pieces) {
        p.start = start;
        p.firstRow = row + Crossing(p);
        row = p.firstRow + OwnRows(p);
        start = NextStart(p.counts, start);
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

// The pieces that hold whole records follow each other.
int64_t PlaceKept(std::vector<Piece> &pieces)
{
    int64_t row = 0;
    for (Piece &p : pieces) {
        p.firstRow = row;
        row += p.rows;
    }
    return row;
}

// Counting and placing tell each piece its start column and its rows; a lone piece needs
// neither and appends its rows.
int CountAndPlace(std::vector<Piece> &pieces, const Scanner &scanner, int threads, DataBase &db)
{
    if (pieces.size() == 1) {
        pieces[0].alone = true;
        pieces[0].firstRow = 0;
        return 0;
    }
    int err = RunTasks(threads, pieces.size(), [&](size_t i) { return scanner.count(pieces[i]); });
    if (err != 0)
        return err;
    size_t rows = static_cast<size_t>(Place(pieces));
    ReserveLarge(db.DB, rows);
    db.DB.resize(rows);
    return 0;
}

// The error of the first piece in order that failed: the pieces before it ended where the next
// began, so it began where a reading from the start would be.
int InternAll(std::vector<Piece> &pieces, const Scanner &scanner, int threads, DataBase &db)
{
    // A task that ran out of memory ends before it can say so.
    std::vector<int> errs(pieces.size(), ENOMEM);
    RunTasks(threads, pieces.size(), [&](size_t i) {
        errs[i] = scanner.intern(pieces[i], db.DB);
        return 0;
    });
    for (int err : errs)
        if (err != 0)
            return err;
    return 0;
}

int Global(const Piece &p, int c, int v)
{
    return p.remap[c].empty() ? v : p.remap[c][v];
}

// A piece's records in the data base's indices, at their rows: those kept in the piece copied
// there, a counted piece's remapped where they are.
void PlaceRows(const Piece &p, std::vector<Record> &rows)
{
    if (!p.records.empty()) {
        for (size_t r = 0; r < p.records.size(); r++)
            for (int c = 0; c < IDBread; c++)
                rows[p.firstRow + r][c] = Global(p, c, p.records[r][c]);
        return;
    }
    if (std::all_of(p.remap, p.remap + IDBread,
                    [](const std::vector<int> &m) { return m.empty(); }))
        return;
    for (int64_t r = p.firstRow; r < p.firstRow + p.rows; r++)
        for (int c = 0; c < IDBread; c++)
            rows[r][c] = Global(p, c, rows[r][c]);
}

// Fills in the records that span pieces, now that their tokens have global indices: the
// columns of such a record come from the open ends of the pieces before the one where it
// completes, and from that piece's head.
void JoinCrossing(const std::vector<Piece> &pieces, std::vector<Record> &rows)
{
    Record open{};
    for (const Piece &p : pieces) {
        for (size_t k = 0; k < p.head.size(); k++) {
            int c = p.start + static_cast<int>(k);
            open[c] = Global(p, c, p.head[k]);
        }
        if (Crossing(p) != 0)
            rows[p.firstRow - 1] = open;
        for (size_t c = 0; c < p.tail.size(); c++)
            open[c] = Global(p, static_cast<int>(c), p.tail[c]);
    }
}

} // namespace

int ReadPieces(std::vector<Piece> &pieces, const Scanner &scanner, int threads, DataBase &db)
{
    // The pieces' tables take and free many megabytes, whose memory would otherwise stay with
    // the process.
    ReturnLargeBlocks();
    InitCPS(db);
    bool counted = static_cast<bool>(scanner.count);
    int err = counted ? CountAndPlace(pieces, scanner, threads, db) : 0;
    if (err == 0)
        err = InternAll(pieces, scanner, threads, db);
    if (err == 0 && counted && !pieces[0].alone && !InternedAsCounted(pieces))
        err = EIO;
    if (err == 0)
        db.source = ReadBytes{pieces.front().begin, pieces.back().end, {}};
    for (const Piece &p : pieces)
        db.source.print = Combined(db.source.print, p.print);
    if (err == 0)
        err = MergeColumns(db, pieces, threads);
    if (err != 0)
        return err;
    if (!counted) {
        size_t rows = static_cast<size_t>(PlaceKept(pieces));
        ReserveLarge(db.DB, rows);
        db.DB.resize(rows);
    }
    if (!Countable(db))
        return EOVERFLOW;
    RunTasks(threads, pieces.size(), [&](size_t i) {
        PlaceRows(pieces[i], db.DB);
        std::vector<Record>().swap(pieces[i].records);
        return 0;
    });
    if (counted)
        JoinCrossing(pieces, db.DB);
    return 0;
}
