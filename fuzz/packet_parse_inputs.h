// The diagnostics library's packet recognisers driven with one input held
// in a block of exactly its size: the layer-2, PTP, layer-3 and
// classification walks of received frames and the layer-4 finders of
// built ones. Every offset they answer must lie inside the input; a broken
// rule stops the process. The fuzz target and the corpus test share it.
#pragma once

#include <cstddef>
#include <cstdint>

void BroxExercisePacketParseInput(const uint8_t *Data, size_t Size);
