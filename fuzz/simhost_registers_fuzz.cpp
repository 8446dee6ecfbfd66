// libFuzzer target: an adapter's register file (registers.txt) of the simulated host.
#include "simhost_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    SimExerciseRegistersInput(Data, Size);
    return 0;
}
