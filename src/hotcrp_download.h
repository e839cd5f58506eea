// The reading of a HotCRP download into the data base: its files found in the current
// directory and read, joined into records, and the records put through the reading pipeline.
#ifndef TALLIVOX_HOTCRP_DOWNLOAD_H
#define TALLIVOX_HOTCRP_DOWNLOAD_H

#include "error.h"
#include "findings.h"
#include "hotcrp.h"
#include "tables.h"

#include <array>
#include <string>
#include <vector>

// The name of the data base in the texts that name it.
constexpr const char *kHotcrpName = "the HotCRP download";

// What the texts and the checks of a download need beyond the data base: the name each file
// is shown by (as found, or for one not there its ending after data.json's prefix), where
// each value of each record comes from, and the notes about the download. The errors of the
// reading name the files by these names, which live as long as the source.
struct HotcrpSource {
    std::string shown[kHotcrpFiles];
    std::vector<std::array<HotcrpPlace, IDBread>> places;
    HotcrpNotes notes;
};

// Finds and reads the download's files, of which the one ending in data.json must be there;
// the others may be missing, but not be there without their columns. Two files that end the
// same are refused. Fails as reading paperdb.csv does, the error naming the file. threads is
// set to the threads for the records' size, for the rest of the run. With keep, the places
// and the notes are kept in source.
Error ReadHotcrp(DataBase &db, int &threads, HotcrpSource &source, bool keep);
// Checks the data base read from the download as a CSV's is checked, the findings placed at
// the lines of the files that hold their values, and adds the notes about the download;
// returns 0 or an errno value.
int CheckHotcrp(const DataBase &db, const HotcrpSource &source, int threads, Findings &findings);

#endif
