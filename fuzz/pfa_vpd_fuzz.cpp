// libFuzzer target: the PFA TLV walks and the VPD template walk.
#include "pfa_vpd_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    VudExercisePfaVpdInput(Data, Size);
    return 0;
}
