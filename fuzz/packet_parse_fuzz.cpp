// libFuzzer target: the diagnostics library's packet recognisers.
#include "packet_parse_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    BroxExercisePacketParseInput(Data, Size);
    return 0;
}
