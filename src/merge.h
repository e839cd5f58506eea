// The merge of the pieces' column tables into NB, in shards of the hash space in parallel.
#ifndef TALLIVOX_MERGE_H
#define TALLIVOX_MERGE_H

#include "piece.h"

// Each value gets the index of its first appearance in the file; each piece gets the map
// from its local indices to those; a lone piece read into freshly seeded tables has its
// tables become NB. Returns 0 or an errno value.
int MergeColumns(std::vector<Piece> &pieces, int threads);

#endif
