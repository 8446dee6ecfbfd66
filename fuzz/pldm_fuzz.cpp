// libFuzzer target: the firmware package readers and writers.
#include "pldm_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    PldmExercisePackageInput(Data, Size);
    return 0;
}
