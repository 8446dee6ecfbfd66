// The firmware package readers driven with one input: recognition, the
// header facts, the component and record queries, the header read into a
// handle and written back, and the package data read and written back. The
// header is read once as the input has it and once with its checksum made
// to match, so the structure readers are reached past the checksum. The fuzz
// target and the corpus test share it; a broken rule of the readers (an
// unexpected status, a written header that differs from the one read)
// stops the process.
#pragma once

#include <cstddef>
#include <cstdint>

void PldmExercisePackageInput(const uint8_t *Data, size_t Size);
