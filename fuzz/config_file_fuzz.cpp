// Fuzz target of the configuration file reader: each input is written to a
// temporary file and read as a configuration file.
#include "fuzz_input_file.h"
#include "vud_config_file.h"
#include "vud_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    fuzzinput::InputFile input(Data, Size);
    if (!input.Ok()) {
        return 0;
    }
    VUD_LIST list;
    VudListInitialize(&list);
    (void)VudReadConfigFile(input.Path(), &list, VUD_CONFIG_KIND_TEXT);
    VudFreeConfigList(&list);
    return 0;
}
