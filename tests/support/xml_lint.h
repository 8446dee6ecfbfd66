// Checks that a file the programs wrote is well-formed XML with xmllint
// (Debian package libxml2-utils). Where xmllint is missing the check
// passes with a note, unless KEP_REQUIRE_XMLLINT is set in the environment
// (continuous integration sets it), where the missing tool fails the test.
#pragma once

#include <gtest/gtest.h>

#include <string>

::testing::AssertionResult XmlWellFormed(const std::string &Path);
