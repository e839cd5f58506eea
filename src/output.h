// Output files that replace their previous versions whole, through a temporary file of the run's
// own.
#ifndef TALLIVOX_OUTPUT_H
#define TALLIVOX_OUTPUT_H

#include <cstdio>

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
// Renames the closed temporary files of n outputs over their files, in order, with the
// signals held back until the last is placed, so that a signal cannot leave one placed and
// the next not; a directory in the place of any of them places none. Returns the output
// that could not be placed, with errno set and the temporary files not placed removed, or
// nullptr.
Output *PlaceOutputs(Output *const *outs, int n);
// Closes the temporary file if it is open and removes it; errno is kept.
void DiscardOutput(Output &out);
// Writes tallivox.dat and, if withPage, tallivox.html from the same counts, on up to threads
// threads; returns nullptr, or the name of the file that could not be written, with errno
// set, and then neither previous file is replaced.
const char *PrintCPS(bool withPage, int threads);

#endif
