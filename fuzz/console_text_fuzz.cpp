// libFuzzer target: the text console's key decoder, hexadecimal word text
// and word wrapper.
#include "console_text_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    QelExerciseConsoleTextInput(Data, Size);
    return 0;
}
