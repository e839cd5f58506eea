// A piece's own column tables, and the arithmetic that places pieces of paperdb.dat's tokens.
#include "piece.h"

void CountComment(TokenCounts &counts, int64_t segment)
{
    if (!counts.commented)
        counts.leading = segment;
    else
        counts.inner += segment / IDBread;
    counts.commented = true;
}

void CountEnd(TokenCounts &counts, int64_t segment)
{
    if (!counts.commented)
        counts.leading = segment;
    else {
        counts.inner += segment / IDBread;
        counts.trailing = static_cast<int>(segment % IDBread);
    }
}

// The start column of a piece is the count of data tokens after the last comment in the
// pieces before it, modulo the columns per record.
int NextStart(const TokenCounts &counts, int start)
{
    int64_t open = start + counts.leading;
    return counts.commented ? counts.trailing : static_cast<int>(open % IDBread);
}

int64_t RecordsEnded(const TokenCounts &counts, int start)
{
    return (start + counts.leading) / IDBread + (counts.commented ? counts.inner : 0);
}

void SeedTables(Piece &piece)
{
    for (int c = 0; c < IDBread; c++) {
        piece.values[c] = ColumnValues{};
        for (int v = 0; v < SeedCount(c); v++)
            Append(piece.values[c], SeedValue(c, v));
        BuildIndex(piece.index[c], piece.values[c]);
    }
}

void InternRecord(Piece &piece, const std::string_view *values)
{
    Record record{};
    for (int c = 0; c < IDBread; c++) {
        uint64_t hash = HashPadded(values[c].data(), values[c].size());
        record[c] = Intern(piece.index[c], piece.values[c], values[c], hash);
    }
    piece.records.push_back(record);
    piece.rows++;
}

// The merge places the values by their hashes, which the slots hold.
void KeepTags(Piece &piece, int c)
{
    piece.tags[c].resize(CountOf(piece.values[c]));
    for (Slot slot : piece.index[c].slots)
        if (slot.value != 0)
            piece.tags[c][slot.value - 1] = slot.tag;
    piece.index[c] = ValueIndex{};
}
