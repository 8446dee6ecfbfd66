// Names of parameterized test cases made from the rows' own words.
#pragma once

#include <string>

// Text with every character but letters and digits as '_': a name a
// parameterized test case can carry.
std::string CaseNameOf(const std::string &Text);
