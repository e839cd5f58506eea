// The checks: the line pass against a straightforward reference, and the findings and their
// lines the same on any number of threads and in pieces of any size.
#include "check.h"
#include "fingerprint.h"
#include "generator.h"
#include "lines.h"
#include "load.h"
#include "papercsv.h"
#include "reference.h"

#include <cstdint>

using namespace std::string_literals;

namespace {

// Every slip, not only the first.
constexpr size_t kAll = SIZE_MAX;

// A token of the text as the reader sees it, with its line and the column of the record it
// falls in (for a comment, the column of the record it interrupts).
struct Token {
    uint64_t line;
    bool comment;
    int column;
};

// The reference splits the text into tokens one at a time and then judges each line with data
// by the token that follows its last data token.
struct ReferenceLines {
    std::vector<Token> tokens;
    Lines lines;
};

ReferenceLines ReadLines(const std::string &text, const std::vector<int64_t> &rows)
{
    ReferenceLines ref;
    const std::string space = " \t\n\v\f\r";
    uint64_t line = 1;
    int column = 0;
    TokenLines record{};
    size_t i = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (i < text.size()) {
        if (space.find(text[i]) != std::string::npos) {
            line += text[i++] == '\n';
            continue;
        }
        bool comment = text[i] == '%' || text[i] == '/';
        ref.tokens.push_back(Token{line, comment, column});
        if (comment) {
            if (column != 0)
                ref.lines.abandoned.first.push_back(LineSlip{line, column});
            column = 0;
            i = std::min(text.find('\n', i), text.size());
            continue;
        }
        record[column] = line;
        if (++column == IDBread) {
            if (std::binary_search(rows.begin(), rows.end(), ref.lines.records))
                ref.lines.rows.push_back(record);
            ref.lines.records++;
            column = 0;
        }
        i = std::min(text.find_first_of(space, i), text.size());
    }
    if (column != 0)
        ref.lines.cut.first.push_back(LineSlip{record[0], column});
    return ref;
}

// A line with data shifts the records unless it holds whole records; its slip is one of lost
// values when the token after its data abandons a record, or when there is none and the data
// base ends inside a record.
void JudgeLines(ReferenceLines &ref)
{
    const std::vector<Token> &t = ref.tokens;
    Lines &lines = ref.lines;
    bool cut = !lines.cut.first.empty();
    for (size_t k = 0; k < t.size();) {
        size_t end = k;
        int64_t values = 0;
        for (; end < t.size() && t[end].line == t[k].line && !t[end].comment; end++)
            values++;
        if (values == 0) {
            k++;
            continue;
        }
        lines.dataLines++;
        lines.nineLines += values == IDBread;
        bool lost = end == t.size() ? cut : t[end].comment && t[end].column != 0;
        if (values % IDBread != 0 && !lost)
            lines.odd.first.push_back(LineSlip{t[k].line, values});
        k = end;
    }
    lines.odd.count = static_cast<int64_t>(lines.odd.first.size());
    lines.abandoned.count = static_cast<int64_t>(lines.abandoned.first.size());
    lines.cut.count = static_cast<int64_t>(lines.cut.first.size());
}

Lines LinesByReference(const std::string &text, const std::vector<int64_t> &rows)
{
    ReferenceLines ref = ReadLines(text, rows);
    JudgeLines(ref);
    return ref.lines;
}

void ExpectSlips(const LineSlips &got, const LineSlips &want, const char *what)
{
    ASSERT_EQ(got.count, want.count) << what;
    ASSERT_EQ(got.first.size(), want.first.size()) << what;
    for (size_t i = 0; i < got.first.size(); i++) {
        ASSERT_EQ(got.first[i].line, want.first[i].line) << what << " " << i;
        ASSERT_EQ(got.first[i].values, want.first[i].values) << what << " " << i;
    }
}

void ExpectLinesMatch(const Lines &got, const Lines &want)
{
    ASSERT_EQ(got.records, want.records);
    ASSERT_EQ(got.dataLines, want.dataLines);
    ASSERT_EQ(got.nineLines, want.nineLines);
    ExpectSlips(got.odd, want.odd, "odd lines");
    ExpectSlips(got.abandoned, want.abandoned, "abandoned records");
    ExpectSlips(got.cut, want.cut, "the record left open");
    ASSERT_EQ(got.rows, want.rows);
}

// Every 97th record and the last, which the walks find from wherever their pieces begin.
std::vector<int64_t> SomeRows(int64_t records)
{
    std::vector<int64_t> rows;
    for (int64_t r = 0; r < records; r += 97)
        rows.push_back(r);
    if (records > 0 && rows.back() != records - 1)
        rows.push_back(records - 1);
    return rows;
}

// Reads text and scans its lines on threads threads, in pieces of about pieceBytes.
Lines ScannedLines(const std::string &text, int threads, uint64_t pieceBytes,
                   const std::vector<int64_t> &rows)
{
    Lines lines;
    FILE *f = FileOf(text);
    EXPECT_NE(f, nullptr);
    if (f == nullptr)
        return lines;
    EXPECT_EQ(ScanLines(f, text.size(), threads, pieceBytes, kAll, lines), 0);
    EXPECT_EQ(FindRows(f, threads, rows, lines), 0);
    fclose(f);
    return lines;
}

void ExpectScansMatchTheReference(const std::string &text, uint64_t pieceBytes)
{
    const DataBase &tables = Load(text);
    std::vector<int64_t> rows = SomeRows(NDBread(tables));
    Lines want = LinesByReference(text, rows);
    ASSERT_EQ(want.records, NDBread(tables)) << "the reference disagrees with the reader";
    OnEverySplit(text.size(), {text.size() + 1, kPiecePerThread, pieceBytes},
                 [&](int threads, uint64_t bytes) {
                     ExpectLinesMatch(ScannedLines(text, threads, bytes, rows), want);
                 });
}

// A record's line of the generated data base with a slip, for some lines.
std::string Slipped(std::string text, size_t line)
{
    if (line % 1009 == 500)
        return text.substr(0, text.rfind(' ')); // a value less
    if (line % 1013 == 7)
        return text + " % the rest is a comment";
    if (line % 2011 == 3)
        return text.substr(0, text.find(' ') + 1) + "% " + text;
    if (line % 997 == 11)
        return text.replace(text.rfind(" No"), 3, " no");
    if (line == 1) {
        text = "paper score confidence author country region field accepted pcmember\n" + text;
        for (int a = 0; a < 10; a++)
            text += "\npmany 1.0 0.1 amany" + std::to_string(a) + " UK Europe Theory No No";
    }
    if (line == 5)
        text += "\npmany 1.0 0.1 amany0 UK Europe Theory No No";
    // Before the first shift, which moves the records after it.
    if (line == 6)
        text += "\npsplit 1.0 0.1 asplit1 Atlantis North Theory No No"
                "\npsplit 2.0 0.1 asplit2 Atlantis South Theory No No"
                "\npplace 1.0 0.1 asplit1 ATLANTIS North Theory No No"
                "\npfield 1.0 0.1 afield Atlantis North THEORY No No";
    return text;
}

// A generated conference with slips of every kind here and there, CR LF line ends on some
// lines, and a last record cut short.
std::string SlippedDataBase()
{
    std::string db = GenerateDataBase(11, 30000, kZones);
    std::string slipped;
    size_t line = 0;
    for (size_t at = 0, next; at < db.size(); at = next + 1, line++) {
        next = db.find('\n', at);
        std::string text = db.substr(at, next - at);
        slipped += text[0] == '%' ? text : Slipped(text, line);
        slipped += line % 3 == 0 ? "\r\n" : "\n";
    }
    return slipped + "p1 1.0";
}

TEST(CheckLines, GeneratedDataBaseWithSlips)
{
    std::string db = SlippedDataBase();
    ASSERT_GT(db.size(), 1000000u) << kZones << " is needed (package tzdata)";
    ExpectScansMatchTheReference(db, 4096);
}

TEST(CheckLines, RandomText)
{
    for (unsigned seed = 1; seed <= 4; seed++) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        ExpectScansMatchTheReference(RandomText(seed), 1000);
        if (testing::Test::HasFatalFailure())
            return;
    }
}

class AwkwardLines : public testing::TestWithParam<NamedText> {};

// Every piece size from one byte to the whole text, on each thread count.
TEST_P(AwkwardLines, EveryPieceSize)
{
    const std::string &text = GetParam().text;
    const DataBase &tables = Load(text);
    std::vector<int64_t> rows;
    for (int64_t r = 0; r < NDBread(tables); r++)
        rows.push_back(r);
    Lines want = LinesByReference(text, rows);
    OnEverySplit(text.size(), EverySize(text.size()), [&](int threads, uint64_t bytes) {
        ExpectLinesMatch(ScannedLines(text, threads, bytes, rows), want);
    });
}

INSTANTIATE_TEST_SUITE_P(
    CheckLines, AwkwardLines,
    testing::Values(
        NamedText{"ShortLineBeforeAComment", "p1 1 2 a1 UK E T No No\np2 1 2 a2 UK\n% c\n"
                                             "p3 1 2 a3 UK E T No No\n"},
        NamedText{"ShortLineBeforeALongRecord", "p1 1 2 a1 UK E T No\np2 1 2 a2 UK E T No No\n"
                                                "p3 1 2 a3 UK E T No No x\n"},
        NamedText{"CommentsAtPieceStarts", "p1 1 2\n% a\n/ b\np2 1 2 a2 UK E T No No\n%\n"},
        NamedText{"CommentAfterDataOnItsLine", "p1 1 2 a1 % c\np2 1 2 a2 UK E T No No % d\n"
                                               "p3 1 2 a3 UK E T No No p4 % e\n"},
        NamedText{"RecordOverManyLines", "p1\n\n1\n2\na1\r\nUK\n\nE\nT\nNo\nNo p2 1"},
        NamedText{"WholeRecordsOnALine", "p1 1 2 a1 UK E T No No p2 1 2 a2 UK E T No No\n"
                                         "p3 1 2 a3 UK E T No No\n"},
        NamedText{"EndsInARecordBegunLinesAgo", "p1 1 2 a1 UK E T No No\np2\n\n\n1 2\na2"},
        NamedText{"ByteOrderMarkAndNoLineEnd", "\xEF\xBB\xBFp1 1 2 a1 UK E T No No\r\np2 1"},
        NamedText{"NulAndHighBytes", "p\0 1\xFF 2 a UK E T No No\n\xEF\xBB \xBF\n%\0\n"s}),
    [](const testing::TestParamInfo<NamedText> &info) { return info.param.name; });

// Whether the tables alone show a slip, as a run's hint asks on threads threads; returns the
// check's error.
int TablesHaveSlips(const DataBase &db, int threads, bool &found)
{
    Origin origin;
    origin.threads = threads;
    Findings findings;
    int err = CheckDataBase(db, origin, CheckScope::kTables, findings).err;
    found = findings.tableSlips;
    return err;
}

// The findings of a data base read and checked on threads threads in pieces of pieceBytes.
Findings FindingsOf(const std::string &text, int threads, uint64_t pieceBytes)
{
    Findings findings;
    FILE *f = FileOf(text);
    EXPECT_NE(f, nullptr);
    if (f == nullptr)
        return findings;
    DataBase db;
    Origin origin;
    EXPECT_FALSE(Failed(ReadDataBaseInPieces(f, threads, pieceBytes, db, &origin)));
    EXPECT_EQ(CheckDataBase(db, origin, CheckScope::kAll, findings).err, 0);
    fclose(f);
    return findings;
}

void ExpectFindingsMatch(const Findings &got, const Findings &want)
{
    ASSERT_EQ(got.records, want.records);
    ASSERT_EQ(got.tableSlips, want.tableSlips);
    ASSERT_EQ(got.total, want.total);
    for (int kind = 0; kind < kKinds; kind++) {
        SCOPED_TRACE(std::string(kKindNames[kind]));
        const KindFindings &g = got.kinds[kind];
        const KindFindings &w = want.kinds[kind];
        ASSERT_EQ(g.count, w.count);
        ASSERT_EQ(g.shown.size(), w.shown.size());
        for (size_t i = 0; i < g.shown.size(); i++) {
            ASSERT_EQ(g.shown[i].line, w.shown[i].line) << i;
            ASSERT_EQ(g.shown[i].message, w.shown[i].message) << i;
        }
    }
}

void ExpectFindingsOnEveryThreadCount(const std::string &text, uint64_t pieceBytes)
{
    Findings one = FindingsOf(text, 1, text.size() + 1);
    OnEverySplit(text.size(), {kPiecePerThread, pieceBytes}, [&](int threads, uint64_t bytes) {
        ExpectFindingsMatch(FindingsOf(text, threads, bytes), one);
    });
}

TEST(CheckThreads, GeneratedDataBaseWithSlips)
{
    std::string db = SlippedDataBase();
    Findings one = FindingsOf(db, 1, db.size() + 1);
    for (int kind = 0; kind < kKinds; kind++)
        EXPECT_GT(one.kinds[kind].count, 0) << kKindNames[kind];
    ExpectFindingsOnEveryThreadCount(db, 4096);
}

TEST(CheckThreads, RandomText)
{
    for (unsigned seed = 1; seed <= 4; seed++) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        ExpectFindingsOnEveryThreadCount(RandomText(seed), 1000);
        if (testing::Test::HasFatalFailure())
            return;
    }
}

// A run with the page takes its hint from the page's checks: they tell it as the checks of the
// tables alone would, before the shifts of records are known, though the findings of lines or
// of shifts differ.
TEST(Check, PageChecksTellTheHint)
{
    const std::string record = "p1 1 2 a1 UK Europe Theory No No\n";
    const struct {
        const char *name;
        std::string text;
        bool slips;
    } cases[] = {
        {"clean", record + "p2 1 2 a2 UK Europe Theory Yes No\n", false},
        {"outcome", record + "p2 1 2 a2 UK Europe Theory yes No\n", true},
        {"values lost at a comment", record + "p2 1 2 % cut\np3 1 2 a3 UK Europe Theory No No\n",
         false},
        {"values lost at the end", record + "p2 1 2 a2", false},
        {"shifted", record + "p2 1 2 a2 UK Europe No No\n" + record + record + record, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        bool slips = !c.slips;
        EXPECT_EQ(TablesHaveSlips(Load(c.text), 1, slips), 0);
        EXPECT_EQ(slips, c.slips);
        EXPECT_EQ(FindingsOf(c.text, 1, c.text.size() + 1).tableSlips, c.slips);
    }
    for (unsigned seed = 1; seed <= 4; seed++) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::string text = RandomText(seed);
        bool slips = false;
        EXPECT_EQ(TablesHaveSlips(Load(text), 1, slips), 0);
        EXPECT_EQ(FindingsOf(text, 1, text.size() + 1).tableSlips, slips);
    }
}

// A CSV export of generated records, whose rows begin on the lines that rowLines gives: a title
// quoted over two lines in every seventh row, an empty row now and then, CR LF line ends, and
// an outcome in lower case in every 997th record, whose records slipped lists.
std::string CsvWithSlips(std::vector<uint64_t> &rowLines, std::vector<size_t> &slipped)
{
    std::string db = GenerateDataBase(5, 20000, kZones);
    std::string csv =
        "paper,score,confidence,author,country,region,field,accepted,pcmember,title\r\n";
    uint64_t line = 2;
    for (size_t at = 0, next, r = 0; at < db.size(); at = next + 1) {
        next = db.find('\n', at);
        std::string text = db.substr(at, next - at);
        if (text[0] == '%')
            continue;
        std::vector<std::string> values;
        for (size_t from = 0, end; from <= text.size(); from = end + 1) {
            end = std::min(text.find(' ', from), text.size());
            values.push_back(text.substr(from, end - from));
        }
        if (r % 997 == 0) {
            values[kAccepted] = values[kAccepted] == "Yes" ? "yes" : "no";
            slipped.push_back(r);
        }
        if (r % 13 == 0) {
            csv += ",,,,,,,,,\r\n";
            line++;
        }
        rowLines.push_back(line);
        for (const std::string &v : values)
            csv += v + ",";
        csv += r % 7 == 0 ? "\"a title\r\nover two lines\"\r\n" : "a title\r\n";
        line += r % 7 == 0 ? 2 : 1;
        r++;
    }
    return csv;
}

Findings CsvFindingsOf(const std::string &text, int threads, uint64_t pieceBytes)
{
    Findings findings;
    FILE *f = FileOf(text);
    EXPECT_NE(f, nullptr);
    if (f == nullptr)
        return findings;
    DataBase db;
    Origin origin;
    Error e = ReadCsvInPieces(f, threads, pieceBytes, db, &origin);
    EXPECT_FALSE(Failed(e)) << ReasonOf(e);
    EXPECT_EQ(CheckDataBase(db, origin, CheckScope::kAll, findings).err, 0);
    fclose(f);
    return findings;
}

// A finding's line is the one on which its record's row begins, whatever the threads and the
// pieces of the reading.
TEST(CheckThreads, CsvExport)
{
    std::vector<uint64_t> rowLines;
    std::vector<size_t> slipped;
    std::string csv = CsvWithSlips(rowLines, slipped);
    ASSERT_GT(slipped.size(), kShownFindings) << kZones << " is needed (package tzdata)";
    Findings one = CsvFindingsOf(csv, 1, csv.size() + 1);
    const KindFindings &outcomes = Of(one, Kind::kOutcome);
    ASSERT_EQ(outcomes.count, static_cast<int64_t>(slipped.size()));
    ASSERT_EQ(outcomes.shown.size(), kShownFindings);
    for (size_t i = 0; i < kShownFindings; i++)
        EXPECT_EQ(outcomes.shown[i].line, rowLines[slipped[i]]) << i;
    OnEverySplit(csv.size(), {4096}, [&](int threads, uint64_t bytes) {
        ExpectFindingsMatch(CsvFindingsOf(csv, threads, bytes), one);
    });
}

// A value is quoted fit for a terminal: control bytes and the backslash as \xHH, and a long
// one cut after about 40 bytes, between characters.
TEST(Check, ValuesAreQuotedShortAndPlain)
{
    std::string value = std::string(39, 'x') + "\xC3\xA9" + std::string(100, 'y');
    Findings f = FindingsOf(
        "p1 1 2 a1 UK E T " + value + " No\np2 1 2 a2 UK E T \\\x1B\xC2\x9B No\n", 1, 1000);
    ASSERT_EQ(Of(f, Kind::kOutcome).shown.size(), 2u);
    EXPECT_EQ(Of(f, Kind::kOutcome).shown[0].message,
              "accepted is '" + std::string(39, 'x') +
                  "\xC3\xA9...', neither Yes nor No: the paper counts as not accepted");
    EXPECT_EQ(Of(f, Kind::kOutcome).shown[1].message,
              "accepted is '\\x5C\\x1B\\xC2\\x9B', neither Yes nor No: the paper counts as not "
              "accepted");
}

// The fingerprint of a text in pieces: the same pieces print the same; a byte changed, the
// split points moved, the pieces in another order, a line moved to the end, and two pairs of
// aligned 8-byte words that trade places (XY...YX to YX...XY) print otherwise.
TEST(Fingerprint, OrderAndSplitsShow)
{
    std::string text = RandomText(7);
    ASSERT_GT(text.size(), 1000u);
    auto print = [](const std::string &t, std::vector<size_t> cuts) {
        cuts.insert(cuts.begin(), 0);
        cuts.push_back(t.size());
        std::vector<Fingerprint> prints(cuts.size() - 1);
        for (size_t i = 0; i + 1 < cuts.size(); i++)
            AddBytes(prints[i], t.data() + cuts[i], cuts[i + 1] - cuts[i]);
        return OrderedPrint(prints);
    };
    uint64_t whole = print(text, {500});
    EXPECT_EQ(print(text, {500}), whole);
    EXPECT_NE(print(text, {}), whole);
    EXPECT_NE(print(text, {501}), whole);
    EXPECT_NE(print(text, {500, 500}), whole);
    for (size_t at : {size_t{0}, size_t{7}, size_t{8}, size_t{499}, size_t{500}, text.size() - 1}) {
        std::string changed = text;
        changed[at] = static_cast<char>(changed[at] ^ 0x80);
        EXPECT_NE(print(changed, {500}), whole) << at;
    }
    std::string pieces = "p1 1\np2 2\n";
    EXPECT_NE(print(pieces, {5}), print("p2 2\np1 1\n", {5}));
    std::string x(8, 'x'), y(8, 'y');
    std::string before = x + y + text.substr(0, 64) + y + x;
    std::string after = y + x + text.substr(0, 64) + x + y;
    EXPECT_NE(print(before, {}), print(after, {}));
    EXPECT_NE(print(before, {40}), print(after, {40}));
    std::string moved = text.substr(text.find('\n') + 1) + text.substr(0, text.find('\n') + 1);
    EXPECT_NE(print(moved, {500}), whole);
}

// A file that no longer reads as it was read fails the check rather than misplace its lines.
TEST(Check, AChangedFileFails)
{
    std::string text = "p1 1 2 a1 UK E T No No\np2 1 2 a2 UK E T No No\n";
    FILE *f = FileOf(text);
    ASSERT_NE(f, nullptr);
    DataBase db;
    Origin origin;
    ASSERT_FALSE(Failed(ReadDataBase(f, 1, db, &origin)));
    rewind(f);
    fputs("p1 1 2 a1 UK E T No No % c", f);
    fflush(f);
    Findings findings;
    EXPECT_EQ(CheckDataBase(db, origin, CheckScope::kAll, findings).err, EIO);
    fclose(f);
}

// Rewritten to the same size and records, with a slip and a comment moved, of either format:
// the tables would stand at the lines of another file.
TEST(Check, AFileRewrittenToTheSameSizeFails)
{
    const std::string before[] = {"% c\np1 1 2 a1 UK E T No No\np2 1 2 a2 UK E T yes No\n",
                                  "paper,score,confidence,author,country,region,field,accepted,"
                                  "pcmember\np1,1,2,a1,UK,E,T,No,No\np2,1,2,a2,UK,E,T,yes,No\n"};
    const std::string after[] = {"p1 1 2 a1 UK E T yes No\np2 1 2 a2 UK E T No No\n% c\n",
                                 "paper,score,confidence,author,country,region,field,accepted,"
                                 "pcmember\np1,1,2,a1,UK,E,T,yes,No\np2,1,2,a2,UK,E,T,No,No\n"};
    for (int csv = 0; csv < 2; csv++) {
        SCOPED_TRACE(csv ? "paperdb.csv" : "paperdb.dat");
        ASSERT_EQ(before[csv].size(), after[csv].size());
        for (int threads : kThreadCounts) {
            FILE *f = FileOf(before[csv]);
            ASSERT_NE(f, nullptr);
            DataBase db;
            Origin origin;
            Findings findings;
            ASSERT_FALSE(Failed(csv ? ReadCsv(f, threads, db, &origin)
                                    : ReadDataBase(f, threads, db, &origin)));
            EXPECT_EQ(CheckDataBase(db, origin, CheckScope::kAll, findings).err, 0);
            rewind(f);
            fputs(after[csv].c_str(), f);
            fflush(f);
            EXPECT_EQ(CheckDataBase(db, origin, CheckScope::kAll, findings).err, EIO) << threads;
            fclose(f);
        }
    }
}

} // namespace
