// The opening of a data base's file, which every reader shares: a pipe read through a copy,
// the threads chosen for its size, and the file kept open for the checks that read it again.
#ifndef TALLIVOX_DATAFILE_H
#define TALLIVOX_DATAFILE_H

#include "error.h"
#include "origin.h"

#include <cstdio>
#include <functional>

// Opens the data base file name and has read read it on ThreadsFor its size threads, which
// origin.threads is set to, a pipe through a copy that can be read at offsets. The error names
// the file, where it names none of its own. With keep, the file read stays open in origin, to be
// closed with CloseOrigin.
Error ReadNamed(const char *name, bool keep, Origin &origin,
                const std::function<Error(FILE *, int threads)> &read);
// 0 or the errno value of a read error; a file that begins as UTF-16 text is refused.
Error StartError(FILE *in);

#endif
