// Helpers of the inventory end-to-end tests: the expected files next to the
// tests, and the parts of the console and the log that they compare.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace inventorye2e {

inline std::string Expected(const std::string &Name)
{
    std::ifstream in(std::string(KEP_TEST_SOURCE_DIR) + "/tests/inventory_e2e/expected/" + Name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// What follows the first line that starts with Marker (the marker line
// included), or "" when there is none.
inline std::string From(const std::string &Text, const std::string &Marker)
{
    size_t at = Text.find(Marker);
    return at == std::string::npos ? std::string() : Text.substr(at);
}

// The console from the inventory table on, or from the final status line
// when no table was printed.
inline std::string TableOrEnd(const std::string &Out)
{
    std::string table = From(Out, "\n\nNum Description");
    return table.empty() ? From(Out, "\nTool execution") : table;
}

// The log after its header (banner and command line).
inline std::string LogBody(const std::string &Log)
{
    size_t command = Log.find("flashwright");
    size_t end = command == std::string::npos ? std::string::npos : Log.find('\n', command);
    return end == std::string::npos ? std::string() : Log.substr(end + 1);
}

}  // namespace inventorye2e
