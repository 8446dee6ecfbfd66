// Well-formedness of written XML files through xmllint.
#include "xml_lint.h"

#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <sstream>

#include "program_runner.h"

namespace {

// The xmllint program on PATH, or "" when there is none.
std::string FindXmllint()
{
    // An unset PATH falls back to the two standard directories, while a PATH that is set but empty
    // yields no element at all, so nothing is found.
    const char *path = std::getenv("PATH");
    std::stringstream directories(path != nullptr ? path : "/usr/bin:/bin");
    std::string directory;
    while (std::getline(directories, directory, ':')) {
        // An empty element between colons stands for the current directory, so "/a::/b" tries
        // /a/xmllint, ./xmllint and /b/xmllint in turn.
        std::string candidate = (directory.empty() ? "." : directory) + "/xmllint";
        if (access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return std::string();
}

}  // namespace

::testing::AssertionResult XmlWellFormed(const std::string &Path)
{
    // The search runs once, at the first call; a later change of PATH in the same process has no
    // effect.
    static const std::string xmllint = FindXmllint();
    if (xmllint.empty()) {
        // Only the variable's presence counts, so an empty value or "0" also turns a missing tool
        // into a failure.
        if (std::getenv("KEP_REQUIRE_XMLLINT") != nullptr) {
            return ::testing::AssertionFailure()
                   << "xmllint is missing (install the Debian package libxml2-utils); " << Path << " was not checked";
        }
        std::cerr << "note: xmllint is missing; " << Path << " was not checked\n";
        return ::testing::AssertionSuccess();
    }
    ProgramRun run = RunProgram(xmllint, {"--noout", Path});
    if (run.ExitCode != 0) {
        return ::testing::AssertionFailure() << "xmllint refuses " << Path << " (exit " << run.ExitCode
                                             << "):\n" << run.Err << run.Out;
    }
    return ::testing::AssertionSuccess();
}
