// The reader of paperdb.dat, which fills a data base from pieces of the file read in parallel,
// and the opening of a data base's file that every reader shares.
#ifndef TALLIVOX_DATABASE_H
#define TALLIVOX_DATABASE_H

#include "error.h"
#include "tables.h"

#include <cstdint>
#include <cstdio>
#include <functional>

// Reads the whole file behind an open stream into db, seeded afresh, in one piece per thread.
// Fails with the errno value of a read error, ENOMEM when memory runs out, or for UTF-16 text.
Error ReadDataBase(FILE *in, int threads, DataBase &db);
// The same in pieces of about pieceBytes each, so that tests can cross many piece boundaries.
Error ReadDataBaseInPieces(FILE *in, int threads, uint64_t pieceBytes, DataBase &db);
// The data base's file as it was read, open for the checks, which read it again: the file (a
// copy of the data base where that is a pipe) and how far it was read (0: to its end).
struct DataBaseFile {
    FILE *file = nullptr;
    uint64_t size = 0;
};
// Reads paperdb.dat with ThreadsFor its size, to which threads is set for the rest of the run.
// With keep, the file read stays open there, to be closed with CloseDataBase, and db.source
// holds the fingerprint of the bytes read for the checks; without, it holds none.
Error ReadStringTable(DataBase &db, int &threads, DataBaseFile *keep = nullptr);
void CloseDataBase(DataBaseFile &file);
// Opens the data base file name and has read read it on ThreadsFor its size threads, to which
// threads is set, a pipe through a copy that can be read at offsets. The error names the file.
// With keep, the file read stays open there.
Error ReadNamed(const char *name, int &threads, const std::function<Error(FILE *, int)> &read,
                DataBaseFile *keep = nullptr);
// 0 or the errno value of a read error; a file that begins as UTF-16 text is refused.
Error StartError(FILE *in);

#endif
