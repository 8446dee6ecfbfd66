// The simulated host's readers driven with one input each: host.ini (the INI
// reader, the description checks over it, and the line-keeping editor that
// `simhost fault` uses) and an adapter's registers.txt. The fuzz targets and
// the corpus test share them; a broken rule (an edit of a readable
// description that no longer reads, or loses the key it set; a register
// file that does not read back as written) stops the process.
#pragma once

#include <cstddef>
#include <cstdint>

void SimExerciseHostDescriptionInput(const uint8_t *Data, size_t Size);
void SimExerciseRegistersInput(const uint8_t *Data, size_t Size);
