// libFuzzer target: the FLB container reader.
#include "image_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    WyxExerciseFlbInput(Data, Size);
    return 0;
}
