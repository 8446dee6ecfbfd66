// Fuzz target of the NVM settings file reader.
#include "fuzz_input_file.h"
#include "vud_settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    fuzzinput::InputFile input(Data, Size);
    if (!input.Ok()) {
        return 0;
    }
    VUD_LIST *list = nullptr;
    (void)_VudReadNvmSettingsFile(input.Path(), &list);
    _VudFreeNvmSettingsList(list);
    return 0;
}
