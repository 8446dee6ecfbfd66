// libFuzzer target: the update library's FLB3 walks.
#include "vud_flb3_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    VudExerciseFlb3Input(Data, Size);
    return 0;
}
