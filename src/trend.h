// The page's section "Over the years": the editions' figures, the regions' shares, the fields
// and the new authors, printed from the editions' counts.
#ifndef TALLIVOX_TREND_H
#define TALLIVOX_TREND_H

#include "editions.h"
#include "print.h"

#include <string_view>

// The section's anchor and heading, for the page's contents.
constexpr std::string_view kTrendId = "over-the-years";
constexpr std::string_view kTrendTitle = "Over the years";

// pageTitle is clean text, as the page's charts take it.
void WriteTrendSection(Sink &out, const Editions &e, std::string_view pageTitle);

#endif
