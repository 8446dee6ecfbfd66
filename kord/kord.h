// The port tool's main routine.
#pragma once

#include <cstdint>

// Runs one invocation of the tool and returns its exit code.
int32_t KordMain(int32_t ArgumentCount, char **Arguments);
