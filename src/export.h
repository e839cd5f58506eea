// The reading of an EasyChair export into the data base: its files read from the origin's
// folder, joined into records, and the records put through the reading pipeline.
#ifndef TALLIVOX_EXPORT_H
#define TALLIVOX_EXPORT_H

#include "easychair.h"
#include "error.h"
#include "origin.h"
#include "tables.h"

// The name of the data base in the texts that name it.
constexpr const char *kExportName = "the EasyChair export";

// Reads the export's files, of which submission.csv and author.csv must be there, each with
// its columns; the others may be missing, but not be there without theirs. Fails as reading
// paperdb.csv does, the error naming the file. origin.threads is set to the threads for the
// files' size. With checks, the places of the values and the notes are kept in origin.
Error ReadExport(DataBase &db, Origin &origin, bool checks);
// Its two steps: the files read, and their join read into the data base on up to threads
// threads, with origin the places and notes kept there.
Error ReadExportFiles(Export &exported, Origin &origin);
Error ReadJoined(const Export &exported, int threads, DataBase &db, Origin *origin);

#endif
