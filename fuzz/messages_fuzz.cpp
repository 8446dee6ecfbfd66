// libFuzzer target: the custom messages file reader, read from memory.
#include "text_file_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    VudExerciseMessagesInput(Data, Size);
    return 0;
}
