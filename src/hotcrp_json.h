// The reading of a HotCRP download's data.json, an array of papers, with simdjson.
#ifndef TALLIVOX_HOTCRP_JSON_H
#define TALLIVOX_HOTCRP_JSON_H

#include "error.h"
#include "hotcrp.h"

#include <vector>

// Reads the papers of the file name in the current directory: each an object with a pid, a
// whole number; its status or else its decision, its authors (email, first or given_name,
// last or family_name) and its topics, where they are there. Fails with the errno value, or
// with the line, from 1, and a reason that begins with the column, from 1 and in bytes, where
// the file is not JSON, not an array of papers, or holds a paper without a pid.
Error ReadHotcrpPapers(const char *name, std::vector<HotcrpPaper> &papers);

#endif
