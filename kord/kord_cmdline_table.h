// The port tool's option table, shared by the command-line routines.
#pragma once

#include "qelcmdline_i.h"

// The ten options and the end record, in table order.
constexpr uint32_t KORD_OPTION_COUNT = 10u;
extern QEL_COMMAND_OPTION gKordOptionTable[KORD_OPTION_COUNT + 1];
