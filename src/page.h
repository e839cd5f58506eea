// The page tallivox.html, printed from the statistics' counts and the checks' findings.
#ifndef TALLIVOX_PAGE_H
#define TALLIVOX_PAGE_H

#include "findings.h"
#include "print.h"
#include "statistics.h"

#include <string_view>

struct Editions;

// The page's title and heading when the command line gives none.
constexpr std::string_view kPageTitle = "Conference Paper Submission Statistics";

// The page of the data base dataBase, with the findings of its checks, and with editions, where
// not nullptr, the section over the years; title is text from the command line, escaped like
// the data base's.
void WritePage(Sink &out, const Statistics &s, const char *dataBase, std::string_view title,
               const Findings &findings, const Editions *editions = nullptr);

#endif
