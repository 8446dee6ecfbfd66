// The port tool's command line: its option table, the checks that follow
// the console layer's parse, the accessors of option values and the usage.
#pragma once

#include <cstdint>

#include "kord_status.h"

// Option arguments are handled in buffers of this size.
constexpr uint32_t KORD_ARGUMENT_SIZE = 256u;

// Parses and checks the whole command line: 0, 11, or the status of a
// failed value read.
KORD_STATUS KordParseCommandLine(int32_t ArgumentCount, char **Arguments);
bool KordIsCommandOptionPresent(const char *Name);
KORD_STATUS KordGetNumberCmdLineArgument(const char *Name, uint32_t *Value);
// Reads a string option's value into Word (KORD_ARGUMENT_SIZE bytes); for
// "tx_balancing", "siov" and "max_pwr" arguments the first word goes to Word
// and the second to SecondWord (KORD_ARGUMENT_SIZE bytes, or null). Buffers
// stay untouched when the option holds no value.
KORD_STATUS KordGetStringCmdLineArgumentAndOption(const char *Name, char *Word, char *SecondWord);
KORD_STATUS KordGetStringCmdLineArgument(const char *Name, char *Word);
// Whether the first word of the -set argument is Feature.
KORD_STATUS KordIsSetFeature(const char *Feature, bool *IsFeature);
// The -location syntax: "Seg:Bus", 1 to 3 decimal digits before the colon
// and at most 3 after it.
bool KordIsLocationValid(const char *Text);
// Prints the general usage or that of the topic of -h, -? or -help.
KORD_STATUS KordPrintUsage(void);
