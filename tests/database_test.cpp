// Tests of the reader: the value indices, records and column tables it yields.
#include "load.h"

using namespace std::string_literals;

namespace {

using Row = std::vector<int>;

// Copies the first nine indices of each record, those of the columns read from the input; a record
// must have at least nine, and what follows them is not compared.
std::vector<Row> Rows(const DataBase &tables)
{
    std::vector<Row> rows;
    for (const auto &rec : tables.DB)
        rows.emplace_back(rec.begin(), rec.begin() + 9);
    return rows;
}

// The counts include the header word at index 0, so a column without values counts 1, and accepted
// and pcmember, which hold No and Yes from the start, count 3.
std::vector<int> Counts(const DataBase &tables)
{
    std::vector<int> counts;
    for (int c = 0; c < IDBread; c++)
        counts.push_back(nNB(tables, c));
    return counts;
}

TEST(Reader, SampleDataBase)
{
    const DataBase &tables = Load(kSample);
    EXPECT_EQ(NDBread(tables), 8);
    EXPECT_EQ(Counts(tables), (std::vector<int>{6, 6, 6, 6, 5, 4, 4, 3, 3}));
    EXPECT_EQ(tables.NB[kCountry],
              (std::vector<std::string>{"country", "UK", "France", "Japan", "Chile"}));
    EXPECT_EQ(tables.NB[kScore],
              (std::vector<std::string>{"score", "6.5", "3.0", "5.0", "7.0", "4.0"}));
    EXPECT_EQ(tables.NB[kAccepted], (std::vector<std::string>{"accepted", "No", "Yes"}));
    // Each number is an index into NB of its column. The third row has score 2, which is "3.0",
    // country 1, "UK", accepted 1, "No", and pcmember 2, "Yes".
    EXPECT_EQ(Rows(tables), (std::vector<Row>{{1, 1, 1, 1, 1, 1, 1, 2, 2},
                                              {1, 1, 1, 2, 2, 1, 1, 2, 1},
                                              {2, 2, 2, 1, 1, 1, 2, 1, 2},
                                              {3, 3, 3, 3, 3, 2, 1, 1, 1},
                                              {3, 3, 3, 2, 2, 1, 1, 1, 1},
                                              {3, 3, 3, 4, 3, 2, 1, 1, 2},
                                              {4, 4, 4, 4, 3, 2, 3, 2, 2},
                                              {5, 5, 5, 5, 4, 3, 2, 1, 1}}));
}

struct Case {
    const char *name;
    std::string input;
    // The nine indices of each expected record, in input order.
    std::vector<Row> rows;
    // Values of a record that was given up or cut short count here although they appear in no row.
    std::vector<int> counts;
};

void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

class ReaderCase : public testing::TestWithParam<Case> {};

TEST_P(ReaderCase, RowsAndCounts)
{
    const DataBase &tables = Load(GetParam().input);
    EXPECT_EQ(Rows(tables), GetParam().rows);
    // NDBread is checked apart from Rows, which walks DB itself, so the two cannot disagree
    // unseen.
    EXPECT_EQ(NDBread(tables), static_cast<int>(GetParam().rows.size()));
    EXPECT_EQ(Counts(tables), GetParam().counts);
}

// The end of the comment looks like a complete record: if skipping stopped before the line feed,
// p9 could turn up as a paper.
const std::string kLongComment =
    "% " + std::string(5000, 'x') + " p9 1 2 a9 UK Europe Theory No No\n";
const std::string kLongToken(100000, 't');

// In CommentAbandonsRecord the four values before the comment keep their indices, so the record of
// p2 has 2 in these columns and 1 for country, where UK is the first value. A slash inside N/A
// belongs to the token, but "/x" at the start of one adds no paper. The two names with a NUL
// differ after it, so the author count is 3; the second record ends at its country and gives no
// row.
INSTANTIATE_TEST_SUITE_P(
    Reader, ReaderCase,
    testing::Values(
        Case{"Empty", "", {}, {1, 1, 1, 1, 1, 1, 1, 3, 3}},
        Case{"OnlyComments", "% one\n//two\n", {}, {1, 1, 1, 1, 1, 1, 1, 3, 3}},
        Case{"CommentAbandonsRecord",
             "p1 6.5 0.8 a1 % note\np2 3.0 0.5 a2 UK Europe Theory No No\n",
             {{2, 2, 2, 2, 1, 1, 1, 1, 1}},
             {3, 3, 3, 3, 2, 2, 2, 3, 3}},
        Case{"CommentAfterRecord",
             "p1 6.5 0.8 a1 UK Europe Theory No No % note here\n"
             "p2 3.0 0.5 a2 UK Europe Theory No No\n",
             {{1, 1, 1, 1, 1, 1, 1, 1, 1}, {2, 2, 2, 2, 1, 1, 1, 1, 1}},
             {3, 3, 3, 3, 2, 2, 2, 3, 3}},
        Case{"HeaderLineIsZeros",
             "paper score confidence author country region field accepted pcmember\n"
             "p1 6.5 0.8 a1 UK Europe Theory Yes No\n",
             {{0, 0, 0, 0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1, 1, 2, 1}},
             {2, 2, 2, 2, 2, 2, 2, 3, 3}},
        Case{"LastRecordCutShort",
             "p1 6.5 0.8 a1 UK Europe Theory No No\np2 3.0 0.5 a9",
             {{1, 1, 1, 1, 1, 1, 1, 1, 1}},
             {3, 3, 3, 3, 2, 2, 2, 3, 3}},
        Case{"RecordsSpreadOverLines",
             "p1 6.5 0.8\r\na1 UK Europe Theory No No p2 3.0 0.5 a2\tUK\vEurope\fTheory No No",
             {{1, 1, 1, 1, 1, 1, 1, 1, 1}, {2, 2, 2, 2, 1, 1, 1, 1, 1}},
             {3, 3, 3, 3, 2, 2, 2, 3, 3}},
        Case{"LowerCaseYesIsAValue",
             "p1 6.5 0.8 a1 UK Europe Theory yes No\n",
             {{1, 1, 1, 1, 1, 1, 1, 3, 1}},
             {2, 2, 2, 2, 2, 2, 2, 4, 3}},
        Case{"CommentGluedAndSlashInside",
             "p1 6.5 0.8 a1 UK N/A Theory No No %x p2\n/x\n",
             {{1, 1, 1, 1, 1, 1, 1, 1, 1}},
             {2, 2, 2, 2, 2, 2, 2, 3, 3}},
        Case{"CommentLastWithoutNewline",
             "p1 6.5 0.8 a1 UK Europe Theory No No %end",
             {{1, 1, 1, 1, 1, 1, 1, 1, 1}},
             {2, 2, 2, 2, 2, 2, 2, 3, 3}},
        Case{"LongCommentIsSkippedWhole",
             kLongComment + "p1 6.5 0.8 a1 UK Europe Theory No No\n",
             {{1, 1, 1, 1, 1, 1, 1, 1, 1}},
             {2, 2, 2, 2, 2, 2, 2, 3, 3}},
        Case{"NulIsPartOfAToken",
             "p1 6.5 0.8 a\0b UK Europe Theory No No\np2 6.5 0.8 a\0c UK"s,
             {{1, 1, 1, 1, 1, 1, 1, 1, 1}},
             {3, 2, 2, 3, 2, 2, 2, 3, 3}}),
    [](const testing::TestParamInfo<Case> &info) { return info.param.name; });

TEST(Reader, LongTokenIsReadWhole)
{
    const DataBase &tables = Load(kLongToken + " 6.5 0.8 a1 UK Europe Theory No No\n");
    // Asserted, not expected, because the next line indexes a value that exists only if the record
    // was read.
    ASSERT_EQ(NDBread(tables), 1);
    EXPECT_EQ(tables.NB[kPaper][1], kLongToken);
}

// Tokens and comments that straddle the reader's chunks read as if the input were one piece.
TEST(Reader, ChunkBoundariesChangeNothing)
{
    std::string input;
    for (int n = 0; input.size() < 300000; n++) {
        // Three records in a row share a paper and the authors repeat after 97, so most tokens
        // have to be found again among the values already stored, not added.
        input += "p" + std::to_string(n / 3) + " 6.5 0.8 author" + std::to_string(n % 97) +
                 " UK Europe Theory No No";
        input += n % 5 == 0 ? " % a comment of some length\n" : "\n";
    }
    const DataBase &tables = Load(input);
    int records = NDBread(tables);
    // A copy, as the loads below fill the tables anew.
    std::vector<Row> rows = Rows(tables);
    // Blanks in front add no token but move all that follows by 1, 7, 13 or 29 bytes against the
    // chunk boundaries, so other tokens and comments are cut.
    for (size_t shift : {1, 7, 13, 29}) {
        // The return value is dropped because tables refers to what Load fills each time.
        Load(std::string(shift, ' ') + input);
        EXPECT_EQ(NDBread(tables), records);
        EXPECT_EQ(Rows(tables), rows);
    }
    // 97 different authors and the header word.
    EXPECT_EQ(nNB(tables, kAuthor), 98);
}

} // namespace
