// Whether the numbers given to -nic and -cage fit the 32 bits the tool
// reads them into. The console layer keeps a decimal number as a 32-bit
// value, so 4294967297 would read as 1 and select another device or cage:
// the command line's own words are looked at again, split the way the
// parser splits them (at ',' and '=' outside double quotes), and the word
// after each number option is measured.
#include "kord_cmdline_numbers.h"

#include <cstring>
#include <string>
#include <vector>

#include "qelcmdline_i.h"
#include "qelhelper_i.h"

namespace {

constexpr uint64_t KORD_NUMBER_LIMIT = 0xFFFFFFFFull;
// Hexadecimal digits of a 32-bit value.
constexpr size_t KORD_NUMBER_HEX_DIGITS = 8u;

std::vector<std::string> Words(int32_t ArgumentCount, char **Arguments)
{
    std::vector<std::string> words;
    for (int32_t element = 0; element < ArgumentCount; element++) {
        const char *text = Arguments[element];
        if (text == nullptr) {
            continue;
        }
        std::string word;
        bool quoted = false;
        for (const char *walk = text;; walk++) {
            bool end = *walk == '\0' || (!quoted && (*walk == ',' || *walk == '='));
            if (end) {
                if (!word.empty()) {
                    words.push_back(word);
                }
                word.clear();
                if (*walk == '\0') {
                    break;
                }
                continue;
            }
            if (*walk == '"') {
                quoted = !quoted;
            }
            word += *walk;
        }
    }
    return words;
}

}  // namespace

bool _KordNumberFits32(const char *Text)
{
    if (Text == nullptr) {
        return true;
    }
    if (QelIsDecimalString(Text)) {
        uint64_t value = 0;
        for (const char *walk = Text; *walk != '\0'; walk++) {
            value = value * 10u + static_cast<uint64_t>(*walk - '0');
            if (value > KORD_NUMBER_LIMIT) {
                return false;
            }
        }
        return true;
    }
    const char *digits = QelHasHexPrefix(Text) ? Text + 2 : Text;
    while (*digits == '0') {
        digits++;
    }
    return std::strlen(digits) <= KORD_NUMBER_HEX_DIGITS;
}

bool _KordNumberOptionFits(int32_t ArgumentCount, char **Arguments, const char *Name,
                           const QEL_COMMAND_OPTION *Table)
{
    if (Arguments == nullptr || Name == nullptr || Table == nullptr) {
        return true;
    }
    uint32_t wanted = QelFindCommandOption(Name, Table);
    std::vector<std::string> words = Words(ArgumentCount, Arguments);
    for (size_t i = 1; i + 1 < words.size(); i++) {
        const char *word = words[i].c_str();
        if (QelIsCommandOptionToken(word, nullptr) && QelFindCommandOption(word, Table) == wanted) {
            return _KordNumberFits32(words[i + 1].c_str());
        }
    }
    return true;
}
