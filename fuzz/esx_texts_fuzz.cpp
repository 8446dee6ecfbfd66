// libFuzzer target: the OS layer's readers of ESXi texts, on a simulated host
// without adapters that the target makes on its first input (in memory where
// it can) and removes at exit.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "esx_text_inputs.h"
#include "fuzz_input_file.h"
#include "sim_control.h"

namespace {

// The host's directory, removed at exit.
struct ScratchHost {
    std::string base;
    ~ScratchHost()
    {
        if (!base.empty()) {
            std::error_code error;
            std::filesystem::remove_all(base, error);
        }
    }
} gHost;

bool UseScratchHost()
{
    gHost.base = fuzzinput::ScratchDirectory();
    if (gHost.base.empty()) {
        return false;
    }
    std::string directory = gHost.base + "/host";
    std::string error;
    return SimHostCreate(directory, "[host]\n", &error) && SimHostUse(directory, &error);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    static const bool ready = UseScratchHost();
    if (!ready) {
        abort();
    }
    KepExerciseEsxTextsInput(Data, Size);
    return 0;
}
