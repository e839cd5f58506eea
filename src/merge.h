// The merge of the pieces' column tables into NB, in shards of the hash space in parallel.
#ifndef TALLIVOX_MERGE_H
#define TALLIVOX_MERGE_H

#include "piece.h"
#include "tables.h"

// Each value gets the index in db of its first appearance in the input; each piece gets the
// map from its local indices to those; a lone piece's tables become db's, which are only
// seeded. Returns 0 or an errno value.
int MergeColumns(DataBase &db, std::vector<Piece> &pieces, int threads);

#endif
