// Output formatted piece by piece on several threads and written in the order of the pieces.
#ifndef TALLIVOX_ORDERED_H
#define TALLIVOX_ORDERED_H

#include "print.h"

#include <functional>

// Writes what lead writes, then pieces 0 to pieces - 1 in order, each formatted by format into
// an emptied text, on up to threads threads at once, which begin while lead runs; with one,
// on the calling thread alone. Ends, like any writing, at the first failed write, with every
// thread stopped.
using FormatPiece = std::function<void(Formatted &text, int piece)>;
void PrintPieces(Sink &out, int pieces, int threads, const FormatPiece &format,
                 const std::function<void(Sink &)> &lead);

#endif
