// The reading of a HotCRP download's data.json, an array of papers, with simdjson.
#ifndef TALLIVOX_HOTCRP_JSON_H
#define TALLIVOX_HOTCRP_JSON_H

#include "error.h"

#include <cstdint>
#include <string>
#include <vector>

// An author of a paper in data.json: the name as "given family", and the line of the author's
// first value.
struct HotcrpAuthor {
    std::string email;
    std::string name;
    uint64_t line = 0;
};

// A paper of data.json: its pid as written, its status (or, without one, its decision), its
// first topic, and the lines of its pid and of that topic.
struct HotcrpPaper {
    std::string pid;
    std::string status;
    std::string topic;
    std::vector<HotcrpAuthor> authors;
    uint64_t line = 0;
    uint64_t topicLine = 0;
};

// Reads the papers of the file name in the current directory: each an object with a pid, a
// whole number; its status or else its decision, its authors (email, first or given_name,
// last or family_name) and its topics, where they are there. Fails with the errno value, or
// with the line, from 1, and a reason that begins with the column, from 1 and in bytes, where
// the file is not JSON, not an array of papers, or holds a paper without a pid.
Error ReadHotcrpPapers(const char *name, std::vector<HotcrpPaper> &papers);

#endif
