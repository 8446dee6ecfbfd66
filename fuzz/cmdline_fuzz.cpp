// libFuzzer target: flashwright's command line through the shared parser.
#include "cmdline_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    RomsmithExerciseCommandLineInput(Data, Size);
    return 0;
}
