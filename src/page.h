// The page tallivox.html, printed from the statistics' counts.
#ifndef TALLIVOX_PAGE_H
#define TALLIVOX_PAGE_H

#include "print.h"
#include "statistics.h"

void WritePage(Sink &out, const Statistics &s);

#endif
