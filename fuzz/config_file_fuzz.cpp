// Fuzz target of the configuration file reader: each input is written to a
// temporary file and read as a configuration file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "vud_config_file.h"
#include "vud_file.h"
#include "vud_list.h"

namespace {

// One temporary file for the whole run, removed at exit.
const std::string &InputPath(void)
{
    static const std::string path = [] {
        char pattern[] = "/tmp/config_file_fuzzXXXXXX";
        int descriptor = mkstemp(pattern);
        if (descriptor >= 0) {
            close(descriptor);
        }
        std::string made = pattern;
        std::atexit([] { std::remove(InputPath().c_str()); });
        return made;
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    const std::string &path = InputPath();
    FILE *file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return 0;
    }
    if (Size != 0) {
        std::fwrite(Data, 1, Size, file);
    }
    std::fclose(file);
    VUD_LIST list;
    VudListInitialize(&list);
    VudReadConfigFile(path.c_str(), &list, VUD_CONFIG_KIND_TEXT);
    VudFreeConfigList(&list);
    return 0;
}
