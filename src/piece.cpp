// A piece's records kept in handles, and the arithmetic that places pieces of paperdb.dat's tokens.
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

void InternRecord(Piece &piece, const std::string_view *values)
{
    Record record{};
    for (int c = 0; c < IDBread; c++)
        record[c] = TokenOf(piece, c, values[c].data(), values[c].size());
    piece.records.push_back(record);
    piece.rows++;
}
