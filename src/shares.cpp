// The papers per country and per region in fair shares, 1/n of a paper to each of its n
// records' values, and per country whatever way it is written.
#include "shares.h"

#include "regions.h"
#include "tasks.h"

#include <algorithm>
#include <new>

#include <unordered_map>

namespace {

// The records of the paper that starts at record r.
size_t PaperEnd(const DataBase &db, size_t r)
{
    size_t end = r + 1;
    while (end < db.DB.size() && db.DB[end][kPaper] == db.DB[r][kPaper])
        end++;
    return end;
}

} // namespace

FairShares CountFairShares(const DataBase &db, int c)
{
    FairShares s{std::vector<double>(nNB(db, c), 0.0), std::vector<double>(nNB(db, c), 0.0)};
    for (size_t r = 0; r < db.DB.size();) {
        size_t end = PaperEnd(db, r);
        double share = 1.0 / static_cast<double>(end - r);
        bool accepted = db.DB[r][kAccepted] == kYes;
        for (; r < end; r++) {
            s.submitted[db.DB[r][c]] += share;
            if (accepted)
                s.accepted[db.DB[r][c]] += share;
        }
    }
    return s;
}

namespace {

// Per country value, the index of its country in countries, which this fills. The index's
// keys are the countries' own identities, which stay in place as countries never grows past
// the room reserved for it.
std::vector<int> CountryIndices(const DataBase &db, std::vector<CountryPapers> &countries)
{
    countries.reserve(db.NB[kCountry].size());
    std::unordered_map<std::string_view, int> index;
    index.reserve(db.NB[kCountry].size());
    std::vector<int> of(nNB(db, kCountry), -1);
    for (int v = 1; v < nNB(db, kCountry); v++) {
        std::string identity = CountryIdentity(db.NB[kCountry][v]);
        auto found = index.find(identity);
        if (found != index.end()) {
            of[v] = found->second;
            continue;
        }
        of[v] = static_cast<int>(countries.size());
        countries.push_back(CountryPapers{std::move(identity), db.NB[kCountry][v], 0, 0});
        index.emplace(countries.back().identity, of[v]);
    }
    return of;
}

} // namespace

// Each country remembers the last paper that it counted, so that a paper counts once there
// however many of its authors come from it.
std::vector<CountryPapers> CountPapersPerCountry(const DataBase &db)
{
    std::vector<CountryPapers> countries;
    std::vector<int> of = CountryIndices(db, countries);
    std::vector<int> last(countries.size(), -1);
    int paper = -1;
    bool accepted = false;
    for (size_t r = 0; r < db.DB.size(); r++) {
        if (r == 0 || db.DB[r][kPaper] != db.DB[r - 1][kPaper]) {
            paper++;
            accepted = db.DB[r][kAccepted] == kYes;
        }
        int k = of[db.DB[r][kCountry]];
        if (k >= 0 && last[k] != paper) {
            last[k] = paper;
            countries[k].submitted++;
            countries[k].accepted += accepted;
        }
    }
    countries.erase(std::remove_if(countries.begin(), countries.end(),
                                   [](const CountryPapers &c) { return c.submitted == 0; }),
                    countries.end());
    return countries;
}

// The three counts walk the records apart, each on a thread of its own.
PaperShares CountPaperShares(const DataBase &db, int threads)
{
    PaperShares s;
    // A task can fail only by running out of memory, which ends the run as it would here.
    int err = RunTasks(threads, 3, [&](size_t task) {
        if (task == 0)
            s.countries = CountFairShares(db, kCountry);
        else if (task == 1)
            s.regions = CountFairShares(db, kRegion);
        else
            s.perCountry = CountPapersPerCountry(db);
        return 0;
    });
    if (err != 0)
        throw std::bad_alloc();
    return s;
}

double SumOfShares(const std::vector<double> &shares)
{
    double sum = 0;
    for (double share : shares)
        sum += share;
    return sum;
}
