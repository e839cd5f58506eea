// The merge of the pieces' column tables into NB, in shards of the hash space in parallel.
//
// A value's first appearance in the file is its first appearance in the first piece that
// holds it, and the local indices of a piece are in order of appearance. So each shard, which
// owns the values whose hash falls in its part, runs through the pieces in order and marks
// where each of its values first appears; then the values that appear first in a piece take
// the next global indices in piece order, and the others take those of their first places.
#include "merge.h"

#include "tasks.h"

#include <algorithm>
#include <cerrno>

namespace {

// A value's place: its position among the values of NB before the read and then those of
// the pieces in order, 32 bits so that the tables of the merge stay small.
using Place = uint32_t;
constexpr Place kFree = UINT32_MAX;
constexpr size_t kFirstSlots = 64;

struct Entry {
    Place place;
    uint32_t tag;
};

// The places of one column: where the values of NB and of each piece begin.
struct Places {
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

const std::string &ValueAt(const Places &m, Place place)
{
    auto [p, v] = Locate(m, place);
    return p < 0 ? NB[m.c][v] : m.pieces[p].values[m.c][v];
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

// The first place of the value, which is entered at this one if the shard lacks it.
Place FirstPlace(const Places &m, Shard &s, uint32_t tag, const std::string &value, Place place)
{
    size_t mask = s.slots.size() - 1;
    size_t i = tag & mask;
    for (; s.slots[i].place != kFree; i = (i + 1) & mask)
        if (s.slots[i].tag == tag && ValueAt(m, s.slots[i].place) == value)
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

void MarkFirstPlaces(const Places &m, size_t shard, size_t shards)
{
    Shard s{std::vector<Entry>(kFirstSlots, Entry{kFree, 0}), 0};
    const std::vector<std::string> &nb = NB[m.c];
    for (size_t g = 0; g < nb.size(); g++) {
        uint32_t tag = static_cast<uint32_t>(Hash(nb[g]));
        if (ShardOf(tag, shards) == shard)
            FirstPlace(m, s, tag, nb[g], static_cast<Place>(g));
    }
    for (size_t p = 0; p < m.pieces.size(); p++) {
        Piece &piece = m.pieces[p];
        Place start = static_cast<Place>(m.starts[p + 1]);
        for (size_t v = 0; v < piece.values[m.c].size(); v++) {
            uint32_t tag = piece.tags[m.c][v];
            if (ShardOf(tag, shards) == shard)
                piece.origin[m.c][v] = FirstPlace(m, s, tag, piece.values[m.c][v], start + v);
        }
    }
}

size_t FirstHere(const Places &m, size_t p)
{
    const std::vector<Place> &origin = m.pieces[p].origin[m.c];
    size_t n = 0;
    for (size_t v = 0; v < origin.size(); v++)
        n += origin[v] == m.starts[p + 1] + v;
    return n;
}

// Moves the values that first appear in piece p into NB from index next on.
void EnterFirst(const Places &m, size_t p, size_t next)
{
    Piece &piece = m.pieces[p];
    int c = m.c;
    piece.remap[c].resize(piece.values[c].size());
    for (size_t v = 0; v < piece.values[c].size(); v++)
        if (piece.origin[c][v] == m.starts[p + 1] + v) {
            NB[c][next] = std::move(piece.values[c][v]);
            piece.remap[c][v] = static_cast<int>(next++);
        }
    std::vector<std::string>().swap(piece.values[c]);
    std::vector<uint32_t>().swap(piece.tags[c]);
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

// A lone piece read into a column that holds only its seeds has the column's indices.
bool TakeOver(std::vector<Piece> &pieces, int c)
{
    if (pieces.size() != 1 || NB[c].size() != static_cast<size_t>(SeedCount(c)))
        return false;
    NB[c].swap(pieces[0].values[c]);
    std::vector<std::string>().swap(pieces[0].values[c]);
    std::vector<uint32_t>().swap(pieces[0].tags[c]);
    return true;
}

// The places of every column; false if they do not fit in 32 bits.
bool MakePlaces(std::vector<Piece> &pieces, std::vector<Places> &places)
{
    for (int c = 0; c < IDBread; c++) {
        Places m{pieces, c, {0, NB[c].size()}};
        for (const Piece &p : pieces)
            m.starts.push_back(m.starts.back() + p.values[c].size());
        if (m.starts.back() >= kFree)
            return false;
        places.push_back(std::move(m));
    }
    return true;
}

// Turns the counts of the values that first appear in each piece into the index in NB of
// the first of them, and makes room for them all in NB, a column on each thread, as the
// memory is new and slow to touch.
int MakeRoom(std::vector<size_t> &next, size_t n, const bool taken[], int threads)
{
    size_t room[IDBread];
    for (int c = 0; c < IDBread; c++) {
        size_t at = NB[c].size();
        for (size_t p = 0; p < n; p++) {
            size_t count = next[c * n + p];
            next[c * n + p] = at;
            at += count;
        }
        room[c] = at;
    }
    return RunTasks(threads, IDBread, [&](size_t c) {
        if (!taken[c])
            NB[c].resize(room[c]);
        return 0;
    });
}

} // namespace

int MergeColumns(std::vector<Piece> &pieces, int threads)
{
    bool taken[IDBread];
    for (int c = 0; c < IDBread; c++)
        taken[c] = TakeOver(pieces, c);
    std::vector<Places> places;
    if (!MakePlaces(pieces, places))
        return ENOMEM;
    size_t n = pieces.size();
    size_t shards = static_cast<size_t>(threads);
    auto each = [&](size_t tasks, const std::function<void(const Places &, size_t)> &step) {
        return RunTasks(threads, IDBread * tasks, [&](size_t t) {
            int c = static_cast<int>(t / tasks);
            if (!taken[c])
                step(places[c], t % tasks);
            return 0;
        });
    };
    int err = each(n, [&](const Places &m, size_t p) {
        pieces[p].origin[m.c].resize(pieces[p].values[m.c].size());
    });
    if (err == 0)
        err = each(shards, [&](const Places &m, size_t k) { MarkFirstPlaces(m, k, shards); });
    std::vector<size_t> next(IDBread * n);
    if (err == 0)
        err = each(n, [&](const Places &m, size_t p) { next[m.c * n + p] = FirstHere(m, p); });
    if (err == 0)
        err = MakeRoom(next, n, taken, threads);
    if (err != 0)
        return err;
    err = each(n, [&](const Places &m, size_t p) { EnterFirst(m, p, next[m.c * n + p]); });
    if (err == 0)
        err = each(n, [&](const Places &m, size_t p) { MapRepeats(m, p); });
    return err;
}
