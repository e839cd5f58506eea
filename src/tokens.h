// The scanner of paperdb.dat's whitespace-separated tokens: the two passes over one piece.
#ifndef TALLIVOX_TOKENS_H
#define TALLIVOX_TOKENS_H

#include "piece.h"

#include <cstdio>

// A line end is never inside a token or a comment, so a piece of whole lines is scanned on its
// own; only the column of its first data token depends on the pieces before it. Both return 0
// or the errno value of a read error. The counting pass ends a piece that reads to the end of
// the file where the file ends, so that the interning pass reads the same bytes; bytes that
// are not there then are a read error. With print, the interning pass adds the bytes it reads
// to it, for checks that read the file again.
int CountPiece(FILE *in, Piece &piece);
int InternPiece(FILE *in, Piece &piece, RecordTable &rows, Fingerprint *print);

#endif
