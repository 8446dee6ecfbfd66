// libFuzzer target: the netlist identity and Marvell PHY version readers of
// image files.
#include "vud_image_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    VudExerciseNetlistImageInput(Data, Size);
    VudExerciseMarvellImageInput(Data, Size);
    return 0;
}
