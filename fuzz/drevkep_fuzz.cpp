// libFuzzer target: the boot configuration library over the contents of an
// in-memory device.
#include "drevkep_inputs.h"
#include "wyx_fake_adapter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    static WyxFakeAdapter fake;
    DrevExerciseDeviceInput(&fake, Data, Size);
    return 0;
}
