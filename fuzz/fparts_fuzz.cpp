// libFuzzer target: the reader of the external flash parts table (fparts.txt), read from memory.
#include "text_file_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    KepExerciseFlashPartsInput(Data, Size);
    return 0;
}
