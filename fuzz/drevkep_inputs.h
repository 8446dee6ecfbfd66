// The boot configuration library driven over device contents from one input,
// on the in-memory adapter of the tests: the first byte picks the family
// kind (bits 2-0; bit 6 makes the 1-gigabit adapter MAC type 20) and the
// PCI function (bits 5-3), the rest is the EEPROM (little-endian words, the
// EEPROM as long as the input). Every reader of the library runs once, then
// its writers, then the image helpers' preboot and setup words. The fuzz
// target and the corpus test share it; a broken rule (a text handed out
// without its end, a block found outside the EEPROM) stops the process.
#pragma once

#include <cstddef>
#include <cstdint>

struct WyxFakeAdapter;

// Fake: installed by the caller; its EEPROM and logs are replaced.
void DrevExerciseDeviceInput(WyxFakeAdapter *Fake, const uint8_t *Data, size_t Size);
