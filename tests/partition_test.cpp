// Interning in partitions gives each token the index of a reading from start to end, on every
// count of pieces and threads, partitions, room for entries and recent values per column.
#include "generator.h"
#include "index.h"
#include "partition.h"
#include "reference.h"

#include <gtest/gtest.h>

#include <random>
#include <unordered_map>

namespace {

// The tokens passed on in pieces of about equal counts, interned on threads threads: the
// column tables are the reference's, and each token's handle gives its value's index.
void ExpectAsReference(const std::vector<Token> &tokens, const Reference &ref, size_t pieces,
                       int threads, const PartitionLayout &layout)
{
    DataBase db;
    InitCPS(db);
    Partitioned set;
    StartPieces(set, pieces, layout);
    std::vector<std::pair<size_t, Handle>> handles;
    for (size_t i = 0; i < tokens.size(); i++) {
        size_t k = i * pieces / tokens.size();
        std::string padded = tokens[i].text + std::string(kTokenPadding, '\0');
        handles.emplace_back(
            k, AddToken(set, k, tokens[i].column, padded.data(), tokens[i].text.size()));
    }
    ASSERT_EQ(InternPartitions(set, db, threads), 0);
    std::unordered_map<std::string, int> index[IDBread];
    for (int c = 0; c < IDBread; c++) {
        ASSERT_EQ(db.NB[c].size(), ref.values[c].size()) << "column " << c;
        for (size_t v = 0; v < db.NB[c].size(); v++) {
            ASSERT_TRUE(db.NB[c][v] == ref.values[c][v]) << "column " << c << " value " << v;
            index[c].emplace(db.NB[c][v], static_cast<int>(v));
        }
    }
    for (size_t i = 0; i < tokens.size(); i++)
        ASSERT_EQ(IndexOf(set, handles[i].first, tokens[i].column, handles[i].second),
                  index[tokens[i].column][tokens[i].text])
            << "token " << i;
}

// No partitioning and a table of one recent value, a few of each, and the reader's own; room
// for no entry, so that all spill, and room for them all.
void ExpectEveryLayoutAlike(const std::string &text)
{
    std::vector<Token> tokens = TokensOf(text);
    Reference ref = ReadByReference(text);
    for (size_t pieces : {1, 2, 5, 16})
        for (int threads : {1, 3, 8})
            for (int bits : {0, 3, 8})
                for (uint32_t recent : {1, 4, 1024})
                    for (uint64_t bytes : {uint64_t{1}, text.size() / pieces + 1}) {
                        SCOPED_TRACE(std::to_string(pieces) + " pieces of " +
                                     std::to_string(bytes) + " bytes, threads " +
                                     std::to_string(threads) + ", " + std::to_string(bits) +
                                     " bits, " + std::to_string(recent) + " recent");
                        ExpectAsReference(tokens, ref, pieces, threads,
                                          PartitionLayout{bytes, bits, recent});
                        if (testing::Test::HasFatalFailure())
                            return;
                    }
}

TEST(Partition, GeneratedDataBase)
{
    std::string db = GenerateDataBase(7, 10000, kZones);
    ASSERT_FALSE(db.empty()) << kZones << " is needed (package tzdata)";
    ExpectEveryLayoutAlike(db);
}

TEST(Partition, RandomText)
{
    for (unsigned seed = 1; seed <= 2; seed++) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        ExpectEveryLayoutAlike(RandomText(seed));
    }
}

// Many values of a column that agree in their first 16 bytes, or differ only in their
// length or their 8th, 9th, 16th or 17th byte, long values, and values in columns where
// they are seeds of another.
std::string AlikeValues()
{
    std::string text;
    const std::string stem = "abcdefghijklmnop";
    for (int n = 0; n < 3000; n++) {
        std::string tail = std::to_string(n % 700);
        std::string alike = stem + tail;
        std::string shortened = stem.substr(0, 7 + n % 11);
        std::string flipped = stem;
        flipped[n % 17 == 16 ? 15 : n % 16] = static_cast<char>('A' + n % 5);
        std::string longer(40 + n % 300, static_cast<char>('a' + n % 7));
        text += alike + " " + shortened + " " + flipped + " " + longer + " " +
                (n % 3 ? "Yes" : "author") + " No " + (n % 5 ? "pcmember" : "field") + " " +
                (n % 4 ? "No" : "yes") + " " + (n % 9 ? "Yes" : "accepted") + "\n";
        if (n % 97 == 0)
            text += "% abandons " + alike + "\n" + alike + "x " + longer + "\n";
    }
    return text;
}

TEST(Partition, ValuesAlikeAndSeeds)
{
    ExpectEveryLayoutAlike(AlikeValues());
}

// Values of 14 bytes that share their first 8 and whose hashes agree in their low 32 bits,
// which place them in a partition's table and in a piece's recent values alike.
std::vector<std::string> TagTwins(size_t pairs)
{
    std::unordered_map<uint32_t, std::string> seen;
    std::vector<std::string> twins;
    for (unsigned n = 0; twins.size() < 2 * pairs; n++) {
        char tail[8];
        snprintf(tail, sizeof tail, "%06x", n);
        std::string value = "abcdefgh" + std::string(tail);
        auto [at, added] = seen.emplace(static_cast<uint32_t>(Hash(value)), value);
        if (!added) {
            twins.push_back(at->second);
            twins.push_back(value);
        }
    }
    return twins;
}

TEST(Partition, ValuesWhoseHashesAgree)
{
    std::vector<std::string> twins = TagTwins(3);
    std::string text;
    for (int n = 0; n < 40; n++) {
        const std::string &v = twins[(n * 7) % twins.size()];
        text += v + " 1 2 " + v + " UK E T No No\n";
    }
    ExpectEveryLayoutAlike(text);
    EXPECT_EQ(ReadByReference(text).values[kPaper].size(), 7u);
}

// The index of a value must be that of a search in order of first appearance, through the
// growth of the partitions' tables, in the reader's own layout for one piece.
TEST(Partition, InterningMatchesALinearScan)
{
    std::mt19937 random(42);
    std::vector<Token> tokens;
    for (int i = 0; i < 20000; i++)
        tokens.push_back(
            Token{kAuthor, i % 1000 == 0 ? "author" : "a" + std::to_string(random() % 5000)});
    Reference ref;
    ref.values[kAuthor] = {"author"};
    for (const Token &t : tokens)
        if (std::find(ref.values[kAuthor].begin(), ref.values[kAuthor].end(), t.text) ==
            ref.values[kAuthor].end())
            ref.values[kAuthor].push_back(t.text);
    DataBase seeds;
    InitCPS(seeds);
    for (int c = 0; c < IDBread; c++)
        if (c != kAuthor)
            ref.values[c] = seeds.NB[c];
    ExpectAsReference(tokens, ref, 1, 1, PartitionLayoutFor(20000 * 6, 1));
}

// The interface as any scanner uses it: tokens of two pieces, with the handles that the
// pieces' records would keep.
TEST(Partition, HandlesOfTwoPieces)
{
    DataBase db;
    InitCPS(db);
    Partitioned set;
    StartPieces(set, 2, PartitionLayout{64, 3, 2});
    std::vector<std::string> tokens[2] = {{"b", "accepted", "a", "Yes", "b", "x"},
                                          {"c", "a", "No", std::string(40, 'L'), "b", "c"}};
    std::vector<Handle> handles[2];
    for (size_t k = 0; k < 2; k++)
        for (const std::string &token : tokens[k]) {
            std::string padded = token + std::string(kTokenPadding, '\0');
            handles[k].push_back(AddToken(set, k, kAccepted, padded.data(), token.size()));
        }
    ASSERT_EQ(InternPartitions(set, db, 3), 0);
    EXPECT_EQ(db.NB[kAccepted], (std::vector<std::string>{"accepted", "No", "Yes", "b", "a", "x",
                                                          "c", std::string(40, 'L')}));
    std::vector<int> indices[2];
    for (size_t k = 0; k < 2; k++)
        for (Handle h : handles[k])
            indices[k].push_back(IndexOf(set, k, kAccepted, h));
    EXPECT_EQ(indices[0], (std::vector<int>{3, 0, 4, 2, 3, 5}));
    EXPECT_EQ(indices[1], (std::vector<int>{6, 4, 1, 7, 3, 6}));
    for (int c = 0; c < IDBread; c++) {
        if (c == kAccepted)
            continue;
        EXPECT_EQ(db.NB[c].size(), c == kPcMember ? 3u : 1u) << "column " << c;
    }
}

} // namespace
