// The update library's image-file readers driven with one input, written to
// a file because they read by path: the type probe, every requested image
// kind through the reader the probe chooses (EEPROM text, binary, FLB) with
// the size pass and then the read into a buffer of that size, the images of
// a few devices out of a file the probe takes for an FLB container, and the
// user-settings file. The fuzz target and the
// corpus test share it; a broken rule (a read past the size the size pass
// gave, a status outside the readers' set) stops the process.
#pragma once

#include <cstddef>
#include <cstdint>

// Path: where the input was written.
void VudExerciseImageFileInput(const char *Path, const uint8_t *Data, size_t Size);
