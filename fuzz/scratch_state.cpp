// Every fuzz target starts on a state of its own: before the first input,
// KEP_SIMHOST from the caller is dropped and HOME and XDG_STATE_HOME name
// empty folders of a private scratch directory (removed at exit), so that a
// reader that reaches the simulated host finds a default host made there and
// never the user's files or default host, however the target is started.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz_input_file.h"

namespace {

struct ScratchState {
    std::string base;
    ~ScratchState()
    {
        if (!base.empty()) {
            std::error_code error;
            std::filesystem::remove_all(base, error);
        }
    }
} gState;

bool MakeFolder(const std::string &Path, const char *Variable)
{
    std::error_code error;
    return std::filesystem::create_directory(Path, error) && setenv(Variable, Path.c_str(), 1) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    unsetenv("KEP_SIMHOST");
    gState.base = fuzzinput::ScratchDirectory();
    if (gState.base.empty() || !MakeFolder(gState.base + "/home", "HOME") ||
        !MakeFolder(gState.base + "/state", "XDG_STATE_HOME")) {
        std::fprintf(stderr, "fuzz: cannot make a scratch HOME and XDG_STATE_HOME\n");
        std::abort();
    }
    return 0;
}
