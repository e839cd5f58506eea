// The fast paths of reading and copying against a straightforward reference (tokens split
// one at a time, interned with a map, cells printed with printf), on a generated data base
// of 100,000 records and on random text.
#include "generator.h"
#include "load.h"
#include "print.h"

#include <map>
#include <random>

namespace {

const char *const kZones = "/usr/share/zoneinfo/zone1970.tab";

struct Reference {
    std::vector<std::string> values[9];
    std::vector<std::array<int, 9>> rows;
};

Reference ReadByReference(const std::string &text)
{
    Reference ref;
    std::map<std::string, int> index[9];
    const char *headers[9] = {"paper",  "score", "confidence", "author",  "country",
                              "region", "field", "accepted",   "pcmember"};
    for (int c = 0; c < 9; c++) {
        std::vector<std::string> seed = {headers[c]};
        if (c >= kAccepted)
            seed = {headers[c], "No", "Yes"};
        for (const std::string &s : seed) {
            index[c][s] = static_cast<int>(ref.values[c].size());
            ref.values[c].push_back(s);
        }
    }
    const std::string space = " \t\n\v\f\r";
    std::array<int, 9> rec{};
    int c = 0;
    for (size_t i = text.find_first_not_of(space); i != std::string::npos;
         i = text.find_first_not_of(space, i)) {
        size_t end = std::min(text.find_first_of(space, i), text.size());
        if (text[i] == '%' || text[i] == '/') {
            end = std::min(text.find('\n', i), text.size());
            c = 0;
        } else {
            std::string token = text.substr(i, end - i);
            auto [at, added] = index[c].emplace(token, static_cast<int>(ref.values[c].size()));
            if (added)
                ref.values[c].push_back(token);
            rec[c] = at->second;
            if (++c == 9) {
                ref.rows.push_back(rec);
                c = 0;
            }
        }
        i = end;
    }
    return ref;
}

// Reports the first difference only: values can be long, and whole tables are large.
void ExpectTablesMatch(const Reference &ref)
{
    ASSERT_EQ(NDBread, static_cast<int>(ref.rows.size()));
    for (int c = 0; c < 9; c++) {
        ASSERT_EQ(NB[c].size(), ref.values[c].size()) << "column " << c;
        for (size_t v = 0; v < NB[c].size(); v++)
            ASSERT_TRUE(NB[c][v] == ref.values[c][v]) << "column " << c << " value " << v;
    }
    for (int r = 0; r < NDBread; r++)
        for (int c = 0; c < 9; c++)
            ASSERT_EQ(DB[r][c], ref.rows[r][c]) << "record " << r << " column " << c;
}

std::string ControlCopyByPrintf(const Reference &ref)
{
    std::string copy = "\n// Control Copy of Conference Paper Submission Data Base paperdb.dat\n";
    char cell[256];
    std::array<int, 9> header{};
    std::vector<std::array<int, 9>> rows = ref.rows;
    rows.insert(rows.begin(), header);
    for (const auto &row : rows) {
        for (int c = 0; c < 9; c++) {
            snprintf(cell, sizeof cell, "%-12s ", ref.values[c][row[c]].c_str());
            copy += cell;
        }
        copy += "\n";
    }
    return copy;
}

std::string Report()
{
    FILE *f = tmpfile();
    EXPECT_TRUE(WriteAll(f, [](FILE *out) { WriteReport(out, 1); }));
    std::string text(static_cast<size_t>(ftell(f)), '\0');
    rewind(f);
    EXPECT_EQ(fread(text.data(), 1, text.size(), f), text.size());
    fclose(f);
    return text;
}

TEST(Scale, FastPathsMatchAReference)
{
    std::string db = GenerateDataBase(7, 100000, kZones);
    ASSERT_FALSE(db.empty()) << kZones << " is needed (package tzdata)";
    Load(db);
    ASSERT_EQ(NDBread, 100000);
    Reference ref = ReadByReference(db);
    ExpectTablesMatch(ref);
    if (testing::Test::HasFatalFailure())
        return;
    std::string report = Report();
    std::string copy = ControlCopyByPrintf(ref);
    ASSERT_GE(report.size(), copy.size());
    EXPECT_TRUE(report.compare(report.size() - copy.size(), copy.size(), copy) == 0);
}

// Tokens of every length, comments, repeats and odd bytes, so that tokens and comments
// straddle the reader's blocks and batches at every kind of place.
std::string RandomText(unsigned seed)
{
    std::mt19937 random(seed);
    const char *const words[] = {"Yes", "No", "author", "paper", "p1", "a-rather-long-value-x"};
    const std::string spaces = " \t\n\v\f\r";
    std::string text;
    while (text.size() < 600000) {
        unsigned pick = random() % 4000;
        if (pick == 0)
            text += std::string(random() % 70000 + 1, 'L');
        else if (pick < 100)
            text += (random() % 2 ? "% note " : "/x ") + std::string(random() % 30, 'c');
        else if (pick < 2000)
            text += words[random() % 6];
        else
            for (unsigned n = random() % 20 + 1; n > 0; n--)
                text += static_cast<char>(random() % 8 ? 'a' + random() % 3 : random() % 256);
        text += spaces[random() % spaces.size()];
    }
    return text;
}

TEST(Scale, ReaderMatchesAReferenceOnRandomText)
{
    for (unsigned seed = 1; seed <= 4; seed++) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::string text = RandomText(seed);
        Load(text);
        ExpectTablesMatch(ReadByReference(text));
        if (testing::Test::HasFatalFailure())
            return;
    }
}

} // namespace
