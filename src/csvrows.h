// The row walk of paperdb.csv that the checks take through the origin: the rows read again in
// order, for the lines on which the records that they ask for begin.
#ifndef TALLIVOX_CSVROWS_H
#define TALLIVOX_CSVROWS_H

#include "origin.h"

#include <cstdio>
#include <string_view>
#include <vector>

// paperdb.csv's columns, by their header words.
std::vector<std::string_view> PaperColumns();
// Sets the origin's line pass to place each value of a record at the line on which its row
// begins in the file behind in, its region column there or not.
void KeepRowWalk(FILE *in, Origin &origin);

#endif
