// The boot configuration library driven over device contents from one input,
// on the in-memory adapter of the tests: the first byte picks the family
// kind and the PCI function, the rest is the EEPROM (little-endian words,
// the EEPROM as long as the input). Every reader of the library runs once,
// then its writers. The fuzz target and the corpus test share it; a broken
// rule (a text handed out without its end) stops the process.
#pragma once

#include <cstddef>
#include <cstdint>

struct WyxFakeAdapter;

// Fake: installed by the caller; its EEPROM and logs are replaced.
void DrevExerciseDeviceInput(WyxFakeAdapter *Fake, const uint8_t *Data, size_t Size);
