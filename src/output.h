// Output files that replace their previous versions whole, through a temporary file of the run's
// own.
#ifndef TALLIVOX_OUTPUT_H
#define TALLIVOX_OUTPUT_H

#include "error.h"
#include "outfile.h"

#include <cstdio>

// One output file being written. Its temporary file lies beside it, so that the rename that
// puts it in place stays on one file system and is atomic; a concurrent run has its own.
struct Output {
    const char *name;
    int slot; // the temporary file's entry in the table that a signal clears
    FILE *file;
    // The name that its previous version is moved aside to while the outputs are placed, with
    // the signals held: never one for the handler to remove.
    char aside[kTempSize];
};

// Creates a temporary file beside name under a new, unique name, without following a link
// and with the mode that a new file of that name would get, and opens it for writing in
// text mode. The error names the output.
Error OpenOutput(Output &out, const char *name);
// Flushes, checks and closes the temporary file; an error, naming the output, when any write
// or the close failed, and the file is then to be discarded.
Error FinishOutput(Output &out);
// Puts the closed temporary files of n outputs in their places, all of them or none, with the
// signals held back meanwhile, and several of them under the lock of their folder, so that
// another run's placing never comes between them. Fails, with the temporary files removed,
// naming the output that could not be placed or the previous version left aside.
Error PlaceOutputs(Output *const *outs, int n);
// Closes the temporary file if it is open and removes it; errno is kept.
void DiscardOutput(Output &out);

#endif
