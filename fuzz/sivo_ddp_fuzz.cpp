// libFuzzer target: the 100-gigabit DDP package readers.
#include "sivo_ddp_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    SivoDdpExercisePackageInput(Data, Size);
    return 0;
}
