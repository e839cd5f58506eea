// The reading of a HotCRP download into the data base: its files found in the current
// directory and read, joined into records, and the records put through the reading pipeline.
#ifndef TALLIVOX_HOTCRP_DOWNLOAD_H
#define TALLIVOX_HOTCRP_DOWNLOAD_H

#include "error.h"
#include "origin.h"
#include "tables.h"

// The name of the data base in the texts that name it.
constexpr const char *kHotcrpName = "the HotCRP download";

// Finds and reads the download's files, of which the one ending in data.json must be there;
// the others may be missing, but not be there without their columns. Two files that end the
// same are refused. Fails as reading paperdb.csv does, the error naming the file by the name
// it was found by (or, for one not there, its ending after data.json's prefix), which
// origin.names keeps. origin.threads is set to the threads for the records' size. With checks,
// the places of the values and the notes about the download are kept in origin.
Error ReadHotcrp(DataBase &db, Origin &origin, bool checks);

#endif
