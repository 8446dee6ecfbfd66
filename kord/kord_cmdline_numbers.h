// The width check of the number options' values (-nic, -cage).
#pragma once

#include <cstdint>

#include "qelcmdline_i.h"

// Whether a decimal or hexadecimal number text stays within 32 bits.
bool _KordNumberFits32(const char *Text);
// Whether the value given to the option Name of Table on this command line
// stays within 32 bits (true when the option is not given).
bool _KordNumberOptionFits(int32_t ArgumentCount, char **Arguments, const char *Name,
                           const QEL_COMMAND_OPTION *Table);
