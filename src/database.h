// The reader of paperdb.dat, which fills a data base from pieces of the file read in parallel,
// and its line pass for the checks.
#ifndef TALLIVOX_DATABASE_H
#define TALLIVOX_DATABASE_H

#include "error.h"
#include "origin.h"
#include "tables.h"

#include <cstdint>
#include <cstdio>

// Reads the whole file behind an open stream into db, seeded afresh, in one piece per thread.
// Fails with the errno value of a read error, ENOMEM when memory runs out, or for UTF-16 text.
// With origin, what the checks need to read the stream again is kept there; the caller keeps
// the stream open for them, and closes it.
Error ReadDataBase(FILE *in, int threads, DataBase &db, Origin *origin = nullptr);
// The same in pieces of about pieceBytes each, which the line pass takes too, so that tests can
// cross many piece boundaries.
Error ReadDataBaseInPieces(FILE *in, int threads, uint64_t pieceBytes, DataBase &db,
                           Origin *origin = nullptr);
// Reads paperdb.dat with ThreadsFor its size, to which origin.threads is set. With checks, the
// file read stays open in origin, with the fingerprint of the bytes read and the line pass.
Error ReadStringTable(DataBase &db, Origin &origin, bool checks);

#endif
