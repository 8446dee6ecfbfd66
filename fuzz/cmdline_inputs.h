// The command line of flashwright driven with one input: the input's lines
// (or NUL-separated parts) are the arguments after the program name, parsed
// by the shared command-line parser against flashwright's option table, with
// the tool's rules and queries over the result. portwright has no option
// table yet, so only flashwright's is driven. The fuzz target and the
// corpus test share it; a broken rule (a result outside the parser's set, a
// message without its end) stops the process.
#pragma once

#include <cstddef>
#include <cstdint>

void RomsmithExerciseCommandLineInput(const uint8_t *Data, size_t Size);
