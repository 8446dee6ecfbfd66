/*
 * Makes free text usable as a test name, one underscore per replaced character: "a-b" gives "a_b".
 */
#include "case_name.h"

#include <cctype>

std::string CaseNameOf(const std::string &Text)
{
    std::string name = Text;
    for (char &c : name) {
        if (std::isalnum(static_cast<unsigned char>(c)) == 0) {
            c = '_';
        }
    }
    return name;
}
