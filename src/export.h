// The reading of an EasyChair export into the data base: its files read from the current
// directory, joined into records, and the records put through the reading pipeline.
#ifndef TALLIVOX_EXPORT_H
#define TALLIVOX_EXPORT_H

#include "easychair.h"
#include "error.h"
#include "findings.h"
#include "tables.h"

#include <array>
#include <vector>

// The name of the data base in the texts that name it.
constexpr const char *kExportName = "the EasyChair export";

// What the checks of an export need beyond the data base: where each value of each record
// comes from, and the notes about the export.
struct ExportPlaces {
    std::vector<std::array<Place, IDBread>> places;
    ExportNotes notes;
};

// Reads the export's files, of which submission.csv and author.csv must be there, each with
// its columns; the others may be missing, but not be there without theirs. Fails as reading
// paperdb.csv does, the error naming the file. threads is set to the threads for the files'
// size, for the rest of the run. With keep, the places and the notes are kept there.
Error ReadExport(DataBase &db, int &threads, ExportPlaces *keep = nullptr);
// Its two steps: the files read, and their join read into the data base on up to threads
// threads.
Error ReadExportFiles(Export &exported);
Error ReadJoined(const Export &exported, int threads, DataBase &db, ExportPlaces *keep);
// Checks the data base read from the export as a CSV's is checked, the findings placed at the
// lines of the files that hold their values, and adds the notes about the export; returns 0 or
// an errno value.
int CheckExport(const DataBase &db, const ExportPlaces &exported, int threads, Findings &findings);

#endif
