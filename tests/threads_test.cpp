// Reading on any number of threads and in pieces of any size gives the tables of reading
// in one piece on one thread, and those of the reference reader.
#include "generator.h"
#include "index.h"
#include "load.h"
#include "papercsv.h"
#include "reference.h"

#include <cerrno>
#include <unordered_map>

using namespace std::string_literals;

namespace {

// Reads text with every thread count, in one piece per thread and in pieces of
// pieceBytes, against one thread in one piece and against the reference.
void ExpectEveryThreadCountAlike(const std::string &text, uint64_t pieceBytes)
{
    const DataBase &tables = Load(text);
    Reference one = Snapshot(tables);
    ExpectTablesMatch(tables, ReadByReference(text));
    OnEverySplit(text.size(), {kPiecePerThread, pieceBytes}, [&](int threads, uint64_t bytes) {
        LoadInPieces(text, threads, bytes);
        ExpectTablesMatch(tables, one);
    });
}

TEST(Threads, GeneratedDataBase)
{
    std::string db = GenerateDataBase(7, 100000, kZones);
    ASSERT_FALSE(db.empty()) << kZones << " is needed (package tzdata)";
    ExpectEveryThreadCountAlike(db, 4096);
}

TEST(Threads, RandomText)
{
    for (unsigned seed = 1; seed <= 4; seed++) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        ExpectEveryThreadCountAlike(RandomText(seed), 1000);
        if (testing::Test::HasFatalFailure())
            return;
    }
}

class AwkwardSplit : public testing::TestWithParam<NamedText> {};

// Every piece size from one byte to the whole text, on each thread count.
TEST_P(AwkwardSplit, EveryPieceSize)
{
    const std::string &text = GetParam().text;
    const DataBase &tables = Load(text);
    Reference one = Snapshot(tables);
    ExpectTablesMatch(tables, ReadByReference(text));
    OnEverySplit(text.size(), EverySize(text.size()), [&](int threads, uint64_t bytes) {
        LoadInPieces(text, threads, bytes);
        ExpectTablesMatch(tables, one);
    });
}

INSTANTIATE_TEST_SUITE_P(
    Threads, AwkwardSplit,
    testing::Values(
        NamedText{"PiecesSmallerThanARecord",
                  "% one token a line\np1\n6.5\n0.8\na1\nUK\nEurope\nTheory\n"
                  "No\nNo\np2\n3.0\n0.5\r\na2\nUK\nEurope\nTheory\nNo\nYes\n"},
        NamedText{"PieceWithoutLineEnd", "p1 6.5 0.8 a1 UK Europe Theory No No p2 3.0 0.5 a2 UK "
                                         "Europe Theory No No p3 1 2 a3\nUK Asia Vision Yes No\n"},
        NamedText{"NoLineEndAtAll", "p1 6.5 0.8 a1 UK Europe Theory No No p2 3.0 0.5 a2 UK x"},
        NamedText{"CommentOnLastLineOfPieces",
                  "p1 6.5 0.8 a1 %x\n% y\np2 3.0\n%\n0.5 a2 UK E T No "
                  "No\np3 1 2 a3 UK E T % No\n/ No\np4 1 2 a4 b c d e f"},
        NamedText{"CommentsAbandonCarriedRecords",
                  "a b c d\ne f\n%1\ng h i j k\nl m n o p q r s t u v\n/2\n\nw x y\nz\n"},
        NamedText{"TokenRunsToTheEnd",
                  "p1 6.5 0.8 a1 UK Europe Theory No No\np2 3.0 0.5 a" + std::string(300, '9')},
        NamedText{"ByteOrderMark", "\xEF\xBB\xBFp1 6.5 0.8 a1 UK Europe Theory No No\n"
                                   "\xEF\xBB\xBFp2 3.0 0.5 a2 UK Europe Theory No No\n"},
        NamedText{"ByteOrderMarkBeforeAComment", "\xEF\xBB\xBF% a comment\np1 1 2 a1 UK E T No No"},
        NamedText{"ByteOrderMarkAlone", "\xEF\xBB\xBF"},
        NamedText{"NulAndHighBytes", "p\0 1\xFF 2 a UK E T No No\n\xEF\xBB \xBF"s},
        // Values alike in their first words, that differ in the 8th, 9th, 16th or 17th byte
        // or by their length, after the same value in their column and before it.
        NamedText{"ValuesAlikeInTheirFirstWords",
                  "abcdefgh abcdefghi abcdefghijklmnop abcdefghijklmnopq x y z No No\n"
                  "abcdefgh abcdefghj abcdefghijklmnoq abcdefghijklmnopq x y z No No\n"
                  "abcdefgi abcdefghi abcdefghijklmnop abcdefghijklmnopr x y z No No\n"
                  "abcdefg abcdefghi abcdefghijklmno abcdefghijklmnopq x y z No No\n"}),
    [](const testing::TestParamInfo<NamedText> &info) { return info.param.name; });

// Two values of 14 bytes that share their first 8 and whose hashes agree in their low 32 bits,
// those that place a value in its partition's table.
std::pair<std::string, std::string> TagTwins()
{
    std::unordered_map<uint32_t, std::string> seen;
    for (unsigned n = 0;; n++) {
        char tail[8];
        snprintf(tail, sizeof tail, "%06x", n);
        std::string value = "abcdefgh" + std::string(tail);
        auto [at, added] = seen.emplace(static_cast<uint32_t>(Hash(value)), value);
        if (!added)
            return {at->second, value};
    }
}

// Such values are told apart within a piece and across pieces, on every thread count.
TEST(Threads, ValuesWhoseTagsAgree)
{
    auto [a, b] = TagTwins();
    ASSERT_NE(a, b);
    std::string text;
    for (const std::string &v : {a, b, b, a, b})
        text += v + " 1 2 " + v + " UK E T No No\n";
    const DataBase &tables = Load(text);
    ExpectTablesMatch(tables, ReadByReference(text));
    EXPECT_EQ(tables.NB[kPaper].size(), 3u);
    OnEverySplit(text.size(), {30, 60}, [&](int threads, uint64_t bytes) {
        LoadInPieces(text, threads, bytes);
        ExpectTablesMatch(tables, ReadByReference(text));
    });
}

// Only a mark at the very start of the file is skipped; elsewhere its bytes are data.
TEST(Threads, ByteOrderMarkIsSkippedOnlyAtTheStart)
{
    const DataBase &tables =
        Load("\xEF\xBB\xBFp1 6.5 0.8 a1 UK Europe Theory No No \xEF\xBB\xBFp2");
    ASSERT_EQ(NDBread(tables), 1);
    EXPECT_EQ(tables.NB[kPaper], (std::vector<std::string>{"paper", "p1", "\xEF\xBB\xBFp2"}));
}

// A reading that fails, of either format: the file's bytes or a directory in its place, and
// the error, the same on every thread count.
struct ReadFailure {
    const char *name;
    bool csv;
    std::string bytes;
    bool directory;
    int err;
    std::string reason;
};

void PrintTo(const ReadFailure &r, std::ostream *os)
{
    *os << r.name;
}

class ReadFailures : public testing::TestWithParam<ReadFailure> {};

TEST_P(ReadFailures, OnEveryThreadCount)
{
    const ReadFailure &r = GetParam();
    OnEverySplit(r.bytes.size(), {kPiecePerThread, 1}, [&](int threads, uint64_t bytes) {
        FILE *f = r.directory ? fopen(".", "rb") : FileOf(r.bytes);
        ASSERT_NE(f, nullptr);
        DataBase db;
        Error e = r.csv ? ReadCsvInPieces(f, threads, bytes, db)
                        : ReadDataBaseInPieces(f, threads, bytes, db);
        fclose(f);
        EXPECT_EQ(e.err, r.err);
        EXPECT_EQ(e.reason, r.reason);
        EXPECT_EQ(e.line, 0);
        EXPECT_EQ(NDBread(db), 0);
    });
}

const char *const kUtf16 = "UTF-16 text; save it as UTF-8";

INSTANTIATE_TEST_SUITE_P(
    Read, ReadFailures,
    testing::Values(ReadFailure{"Utf16LittleEndian", false, "\xFF\xFEp\0001\0"s, false, 0, kUtf16},
                    ReadFailure{"Utf16BigEndian", false, "\xFE\xFFp\0001\0"s, false, 0, kUtf16},
                    ReadFailure{"CsvUtf16LittleEndian", true, "\xFF\xFEp\0,\0"s, false, 0, kUtf16},
                    ReadFailure{"CsvUtf16BigEndian", true, "\xFE\xFFp\0,\0"s, false, 0, kUtf16},
                    ReadFailure{"Directory", false, "", true, EISDIR, ""},
                    ReadFailure{"CsvDirectory", true, "", true, EISDIR, ""}),
    [](const testing::TestParamInfo<ReadFailure> &info) { return info.param.name; });

} // namespace
