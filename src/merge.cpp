// The merge of the pieces' column tables into NB, in shards of the hash space in parallel.
//
// A value's first appearance in the file is its first appearance in the first piece that
// holds it, and the local indices of a piece are in order of appearance. So each shard, which
// owns the values whose hash falls in its part, runs through the pieces in order and marks
// where each of its values first appears; then the values that appear first in a piece take
// the next global indices in piece order, and the others take those of their first places.
#include "merge.h"

#include "memory.h"
#include "tasks.h"

#include <algorithm>
#include <cerrno>

namespace {

// A value's place: its position among the values of NB before the read and then those of
// the pieces in order, 32 bits so that the tables of the merge stay small.
using Place = uint32_t;
constexpr Place kFree = UINT32_MAX;

struct Entry {
    Place place;
    uint32_t tag;
};

// The places of one column: where the values of NB and of each piece begin.
struct Places {
    std::vector<std::string> &nb;
    std::vector<Piece> &pieces;
    int c;
    std::vector<uint64_t> starts; // NB first, then each piece, then the end
};

// The piece of a place, counting NB as piece -1, and the place's index there.
std::pair<long, size_t> Locate(const Places &m, Place place)
{
    size_t k =
        std::upper_bound(m.starts.begin(), m.starts.end(), uint64_t{place}) - m.starts.begin();
    return {static_cast<long>(k) - 2, place - m.starts[k - 1]};
}

// Whether value v of the given values is the one at place.
bool SameAt(const Places &m, Place place, const ColumnValues &values, size_t v)
{
    auto [p, u] = Locate(m, place);
    if (p < 0)
        return m.nb[u] == ValueOf(values, v);
    return SameValue(m.pieces[p].values[m.c], u, values, v);
}

// The values of a column whose hash falls in one shard, with their first places.
struct Shard {
    std::vector<Entry> slots;
    size_t used;
};

void Enter(std::vector<Entry> &slots, Entry e)
{
    size_t mask = slots.size() - 1;
    size_t i = e.tag & mask;
    while (slots[i].place != kFree)
        i = (i + 1) & mask;
    slots[i] = e;
}

void GrowShard(Shard &s)
{
    std::vector<Entry> slots(2 * s.slots.size(), Entry{kFree, 0});
    for (Entry e : s.slots)
        if (e.place != kFree)
            Enter(slots, e);
    s.slots.swap(slots);
}

// The first place of value v of the given values, which is entered at place if the shard
// lacks it.
Place FirstPlace(const Places &m, Shard &s, uint32_t tag, const ColumnValues &values, size_t v,
                 Place place)
{
    size_t mask = s.slots.size() - 1;
    size_t i = tag & mask;
    for (; s.slots[i].place != kFree; i = (i + 1) & mask)
        if (s.slots[i].tag == tag && SameAt(m, s.slots[i].place, values, v))
            return s.slots[i].place;
    s.slots[i] = Entry{place, tag};
    if (2 * ++s.used > s.slots.size())
        GrowShard(s);
    return place;
}

// The shard of a hash, taken from its high bits, as the slots are placed by the low ones.
size_t ShardOf(uint32_t tag, size_t shards)
{
    return static_cast<size_t>((uint64_t{tag} * shards) >> 32);
}

// Empties the shard for a column, with room for its share of the column's values, which is
// more than it gets where values repeat across pieces, so that it seldom grows. The memory
// stays from column to column.
void Clear(Shard &s, const Places &m, size_t shards)
{
    size_t n = 8;
    while (n < 2 * m.starts.back() / shards)
        n *= 2;
    s.slots.assign(n, Entry{kFree, 0});
    s.used = 0;
}

// The seeds in NB are the first places of their values, which no piece can take.
void EnterSeeds(const Places &m, Shard &s, size_t shard, size_t shards)
{
    const std::vector<std::string> &nb = m.nb;
    for (size_t g = 0; g < nb.size(); g++) {
        uint32_t tag = static_cast<uint32_t>(Hash(nb[g]));
        if (ShardOf(tag, shards) == shard) {
            Enter(s.slots, Entry{static_cast<Place>(g), tag});
            s.used++;
        }
    }
}

void MarkFirstPlaces(const std::vector<Places> &places, size_t shard, size_t shards)
{
    Shard s;
    for (const Places &m : places) {
        Clear(s, m, shards);
        EnterSeeds(m, s, shard, shards);
        for (size_t p = 0; p < m.pieces.size(); p++) {
            Piece &piece = m.pieces[p];
            Place start = static_cast<Place>(m.starts[p + 1]);
            const ColumnValues &values = piece.values[m.c];
            for (size_t v = 0; v < CountOf(values); v++) {
                uint32_t tag = piece.tags[m.c][v];
                if (ShardOf(tag, shards) == shard)
                    piece.origin[m.c][v] = FirstPlace(m, s, tag, values, v, start + v);
            }
        }
    }
}

// The values that first appear in piece p; its tags have served.
size_t FirstHere(const Places &m, size_t p)
{
    Piece &piece = m.pieces[p];
    std::vector<uint32_t>().swap(piece.tags[m.c]);
    piece.remap[m.c].resize(piece.origin[m.c].size());
    size_t n = 0;
    for (size_t v = 0; v < piece.origin[m.c].size(); v++)
        n += piece.origin[m.c][v] == m.starts[p + 1] + v;
    return n;
}

// Moves the values that first appear in piece p into NB from index next on, and frees the
// piece's values.
void EnterFirst(const Places &m, size_t p, size_t next)
{
    Piece &piece = m.pieces[p];
    int c = m.c;
    const ColumnValues &values = piece.values[c];
    for (size_t v = 0; v < CountOf(values); v++)
        if (piece.origin[c][v] == m.starts[p + 1] + v) {
            m.nb[next] = ValueOf(values, v);
            piece.remap[c][v] = static_cast<int>(next++);
        }
    piece.values[c] = ColumnValues{};
}

void MapRepeats(const Places &m, size_t p)
{
    Piece &piece = m.pieces[p];
    int c = m.c;
    for (size_t v = 0; v < piece.origin[c].size(); v++) {
        Place o = piece.origin[c][v];
        if (o == m.starts[p + 1] + v)
            continue;
        auto [q, u] = Locate(m, o);
        piece.remap[c][v] = q < 0 ? static_cast<int>(u) : m.pieces[q].remap[c][u];
    }
    std::vector<Place>().swap(piece.origin[c]);
}

// A lone piece's tables, seeded as NB is, have the column's indices.
void TakeOver(DataBase &db, Piece &piece)
{
    for (int c = 0; c < IDBread; c++) {
        ColumnValues &values = piece.values[c];
        std::vector<std::string> &nb = db.NB[c];
        ReserveLarge(nb, CountOf(values));
        for (size_t v = nb.size(); v < CountOf(values); v++)
            nb.emplace_back(ValueOf(values, v));
        values = ColumnValues{};
    }
}

// The places of every column; false if they do not fit in 32 bits.
bool MakePlaces(DataBase &db, std::vector<Piece> &pieces, std::vector<Places> &places)
{
    for (int c = 0; c < IDBread; c++) {
        Places m{db.NB[c], pieces, c, {0, db.NB[c].size()}};
        for (const Piece &p : pieces)
            m.starts.push_back(m.starts.back() + CountOf(p.values[c]));
        if (m.starts.back() >= kFree)
            return false;
        places.push_back(std::move(m));
    }
    return true;
}

// Turns the counts of the values that first appear in each piece into the index in NB of
// the first of them, and makes room for them all in NB, a column on each thread, as the
// memory is new and slow to touch.
int MakeRoom(DataBase &db, std::vector<size_t> &next, size_t n, int threads)
{
    size_t room[IDBread];
    for (int c = 0; c < IDBread; c++) {
        size_t at = db.NB[c].size();
        for (size_t p = 0; p < n; p++) {
            size_t count = next[c * n + p];
            next[c * n + p] = at;
            at += count;
        }
        room[c] = at;
    }
    return RunTasks(threads, IDBread, [&](size_t c) {
        ReserveLarge(db.NB[c], room[c]);
        db.NB[c].resize(room[c]);
        return 0;
    });
}

} // namespace

int MergeColumns(DataBase &db, std::vector<Piece> &pieces, int threads)
{
    if (pieces.size() == 1) {
        TakeOver(db, pieces[0]);
        return 0;
    }
    std::vector<Places> places;
    if (!MakePlaces(db, pieces, places))
        return ENOMEM;
    size_t n = pieces.size();
    size_t shards = static_cast<size_t>(threads);
    auto each = [&](const std::function<void(const Places &, size_t)> &step) {
        return RunTasks(threads, IDBread * n, [&](size_t t) {
            step(places[t / n], t % n);
            return 0;
        });
    };
    int err = each([&](const Places &m, size_t p) {
        pieces[p].origin[m.c].resize(CountOf(pieces[p].values[m.c]));
    });
    if (err == 0)
        err = RunTasks(threads, shards, [&](size_t k) {
            MarkFirstPlaces(places, k, shards);
            return 0;
        });
    std::vector<size_t> next(IDBread * n);
    if (err == 0)
        err = each([&](const Places &m, size_t p) { next[m.c * n + p] = FirstHere(m, p); });
    if (err == 0)
        err = MakeRoom(db, next, n, threads);
    if (err == 0)
        err = each([&](const Places &m, size_t p) { EnterFirst(m, p, next[m.c * n + p]); });
    if (err == 0)
        err = each([&](const Places &m, size_t p) { MapRepeats(m, p); });
    return err;
}
