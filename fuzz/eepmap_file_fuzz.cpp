// Fuzz target of the EEPROM map file reader.
#include "fuzz_input_file.h"
#include "vud_eepmap_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    fuzzinput::InputFile input(Data, Size);
    if (!input.Ok()) {
        return 0;
    }
    VUD_LIST list;
    VudListInitialize(&list);
    (void)_VudReadNvmMapFile(input.Path(), &list);
    _VudFreeNvmMapList(&list);
    return 0;
}
