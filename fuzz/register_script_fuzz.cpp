// libFuzzer target: the diagnostics library's register-script parser.
#include "register_script_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    BroxExerciseRegisterScriptInput(Data, Size);
    return 0;
}
