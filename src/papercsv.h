// The format of paperdb.csv, a spreadsheet's export of the data base, as the driver reads it.
#ifndef TALLIVOX_PAPERCSV_H
#define TALLIVOX_PAPERCSV_H

#include "error.h"
#include "origin.h"
#include "tables.h"

// Reads paperdb.csv with ThreadsFor its size, to which origin.threads is set; a file without a
// region column takes each record's region from its country, by regions.csv and the table.
// With checks, the file read stays open in origin, with the fingerprint of the bytes read.
Error ReadCsvTable(DataBase &db, Origin &origin, bool checks);

#endif
