// libFuzzer target: the option-ROM readers and the routines that change an
// option ROM.
#include "image_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    WyxExerciseOromInput(Data, Size);
    return 0;
}
