// The port tool's option table, shared by the command-line routines.
#pragma once

#include "qelcmdline_i.h"

// The ten options and the end record, in table order.
constexpr uint32_t KORD_OPTION_COUNT = 10u;
extern QEL_COMMAND_OPTION gKordOptionTable[KORD_OPTION_COUNT + 1];

// An option index that names no option.
constexpr uint32_t KORD_NO_INDEX = 0xFFFFFFFFu;

// Prints the line of a failed parse: the parser's status, the index of the
// option concerned (KORD_NO_INDEX when none) and the offending token (or
// null).
void _KordPrintParserError(KEP_STATUS Status, uint32_t OptionIndex, const char *Token);
