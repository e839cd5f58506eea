// Interning in partitions of the hash space.
//
// Each piece passes on a token the first time its column's table of recent values misses it,
// numbered in its column, into the partition of its hash's top bits. One task then interns a
// partition, the pieces in order, in a table that holds only that partition's values, so that
// the first entry of a value is its first appearance in the file. A value's index is the
// number of first appearances in its column before its own, the seeds first: one pass over
// the column's handles in order counts them.
#include "partition.h"

#include "index.h"
#include "memory.h"
#include "tasks.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>

namespace {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "a token's words are loaded with its first byte lowest");

// The meta word of an entry: the hash's low bits, which place it in its partition's table,
// then the column, then the size, kLong for a token longer than kTokenPadding, whose words
// are then its offset in the piece's bytes and its size.
constexpr int kColumnShift = 5;
constexpr int kHashShift = 9;
constexpr uint32_t kSizeMask = (1u << kColumnShift) - 1;
constexpr uint32_t kLong = kTokenPadding + 1;
// NB is filled in windows of this many values, 1 MB of strings, each value's index and string
// asked for this many and half as many values ahead.
constexpr size_t kPlaceWindow = 1 << 15;
constexpr ptrdiff_t kPlaceAhead = 32;
constexpr uint32_t kFree = 0;
// A partition takes about 2 to the power of kPartBits bytes of input, which keeps its table of
// values within the second-level cache, and its block of entries above the size from which
// blocks go back to the system when freed (ReturnLargeBlocks), so that a run's address space
// shrinks as the partitions are interned; up to 2 to the power of kMostBits partitions, which
// the scanners can scatter to at once.
constexpr int kPartBits = 19;
constexpr int kMostBits = 10;
// A piece keeps up to kMostRecent recent values per column, one per kBytesPerRecent of input.
constexpr uint32_t kMostRecent = 1024;
constexpr uint64_t kBytesPerRecent = 64;
// A generated data base passes on an entry for about every 40 bytes, which is the room its
// pieces get in each partition's block from the start: the pieces' rooms share pages, so that
// room to spare would be touched too, and the few entries beyond it spill.
constexpr uint64_t kBytesPerEntry = 40;

uint64_t Load(const char *p)
{
    uint64_t word;
    memcpy(&word, p, 8);
    return word;
}

// The low n bytes of a word, n from 0 to 8.
uint64_t Low(uint64_t word, size_t n)
{
    return n >= 8 ? word : word & ((uint64_t{1} << (8 * n)) - 1);
}

uint32_t MetaOf(uint64_t hash, int c, size_t n)
{
    uint32_t size = n > kTokenPadding ? kLong : static_cast<uint32_t>(n);
    return static_cast<uint32_t>(hash) << kHashShift | static_cast<uint32_t>(c) << kColumnShift |
           size;
}

int ColumnOf(uint32_t meta)
{
    return static_cast<int>((meta >> kColumnShift) & 0xF);
}

size_t PartOf(uint64_t hash, int bits)
{
    return bits == 0 ? 0 : static_cast<size_t>(hash >> (64 - bits));
}

// A value of a partition: its words as an entry's, those of a longer one its bytes' address
// and size; and the handle of its first appearance, counted from the column's seeds.
struct Distinct {
    uint64_t words[2];
    uint32_t meta;
    uint32_t first;
};

struct Slot {
    uint32_t meta;
    uint32_t value; // index in the partition's values plus one, kFree for none
};

const char *BytesOf(const Distinct &v)
{
    return reinterpret_cast<const char *>(static_cast<uintptr_t>(v.words[0]));
}

bool Same(const Distinct &v, const Entry &e, const PieceTokens &piece)
{
    if (v.meta != e.meta)
        return false;
    if ((e.meta & kSizeMask) != kLong)
        return v.words[0] == e.words[0] && v.words[1] == e.words[1];
    return v.words[1] == e.words[1] &&
           memcmp(BytesOf(v), piece.longer.data() + e.words[0], e.words[1]) == 0;
}

// One partition's values, by column and in order of first appearance in each, a column's
// from from[c] on.
struct Partition {
    std::vector<Distinct> values;
    size_t from[IDBread + 1];
};

// The table that finds the values of the partition being interned, whose slots name them by
// their index in the partition's values. A task keeps both from one partition to the next, so
// that they are not fresh memory for each.
struct Table {
    std::vector<Slot> slots;
    std::vector<Distinct> values;
};

void Enter(Table &t, const Distinct &v)
{
    size_t mask = t.slots.size() - 1;
    size_t i = (v.meta >> kHashShift) & mask;
    while (t.slots[i].value != kFree)
        i = (i + 1) & mask;
    t.slots[i] = Slot{v.meta, static_cast<uint32_t>(t.values.size() + 1)};
    t.values.push_back(v);
}

// The first appearance of the entry's value, which is the entry's own if it is new.
uint32_t FirstOf(Table &t, const Entry &e, const PieceTokens &piece, uint32_t handle)
{
    size_t mask = t.slots.size() - 1;
    size_t i = (e.meta >> kHashShift) & mask;
    for (; t.slots[i].value != kFree; i = (i + 1) & mask) {
        if (t.slots[i].meta != e.meta)
            continue;
        const Distinct &v = t.values[t.slots[i].value - 1];
        if (Same(v, e, piece))
            return v.first;
    }
    Distinct v{{e.words[0], e.words[1]}, e.meta, handle};
    if ((e.meta & kSizeMask) == kLong)
        v.words[0] = reinterpret_cast<uintptr_t>(piece.longer.data() + e.words[0]);
    t.slots[i] = Slot{e.meta, static_cast<uint32_t>(t.values.size() + 1)};
    t.values.push_back(v);
    return handle;
}

// The values that NB is seeded with, as values of the partition they fall in.
void EnterSeeds(Table &t, const DataBase &db, size_t part, int bits)
{
    for (int c = 0; c < IDBread; c++)
        for (size_t s = 0; s < db.NB[c].size(); s++) {
            const std::string &seed = db.NB[c][s];
            uint64_t hash = Hash(seed);
            if (PartOf(hash, bits) != part)
                continue;
            Distinct v{{0, 0}, MetaOf(hash, c, seed.size()), static_cast<uint32_t>(s)};
            if (seed.size() > kTokenPadding)
                v.words[0] = reinterpret_cast<uintptr_t>(seed.data()), v.words[1] = seed.size();
            else
                memcpy(v.words, seed.data(), seed.size());
            Enter(t, v);
        }
}

size_t EntriesOf(const Partitioned &set, size_t part)
{
    size_t n = 0;
    for (const PieceTokens &piece : set.pieces)
        n += piece.used[part] + piece.spill[part].size();
    return n;
}

// A partition's values grouped by column, each column's kept in order.
void GroupByColumn(Partition &part, const std::vector<Distinct> &values)
{
    std::fill(part.from, part.from + IDBread + 1, 0);
    for (const Distinct &v : values)
        part.from[ColumnOf(v.meta) + 1]++;
    for (int c = 0; c < IDBread; c++)
        part.from[c + 1] += part.from[c];
    size_t at[IDBread];
    std::copy(part.from, part.from + IDBread, at);
    part.values.resize(values.size());
    for (const Distinct &v : values)
        part.values[at[ColumnOf(v.meta)]++] = v;
}

// Interns one partition: the first appearance of each entry's value becomes the entry's
// index until the ranks are known.
void InternPart(Partitioned &set, const DataBase &db, Table &t, Partition &part, size_t p)
{
    size_t entries = EntriesOf(set, p) + 2 * IDBread;
    size_t n = 8;
    while (n < 2 * entries)
        n *= 2;
    t.slots.assign(n, Slot{0, kFree});
    t.values.clear();
    t.values.reserve(entries);
    EnterSeeds(t, db, p, set.layout.bits);
    for (size_t k = 0; k < set.pieces.size(); k++) {
        PieceTokens &piece = set.pieces[k];
        auto intern = [&](const Entry &e) {
            int c = ColumnOf(e.meta);
            uint32_t handle = set.base[c][k] + e.ordinal;
            set.index[c][handle] = FirstOf(t, e, piece, handle);
        };
        const Entry *block = set.blocks[p].get() + k * set.room;
        std::for_each(block, block + piece.used[p], intern);
        std::for_each(piece.spill[p].begin(), piece.spill[p].end(), intern);
    }
    set.blocks[p].reset();
    GroupByColumn(part, t.values);
}

// Interns the partitions on up to threads tasks, each taking the next partition left. The
// spilled entries are freed after, on this thread alone, as the threads share one heap,
// whose lock they would otherwise wait for; a block is large enough to go back to the
// system without it.
int InternParts(Partitioned &set, const DataBase &db, std::vector<Partition> &parts, int threads)
{
    std::atomic<size_t> next{0};
    int err = RunTasks(threads, static_cast<size_t>(threads), [&](size_t) {
        Table t;
        for (size_t p; (p = next++) < parts.size();)
            InternPart(set, db, t, parts[p], p);
        return 0;
    });
    for (PieceTokens &piece : set.pieces)
        std::vector<std::vector<Entry>>().swap(piece.spill);
    // The blocks of entries are small enough to lie amid the partitions' values on the heap,
    // which keeps their pages while it holds any of those.
    ReturnFreePages();
    return err;
}

// Where each piece's handles begin in each column; false where they would not fit in a cell.
bool MakeBases(Partitioned &set, const DataBase &db)
{
    for (int c = 0; c < IDBread; c++) {
        uint64_t at = db.NB[c].size();
        set.base[c].clear();
        for (const PieceTokens &piece : set.pieces) {
            set.base[c].push_back(static_cast<uint32_t>(at));
            at += piece.passed[c];
        }
        if (at > static_cast<uint64_t>(INT_MAX))
            return false;
        set.base[c].push_back(static_cast<uint32_t>(at));
    }
    return true;
}

// Room for the index of every handle, the seeds' their own.
int MakeRoom(Partitioned &set, const DataBase &db, int threads)
{
    return RunTasks(threads, IDBread, [&](size_t c) {
        size_t n = set.base[c].back();
        ReserveLarge(set.index[c], n);
        set.index[c].resize(n);
        for (size_t s = 0; s < db.NB[c].size(); s++)
            set.index[c][s] = static_cast<uint32_t>(s);
        return 0;
    });
}

// Turns each handle's first appearance into its value's index, the handles in order: a first
// appearance takes the next index, and any other handle follows a first appearance before it,
// whose index is known by then. Makes room in NB for the values.
int RankFirst(Partitioned &set, DataBase &db, int threads)
{
    return RunTasks(threads, IDBread, [&](size_t c) {
        std::vector<uint32_t> &index = set.index[c];
        uint32_t next = 0;
        for (size_t h = 0; h < index.size(); h++)
            index[h] = index[h] == h ? next++ : index[index[h]];
        ReserveLarge(db.NB[c], next);
        db.NB[c].resize(next);
        return 0;
    });
}

// The values of column c whose indices lie in [from, to) into NB, from each partition's, the
// seeds being there already. The indices of a partition's values grow with their first
// appearances, and a window of NB stays in the cache while the partitions fill it.
void PlaceWindow(const Partitioned &set, const std::vector<Partition> &parts, DataBase &db, int c,
                 uint32_t from, uint32_t to)
{
    const std::vector<uint32_t> &index = set.index[c];
    for (const Partition &t : parts) {
        auto begin = t.values.begin() + t.from[c], end = t.values.begin() + t.from[c + 1];
        auto v = std::partition_point(begin, end,
                                      [&](const Distinct &d) { return index[d.first] < from; });
        for (; v != end && index[v->first] < to; ++v) {
            // The values' indices and strings lie anywhere in the window; ask for them some
            // values ahead, the index first.
            if (end - v > kPlaceAhead) {
                __builtin_prefetch(&index[(v + kPlaceAhead)->first]);
                __builtin_prefetch(&db.NB[c][index[(v + kPlaceAhead / 2)->first]], 1);
            }
            std::string &value = db.NB[c][index[v->first]];
            uint32_t size = v->meta & kSizeMask;
            if (size == kLong)
                value.assign(BytesOf(*v), v->words[1]);
            else
                value.assign(reinterpret_cast<const char *>(v->words), size);
        }
    }
}

} // namespace

PartitionLayout PartitionLayoutFor(uint64_t bytes, int threads)
{
    PartitionLayout layout{(bytes + threads - 1) / std::max(1, threads), 0, 1};
    while (layout.bits < kMostBits && (bytes >> (kPartBits + layout.bits)) != 0)
        layout.bits++;
    while (layout.recentSlots < kMostRecent &&
           layout.recentSlots * kBytesPerRecent < layout.pieceBytes)
        layout.recentSlots *= 2;
    return layout;
}

void StartPieces(Partitioned &set, size_t pieces, const PartitionLayout &layout)
{
    set.layout = layout;
    set.room = layout.pieceBytes / kBytesPerEntry >> layout.bits;
    set.blocks.clear();
    set.blocks.resize(size_t{1} << layout.bits);
    // Only the first entries written fault pages in.
    for (std::unique_ptr<Entry[]> &block : set.blocks)
        block.reset(new Entry[pieces * set.room]);
    set.pieces.clear();
    set.pieces.resize(pieces);
    for (PieceTokens &piece : set.pieces) {
        piece.used.assign(size_t{1} << layout.bits, 0);
        piece.spill.resize(size_t{1} << layout.bits);
        std::fill(piece.passed, piece.passed + IDBread, 0);
    }
}

Handle AddToken(Partitioned &set, size_t k, int c, const char *p, size_t n)
{
    PieceTokens &piece = set.pieces[k];
    Entry e{{0, 0}, static_cast<uint32_t>(piece.passed[c]), 0};
    uint64_t hash;
    if (n <= kTokenPadding) {
        e.words[0] = Low(Load(p), n);
        e.words[1] = n > 8 ? Low(Load(p + 8), n - 8) : 0;
        // A slot's size is one more than its value's, 0 in a slot never filled.
        Recent &last = piece.last[c];
        if (last.size == n + 1 && last.words[0] == e.words[0] && last.words[1] == e.words[1])
            return last.handle;
        hash = HashPadded(p, n);
        uint32_t slots = set.layout.recentSlots;
        if (!piece.recent)
            piece.recent.reset(new Recent[size_t{slots} * IDBread]());
        Recent &r = piece.recent[c * slots + ((hash >> 32) & (slots - 1))];
        if (r.size == n + 1 && r.words[0] == e.words[0] && r.words[1] == e.words[1]) {
            last = r;
            return r.handle;
        }
        r = Recent{{e.words[0], e.words[1]}, static_cast<uint32_t>(n + 1), e.ordinal};
        last = r;
    } else {
        hash = HashPadded(p, n);
        e.words[0] = piece.longer.size();
        e.words[1] = n;
        piece.longer.append(p, n);
    }
    e.meta = MetaOf(hash, c, n);
    piece.passed[c]++;
    size_t part = PartOf(hash, set.layout.bits);
    if (piece.used[part] == set.room)
        piece.spill[part].push_back(e);
    else
        set.blocks[part][k * set.room + piece.used[part]++] = e;
    return e.ordinal;
}

int InternPartitions(Partitioned &set, DataBase &db, int threads)
{
    if (!MakeBases(set, db))
        return EOVERFLOW;
    int err = MakeRoom(set, db, threads);
    std::vector<Partition> parts(size_t{1} << set.layout.bits);
    if (err == 0)
        err = InternParts(set, db, parts, threads);
    if (err == 0)
        err = RankFirst(set, db, threads);
    if (err != 0)
        return err;
    std::vector<std::pair<int, uint32_t>> windows;
    for (int c = 0; c < IDBread; c++)
        for (size_t from = set.base[c][0]; from < db.NB[c].size(); from += kPlaceWindow)
            windows.emplace_back(c, static_cast<uint32_t>(from));
    err = RunTasks(threads, windows.size(), [&](size_t w) {
        auto [c, from] = windows[w];
        PlaceWindow(set, parts, db, c, from, from + static_cast<uint32_t>(kPlaceWindow));
        return 0;
    });
    for (PieceTokens &piece : set.pieces)
        piece = PieceTokens{};
    return err;
}

void ResolveRows(const Partitioned &set, size_t k, Record *rows, size_t n)
{
    const uint32_t *index[IDBread];
    for (int c = 0; c < IDBread; c++)
        index[c] = set.index[c].data() + set.base[c][k];
    for (size_t r = 0; r < n; r++)
        for (int c = 0; c < IDBread; c++)
            rows[r][c] = static_cast<int>(index[c][static_cast<uint32_t>(rows[r][c])]);
}
