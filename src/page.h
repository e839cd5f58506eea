// The page tallivox.html, printed from the statistics' counts.
#ifndef TALLIVOX_PAGE_H
#define TALLIVOX_PAGE_H

#include "print.h"
#include "statistics.h"

// The page of the data base dataBase.
void WritePage(Sink &out, const Statistics &s, const char *dataBase);

#endif
