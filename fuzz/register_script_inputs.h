// The register-script parser driven with one input as the file it reads:
// every statement it keeps is one it knows (a read, compare, write or
// delay of a known memory kind) in line order, a refused file names a line
// it read, and the list is freed whole. The fuzz target and the corpus
// test share it.
#pragma once

#include <cstddef>
#include <cstdint>

void BroxExerciseRegisterScriptInput(const uint8_t *Data, size_t Size);
