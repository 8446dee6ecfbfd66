// A small INI reader and editor for host descriptions: "[kind]" or
// "[kind name]" section headers, "key = value" lines, and comment lines
// starting with '#' or ';'. Values run to the end of the line (trimmed).
#pragma once

#include <string>
#include <utility>
#include <vector>

struct SimIniSection {
    std::string kind;  // "host", "adapter", "faults"
    std::string name;  // empty for sections without a name
    int line = 0;      // line number of the header (1-based)
    std::vector<std::pair<std::string, std::string>> entries;
    std::vector<int> entryLines;  // line number of each entry (1-based)
};

struct SimIni {
    std::vector<SimIniSection> sections;
};

// Parses text; on a malformed line returns false with "line N: reason".
bool SimIniParse(const std::string &text, SimIni *ini, std::string *error);

// The value of key in section, or null.
const std::string *SimIniGet(const SimIniSection &section, const std::string &key);

// Returns text with key set to value in the section [kind name] (created at
// the end when missing), or with the key removed when value is null. Other
// lines, comments included, are kept as they are.
std::string SimIniEdit(const std::string &text, const std::string &kind, const std::string &name,
                       const std::string &key, const std::string *value);
