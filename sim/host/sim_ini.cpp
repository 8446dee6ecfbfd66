// INI reading and line-preserving editing for host descriptions.
#include "sim_ini.h"

#include <cctype>
#include <sstream>

namespace {
std::string Trim(const std::string &text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) {
        begin++;
    }
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) {
        end--;
    }
    return text.substr(begin, end - begin);
}

std::vector<std::string> SplitLines(const std::string &text)
{
    std::vector<std::string> lines;
    std::string line;
    std::istringstream stream(text);
    while (std::getline(stream, line)) {
        lines.push_back(line);
    }
    return lines;
}

bool IsWordCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.'; }

bool IsWord(const std::string &text)
{
    if (text.empty()) {
        return false;
    }
    for (char c : text) {
        if (!IsWordCharacter(c)) {
            return false;
        }
    }
    return true;
}

enum class LineKind { Blank, Header, Entry, Bad };

struct ParsedLine {
    LineKind kind = LineKind::Blank;
    std::string first;   // section kind or key
    std::string second;  // section name or value
    std::string reason;
};

ParsedLine ParseLine(const std::string &raw)
{
    ParsedLine parsed;
    std::string line = Trim(raw);
    if (line.empty() || line[0] == '#' || line[0] == ';') {
        return parsed;
    }
    if (line[0] == '[') {
        if (line.back() != ']') {
            parsed.kind = LineKind::Bad;
            parsed.reason = "section header without ']'";
            return parsed;
        }
        std::string inside = Trim(line.substr(1, line.size() - 2));
        size_t space = inside.find_first_of(" \t");
        parsed.first = inside.substr(0, space);
        parsed.second = space == std::string::npos ? std::string() : Trim(inside.substr(space));
        if (!IsWord(parsed.first) || (!parsed.second.empty() && !IsWord(parsed.second))) {
            parsed.kind = LineKind::Bad;
            parsed.reason = "malformed section header";
            return parsed;
        }
        parsed.kind = LineKind::Header;
        return parsed;
    }
    size_t equals = line.find('=');
    if (equals == std::string::npos) {
        parsed.kind = LineKind::Bad;
        parsed.reason = "expected 'key = value'";
        return parsed;
    }
    parsed.first = Trim(line.substr(0, equals));
    parsed.second = Trim(line.substr(equals + 1));
    if (!IsWord(parsed.first)) {
        parsed.kind = LineKind::Bad;
        parsed.reason = "malformed key";
        return parsed;
    }
    parsed.kind = LineKind::Entry;
    return parsed;
}
} // namespace

bool SimIniParse(const std::string &text, SimIni *ini, std::string *error)
{
    ini->sections.clear();
    std::vector<std::string> lines = SplitLines(text);
    for (size_t index = 0; index < lines.size(); index++) {
        ParsedLine parsed = ParseLine(lines[index]);
        std::string where = "line " + std::to_string(index + 1) + ": ";
        switch (parsed.kind) {
        case LineKind::Blank:
            break;
        case LineKind::Bad:
            *error = where + parsed.reason;
            return false;
        case LineKind::Header:
            ini->sections.push_back(SimIniSection{parsed.first, parsed.second, static_cast<int>(index + 1), {}, {}});
            break;
        case LineKind::Entry:
            if (ini->sections.empty()) {
                *error = where + "entry before the first section";
                return false;
            }
            if (SimIniGet(ini->sections.back(), parsed.first) != nullptr) {
                *error = where + "duplicate key '" + parsed.first + "'";
                return false;
            }
            ini->sections.back().entries.emplace_back(parsed.first, parsed.second);
            ini->sections.back().entryLines.push_back(static_cast<int>(index + 1));
            break;
        }
    }
    return true;
}

const std::string *SimIniGet(const SimIniSection &section, const std::string &key)
{
    for (const auto &entry : section.entries) {
        if (entry.first == key) {
            return &entry.second;
        }
    }
    return nullptr;
}

std::string SimIniEdit(const std::string &text, const std::string &kind, const std::string &name,
                       const std::string &key, const std::string *value)
{
    std::vector<std::string> lines = SplitLines(text);
    bool inSection = false;
    bool sectionSeen = false;
    size_t insertAt = lines.size();
    for (size_t index = 0; index < lines.size(); index++) {
        ParsedLine parsed = ParseLine(lines[index]);
        if (parsed.kind == LineKind::Header) {
            inSection = parsed.first == kind && parsed.second == name;
            if (inSection) {
                sectionSeen = true;
                insertAt = index + 1;
            }
            continue;
        }
        if (!inSection) {
            continue;
        }
        if (parsed.kind == LineKind::Entry && parsed.first == key) {
            if (value == nullptr) {
                lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(index));
            } else {
                lines[index] = key + " = " + *value;
            }
            value = nullptr;
            break;
        }
        if (parsed.kind == LineKind::Entry) {
            insertAt = index + 1;
        }
    }
    if (value != nullptr) {
        if (!sectionSeen) {
            if (!lines.empty() && !Trim(lines.back()).empty()) {
                lines.emplace_back();
            }
            lines.push_back(name.empty() ? "[" + kind + "]" : "[" + kind + " " + name + "]");
            insertAt = lines.size();
        }
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), key + " = " + *value);
    }
    std::string result;
    for (const auto &line : lines) {
        result += line + "\n";
    }
    return result;
}
