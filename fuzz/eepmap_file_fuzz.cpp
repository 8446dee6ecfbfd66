// Fuzz target of the EEPROM map file reader.
#include "fuzz_input_file.h"
#include "vud_eepmap_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    if (!fuzzinput::Write(Data, Size)) {
        return 0;
    }
    VUD_LIST list;
    VudListInitialize(&list);
    _VudReadNvmMapFile(fuzzinput::Path().c_str(), &list);
    _VudFreeNvmMapList(&list);
    return 0;
}
