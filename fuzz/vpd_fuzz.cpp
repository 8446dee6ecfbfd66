// libFuzzer target: the PCI VPD parser, from a word buffer and from an EEPROM.
#include "image_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    WyxExerciseVpdInput(Data, Size);
    return 0;
}
