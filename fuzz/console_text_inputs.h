// The text console's readers of outside bytes driven with one input: the
// key decoder over every read-sized chunk, the hexadecimal word text check
// and parser in place, the word wrapper over the input as a text, and the
// hex and bit popups' checks of a typed value. The
// fuzz target and the corpus test share it; a broken property stops the
// process.
#pragma once

#include <cstddef>
#include <cstdint>

void QelExerciseConsoleTextInput(const uint8_t *Data, size_t Size);
