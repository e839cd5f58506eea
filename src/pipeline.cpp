// The reading pipeline that every format plugs its scanner into: counting and placing the
// pieces, scanning them on the threads, interning their tokens in partitions and placing their
// rows.
#include "pipeline.h"

#include "memory.h"
#include "readat.h"
#include "tasks.h"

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

// The pieces that hold whole records follow each other. Their records move to their rows one
// piece at a time, so that they are not held twice; a lone piece's are the rows.
void MoveKept(std::vector<Piece> &pieces, RecordTable &rows)
{
    int64_t row = 0;
    for (Piece &p : pieces) {
        p.firstRow = row;
        row += p.rows;
    }
    if (pieces.size() == 1) {
        rows.swap(pieces[0].records);
        return;
    }
    ReserveLarge(rows, static_cast<size_t>(row));
    for (Piece &p : pieces) {
        rows.insert(rows.end(), p.records.begin(), p.records.end());
        RecordTable().swap(p.records);
    }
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
    // The rows are left unset: each is written by the piece that completes its record, and
    // where the interning pass reads otherwise than the counting pass, the reading fails.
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

// Fills in the records that span pieces, now that their tokens have value indices: the
// columns of such a record come from the open ends of the pieces before the one where it
// completes, and from that piece's head.
void JoinCrossing(const Partitioned &tokens, const std::vector<Piece> &pieces, RecordTable &rows)
{
    Record open{};
    for (const Piece &p : pieces) {
        for (size_t k = 0; k < p.head.size(); k++) {
            int c = p.start + static_cast<int>(k);
            open[c] = IndexOf(tokens, p.number, c, static_cast<Handle>(p.head[k]));
        }
        if (Crossing(p) != 0)
            rows[p.firstRow - 1] = open;
        for (size_t c = 0; c < p.tail.size(); c++)
            open[c] =
                IndexOf(tokens, p.number, static_cast<int>(c), static_cast<Handle>(p.tail[c]));
    }
}

// The bytes of the pieces, as far as they are known, which size the partitions.
uint64_t BytesOf(const std::vector<Piece> &pieces)
{
    uint64_t bytes = 0;
    for (const Piece &p : pieces)
        if (p.end != kToEnd)
            bytes += p.end - p.begin;
    return bytes;
}

// Each piece passes its tokens on to one set of partitions.
void StartTokens(Partitioned &tokens, std::vector<Piece> &pieces, int threads)
{
    StartPieces(tokens, pieces.size(), PartitionLayoutFor(BytesOf(pieces), threads));
    for (size_t k = 0; k < pieces.size(); k++) {
        pieces[k].tokens = &tokens;
        pieces[k].number = k;
    }
}

} // namespace

void ChooseHeap(uint64_t fileBytes)
{
    // A data base of one partition takes a few megabytes at most, which are faster to free and
    // take again on the heap; the partitions of a larger one take and free many megabytes, which
    // go back to the system as they are freed, so that the run's address space shrinks as it
    // reads. The threads do not change the partitions' number.
    if (fileBytes != 0 && PartitionLayoutFor(fileBytes, 1).bits == 0)
        KeepSmallBlocks();
    else
        ReturnLargeBlocks();
}

int ReadPieces(std::vector<Piece> &pieces, const Scanner &scanner, int threads, DataBase &db)
{
    InitCPS(db);
    bool counted = static_cast<bool>(scanner.count);
    int err = counted ? CountAndPlace(pieces, scanner, threads, db) : 0;
    Partitioned tokens;
    StartTokens(tokens, pieces, threads);
    if (err == 0)
        err = InternAll(pieces, scanner, threads, db);
    if (err == 0 && counted && !pieces[0].alone && !InternedAsCounted(pieces))
        err = EIO;
    if (err == 0 && !counted)
        MoveKept(pieces, db.DB);
    if (err == 0)
        err = InternPartitions(tokens, db, threads);
    if (err != 0)
        return err;
    if (!Countable(db))
        return EOVERFLOW;
    RunTasks(threads, pieces.size(), [&](size_t i) {
        const Piece &p = pieces[i];
        ResolveRows(tokens, p.number, db.DB.data() + p.firstRow, static_cast<size_t>(p.rows));
        return 0;
    });
    if (counted)
        JoinCrossing(tokens, pieces, db.DB);
    return 0;
}

ReadBytes BytesRead(const std::vector<Piece> &pieces)
{
    ReadBytes read{pieces.front().begin, pieces.back().end, {}, 0};
    std::vector<Fingerprint> prints;
    for (const Piece &p : pieces) {
        read.pieces.push_back(HashedPiece{p.begin, p.end, p.print});
        prints.push_back(p.print);
    }
    read.print = OrderedPrint(prints);
    return read;
}
