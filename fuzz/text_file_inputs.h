// The text-file readers driven with one input each, read from memory through
// the stream entry each file reader itself uses after opening its file: the
// configuration file, the EEPROM map file, the NVM settings file, the custom
// messages file and the external flash parts table ("fparts.txt"). The fuzz
// targets and the corpus test share them; a broken rule of a reader (a
// status outside its own set, an entry left behind by a refused file)
// stops the process.
#pragma once

#include <cstddef>
#include <cstdint>

void VudExerciseConfigInput(const uint8_t *Data, size_t Size);
void VudExerciseEepmapInput(const uint8_t *Data, size_t Size);
void VudExerciseSettingsInput(const uint8_t *Data, size_t Size);
void VudExerciseMessagesInput(const uint8_t *Data, size_t Size);
void KepExerciseFlashPartsInput(const uint8_t *Data, size_t Size);
