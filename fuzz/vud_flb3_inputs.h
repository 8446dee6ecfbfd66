// The update library's FLB3 walks driven with one input: component search,
// supported-device tests, per-device selection of every component index,
// the CIVD and the component versions. The fuzz target and the corpus test
// share it; a broken rule (a component handed out past the buffer, an
// unexpected status) stops the process.
#pragma once

#include <cstddef>
#include <cstdint>

void VudExerciseFlb3Input(const uint8_t *Data, size_t Size);
