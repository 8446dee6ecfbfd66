// libFuzzer target: OEM flow 1's input file reader and its component
// version file reader, read from memory.
#include "oem_xml_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    VudExerciseOemInputXml(Data, Size);
    VudExerciseComponentXml(Data, Size);
    return 0;
}
