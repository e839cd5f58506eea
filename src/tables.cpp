// The seeds of the column tables, and the bounds of the data base's counts.
#include "tables.h"

#include <climits>

const char *const kHeaderWords[IDBread] = {"paper",  "score", "confidence", "author",  "country",
                                           "region", "field", "accepted",   "pcmember"};

namespace {

const char *const kOutcomeSeeds[] = {"No", "Yes"};

} // namespace

int SeedCount(int c)
{
    return c == kAccepted || c == kPcMember ? kYes + 1 : 1;
}

const char *SeedValue(int c, int v)
{
    return v == 0 ? kHeaderWords[c] : kOutcomeSeeds[v - 1];
}

int InitCPS(DataBase &db)
{
    for (int c = 0; c < IDBread; c++) {
        db.NB[c].clear();
        for (int v = 0; v < SeedCount(c); v++)
            db.NB[c].emplace_back(SeedValue(c, v));
    }
    db.DB.clear();
    return 1;
}

// A data base beyond 32-bit counts would take far more memory than a machine has, but is
// refused rather than miscounted.
bool Countable(const DataBase &db)
{
    constexpr size_t kMost = INT_MAX;
    bool countable = db.DB.size() <= kMost;
    for (const auto &values : db.NB)
        countable = countable && values.size() <= kMost;
    return countable;
}
