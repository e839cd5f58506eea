// The report tallivox.dat, printed from the statistics' counts.
#ifndef TALLIVOX_REPORT_H
#define TALLIVOX_REPORT_H

#include "print.h"
#include "statistics.h"
#include "tables.h"

// Writes the whole report of db, read from the file dataBase, with its statistics s, the
// control copy formatted on up to threads threads. Where the accepted and rejected authors,
// papers or pairs do not add up, a warning goes to the console on the way.
void PrintCPS(Sink &out, const DataBase &db, const Statistics &s, int threads,
              const char *dataBase);

#endif
