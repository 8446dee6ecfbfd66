// libFuzzer target: the update library's image-file readers, each input
// written to the target's one scratch file.
#include "fuzz_input_file.h"
#include "image_file_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    static fuzzinput::ScratchFile file("image");
    if (Size <= 0x100000 && file.Write(Data, Size)) {
        VudExerciseImageFileInput(file.Path(), Data, Size);
    }
    return 0;
}
