// The control copy's fast path against a straightforward reference (tokens split one at a
// time, interned with a map, cells printed with printf), on a generated data base of 100,000
// records.
#include "generator.h"
#include "load.h"
#include "reference.h"

namespace {

std::string ControlCopyByPrintf(const Reference &ref)
{
    std::string copy = "\n// Control Copy of Conference Paper Submission Data Base paperdb.dat\n";
    char cell[256];
    Record header{};
    std::vector<Record> rows = ref.rows;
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

TEST(Scale, ControlCopyMatchesPrintf)
{
    std::string db = GenerateDataBase(7, 100000, kZones);
    ASSERT_FALSE(db.empty()) << kZones << " is needed (package tzdata)";
    const DataBase &tables = Load(db);
    Reference ref = ReadByReference(db);
    ASSERT_EQ(ref.rows.size(), 100000u);
    std::string report = ReportText(tables, 1);
    std::string copy = ControlCopyByPrintf(ref);
    ASSERT_GE(report.size(), copy.size());
    EXPECT_TRUE(report.compare(report.size() - copy.size(), copy.size(), copy) == 0);
}

} // namespace
