// The page tallivox.html, printed from the statistics' counts and the checks' findings.
#ifndef TALLIVOX_PAGE_H
#define TALLIVOX_PAGE_H

#include "findings.h"
#include "origin.h"
#include "print.h"
#include "shares.h"
#include "statistics.h"

#include <string_view>
#include <vector>

struct Editions;

// The page's title and heading when the command line gives none.
constexpr std::string_view kPageTitle = "Conference Paper Submission Statistics";

// What the page is printed from: the statistics of the data base dataBase, the findings of its
// checks, the decisions that the input names, if any, and, where not nullptr, the editions of
// the section over the years; title is text from the command line, escaped like the data
// base's.
struct PageData {
    const Statistics &s;
    const PaperShares &shares;
    const char *dataBase;
    std::string_view title;
    const Findings &findings;
    const std::vector<Decision> &decisions;
    const Editions *editions = nullptr;
};

void WritePage(Sink &out, const PageData &page);

#endif
