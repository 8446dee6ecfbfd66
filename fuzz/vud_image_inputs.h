// The update library's image readers driven with one input each: the
// netlist identity (with and without TLV header) and the Marvell PHY image
// version. The fuzz target and the corpus test share them; a broken rule of
// the readers (an unexpected status) stops the process.
#pragma once

#include <cstddef>
#include <cstdint>

void VudExerciseNetlistImageInput(const uint8_t *Data, size_t Size);
void VudExerciseMarvellImageInput(const uint8_t *Data, size_t Size);
