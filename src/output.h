// Output files that replace their previous versions whole, through a temporary file of the run's
// own.
#ifndef TALLIVOX_OUTPUT_H
#define TALLIVOX_OUTPUT_H

#include "check.h"

#include <cstdio>
#include <functional>
#include <string_view>

// One output file being written. Its temporary file lies beside it, so that the rename that
// puts it in place stays on one file system and is atomic; a concurrent run has its own.
struct Output {
    const char *name;
    int slot; // the temporary file's entry in the table that a signal clears
    FILE *file;
};

// Creates a temporary file beside name under a new, unique name, without following a link
// and with the mode that a new file of that name would get, and opens it for writing in
// text mode. False, with errno set, when it cannot.
bool OpenOutput(Output &out, const char *name);
// Flushes, checks and closes the temporary file; false, with errno set, when any write or
// the close failed, and the file is then to be discarded.
bool FinishOutput(Output &out);
// Puts the closed temporary files of n outputs in their places, all of them or none, with the
// signals held back until the step is over, so that a signal cannot leave one placed and the
// next not. Each output after the first has its previous version moved aside to a name of
// the run's own, then its new file renamed into its place; the rename of the first over its
// previous version, in one step, then decides: when any move or rename is refused (a
// directory, another user's file in a sticky folder, a file held open on Windows), every
// output is put back as it was, and the previous versions moved aside are removed only once
// all are placed. Returns nullptr, or, with errno set and the temporary files removed, the
// name of the output that could not be placed, or, where a previous version could not be put
// back either, the name that it is left under.
const char *PlaceOutputs(Output *const *outs, int n);
// Closes the temporary file if it is open and removes it; errno is kept.
void DiscardOutput(Output &out);
// The checks of the data base for the page: fills the findings, returns 0 or an errno value.
using CheckFor = std::function<int(Findings &findings)>;
// Writes tallivox.dat and, if withPage, tallivox.html with the title pageTitle from the same
// counts of the data base dataBase, with the findings of check, on up to threads threads;
// returns nullptr, or the name of the file that could not be written, or of the data base where
// check fails, with errno set, and then neither previous file is replaced.
const char *PrintCPS(bool withPage, int threads, const char *dataBase, std::string_view pageTitle,
                     const CheckFor &check);

#endif
