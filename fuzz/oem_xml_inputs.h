// The OEM XML readers driven with one input each, read from memory through
// the stream entries the file readers use after opening their files: OEM
// flow 1's input file and its component version file. The fuzz target and
// the corpus test share them; a broken rule of a reader (a status outside
// its own set, an entry handed over from a refused file, a version text
// that does not end in its buffer) stops the process.
#pragma once

#include <cstddef>
#include <cstdint>

void VudExerciseOemInputXml(const uint8_t *Data, size_t Size);
void VudExerciseComponentXml(const uint8_t *Data, size_t Size);
