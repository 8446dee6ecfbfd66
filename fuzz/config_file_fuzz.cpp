// libFuzzer target: the configuration file reader, read from memory.
#include "text_file_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    VudExerciseConfigInput(Data, Size);
    return 0;
}
