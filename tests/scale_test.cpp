// The fast paths of reading and copying against a straightforward reference (tokens split
// one at a time, interned with a map, cells printed with printf), on a generated data base
// of 100,000 records and on random text.
#include "generator.h"
#include "load.h"
#include "print.h"
#include "reference.h"

namespace {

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
    EXPECT_TRUE(WriteAll(f, [](Sink &out) { WriteReport(out, 1); }));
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
