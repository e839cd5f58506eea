// The page tallivox.html, printed from the statistics' counts and the checks' findings.
#ifndef TALLIVOX_PAGE_H
#define TALLIVOX_PAGE_H

#include "findings.h"
#include "origin.h"
#include "print.h"
#include "statistics.h"

#include <string_view>
#include <vector>

// The page's title and heading when the command line gives none.
constexpr std::string_view kPageTitle = "Conference Paper Submission Statistics";

// The page of the data base dataBase, with the findings of its checks and the decisions that
// the input names, if any; title is text from the command line, escaped like the data base's.
void WritePage(Sink &out, const Statistics &s, const char *dataBase, std::string_view title,
               const Findings &findings, const std::vector<Decision> &decisions);

#endif
