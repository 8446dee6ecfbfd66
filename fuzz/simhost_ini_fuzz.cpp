// libFuzzer target: the simulated host's description (host.ini).
#include "simhost_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    SimExerciseHostDescriptionInput(Data, Size);
    return 0;
}
