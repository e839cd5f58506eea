// The checks of the data base: the slips that change the report's numbers without a word,
// found in its tables and, through the origin that its reading kept, in its input.
#ifndef TALLIVOX_CHECK_H
#define TALLIVOX_CHECK_H

#include "error.h"
#include "findings.h"
#include "origin.h"
#include "tables.h"

// How far the checks go: the tables alone, as a run's hint needs, which reads nothing again and
// tells only findings.tableSlips; or the tables and the input, all the findings.
enum class CheckScope { kTables, kAll };

// Checks the data base as read, on origin.threads threads, the input read again through the
// origin's line pass, and adds the format's notes. Fails, naming origin.name, with the errno
// value of a read error, ENOMEM where memory runs out, EIO where the input no longer reads as
// it was read.
Error CheckDataBase(const DataBase &db, const Origin &origin, CheckScope scope, Findings &findings);

#endif
