// The papers per country and per region as the page's map and tables count them beyond the
// report: in fair shares, where each paper gives 1/n to the value of each of its n records so
// that the shares of a column add up to the papers, and per country whatever way it is written.
#ifndef TALLIVOX_SHARES_H
#define TALLIVOX_SHARES_H

#include "tables.h"

#include <string>
#include <string_view>
#include <vector>

// Per value index of a column, the shares of the submitted papers and of the accepted ones;
// a paper is accepted where its first record is, as the report counts accepted papers.
// Each value's shares are summed in the order of the records, and the page shows them with
// one decimal: a sum of many thirds is within far less than that of the exact sum.
struct FairShares {
    std::vector<double> submitted;
    std::vector<double> accepted;
};

// The papers with at least one author from a country, of all the ways that the data base
// writes it; the country by its identity (CountryIdentity) and its first way in value order.
struct CountryPapers {
    std::string identity;
    std::string_view name;
    int submitted;
    int accepted;
};

struct PaperShares {
    FairShares countries;
    FairShares regions;
    std::vector<CountryPapers> perCountry; // the countries of at least one record
};

// Papers are runs of adjacent records of one paper, as the other counts of papers tell them.
FairShares CountFairShares(const DataBase &db, int c);
std::vector<CountryPapers> CountPapersPerCountry(const DataBase &db);
// All three, on up to threads threads; only the page prints them.
PaperShares CountPaperShares(const DataBase &db, int threads);
// The shares of all values, header word included, in the order of the values: the papers.
double SumOfShares(const std::vector<double> &shares);

#endif
