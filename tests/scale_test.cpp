// A generated data base of 100,000 records read and copied by the fast paths and by a
// straightforward reference: tokens split one at a time, interned with a map, cells printed
// with printf.
#include "generator.h"
#include "load.h"
#include "print.h"

#include <map>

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
    WriteReport(f);
    EXPECT_TRUE(EndPrint(f));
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
    Reference ref = ReadByReference(db);
    ASSERT_EQ(NDBread, 100000);
    for (int c = 0; c < 9; c++)
        ASSERT_EQ(NB[c], ref.values[c]) << "column " << c;
    for (int r = 0; r < NDBread; r++)
        for (int c = 0; c < 9; c++)
            ASSERT_EQ(DB[r][c], ref.rows[r][c]) << "record " << r << " column " << c;
    std::string report = Report();
    std::string copy = ControlCopyByPrintf(ref);
    ASSERT_GE(report.size(), copy.size());
    EXPECT_TRUE(report.compare(report.size() - copy.size(), copy.size(), copy) == 0);
}

} // namespace
