// What a reading keeps of its input beside the data base, for the checks and the run: the file
// to read again and the fingerprint of what was read, the format's line pass, which finds where
// the records stand, and the format's own notes.
#ifndef TALLIVOX_ORIGIN_H
#define TALLIVOX_ORIGIN_H

#include "findings.h"
#include "fingerprint.h"
#include "identity.h"
#include "tables.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <list>
#include <string>
#include <vector>

// Where a value stands: its file, nullptr for the data base's own, and the line, from 1.
struct ValuePlace {
    const char *file;
    uint64_t line;
};
using RecordPlaces = std::array<ValuePlace, IDBread>;

// A line, 1-based, and a count of values that belongs to it.
struct LineSlip {
    uint64_t line;
    int64_t values;
};

// Slips of one kind: how many there are, and the first of them in the order of the file.
struct LineSlips {
    int64_t count = 0;
    std::vector<LineSlip> first;
};

// The line of each token of a record.
using TokenLines = std::array<uint64_t, IDBread>;

// Where a piece of the line pass begins: its offset and line, the column of its first data
// token and the complete records before it.
struct PieceStart {
    uint64_t offset;
    uint64_t line;
    int column;
    int64_t records;
};

// What a scan of the lines finds, for a format whose records run across lines.
struct Lines {
    int64_t records = 0;    // complete records, as the reader counts them
    uint64_t dataLines = 0; // lines that hold a data token
    uint64_t nineLines = 0; // of them, those that hold exactly nine
    // Lines with data of a count that is no multiple of nine, each with its count, but for
    // those whose open record is lost to the comment or the end that comes next: that is lost
    // values.
    LineSlips odd;
    // Comments inside a record, each with the values of the record it abandons.
    LineSlips abandoned;
    // The record left open at the end, at the line of its first token: none or one.
    LineSlips cut;
    // Where the pieces begin, and where the file ends, for the walks to the records.
    std::vector<PieceStart> pieces;
    uint64_t end = 0;
    uint64_t print = 0;           // of the pieces scanned, in order, from the first to end
    std::vector<TokenLines> rows; // the lines of the tokens of each record asked for
};

// A run of complete records, first to last, that a shift has moved off their lines, and the
// shift that moved them: the number of shifts before it, the first 0.
struct MovedRun {
    int64_t first;
    int64_t last;
    size_t shift;
};
// The lines that shift the records, as odd lines are but for those of a record that begins a
// line and ends one, which is whole, only written over several; and the records moved.
struct Shifts {
    LineSlips lines;
    std::vector<MovedRun> moved;
};

// A format's line pass, each step returning 0 or an errno value: EIO where the input no longer
// reads as it was read. scan, on up to threads threads while the tables are checked, finds the
// lines and keeps up to most slips of each kind; shift judges them again knowing the records;
// both are empty for a format of a record a row. place finds the places of the values of the
// records at rows (ascending); it is empty where the reading kept every record's places.
struct LinePass {
    std::function<int(int threads, size_t most, Lines &lines)> scan;
    std::function<int(const Lines &lines, size_t most, Shifts &shifts)> shift;
    std::function<int(int threads, const std::vector<int64_t> &rows, Lines &lines,
                      std::vector<RecordPlaces> &places)>
        place;
};

// A decision as the input names it, with its papers and whether it accepts them.
struct Decision {
    std::string text;
    int64_t papers;
    bool accepted;
};

struct Origin {
    // The data base's name in the texts that name it, as the errors of the checks do.
    const char *name = nullptr;
    // The threads for the input's size, which the rest of the run takes.
    int threads = 1;
    // The file that the line pass reads again, as far as the reading read it and with the
    // fingerprint of those bytes: a copy of the data base where that is a pipe; nullptr where
    // nothing is read again. opened tells that the reading opened it, for CloseOrigin.
    FILE *file = nullptr;
    bool opened = false;
    // The identity of the file that the reading opened, which the checks' last read must find.
    FileIdentity identity;
    ReadBytes read;
    LinePass lines;
    // The places of each record's values, where the reading kept them (lines.place empty).
    std::vector<RecordPlaces> places;
    // A record a row, under a header row that names the columns.
    bool headerRow = false;
    // The format notes the ways a country is written itself, all of a country's in one note.
    bool ownSpellings = false;
    // The format's notes, shown after the findings of the checks; those told, a run also tells
    // on standard error, after what the console shows.
    std::vector<FileNote> notes;
    std::vector<FileNote> told;
    // With the checks, the rows at fault after the one that refuses the reading, which the
    // checks list after the refusal.
    std::vector<FileNote> faults;
    // The input's decisions, in the order first met; empty where it tells only accepted or
    // not.
    std::vector<Decision> decisions;
    // The names of the input's files where the reading finds them in the folder, into which
    // the places, the notes and the reading's error point: the origin outlives them all.
    std::list<std::string> names;
    // The folder that the input's files are in, "" for the current one.
    std::string folder;
    // Asked for by the run that matches people across editions: per record, in the data
    // base's order, its author's email where the input has one, else empty; no entries where
    // the input has no emails.
    bool wantEmails = false;
    std::vector<std::string> emails;
};

// The path of the input's file name in origin's folder, which is also its name in the texts:
// "FOLDER/name", or name in the current folder, kept in origin.
const char *InputPath(Origin &origin, const std::string &name);

// Closes the file that the reading opened.
void CloseOrigin(Origin &origin);

#endif
