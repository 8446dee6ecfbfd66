// The 1-gigabit family's hooks into the diagnostics library.
#pragma once

#include "broxapi.h"

// Fills the hook slots of an opened 1-gigabit adapter node; returns 0.
[[nodiscard]] KEP_STATUS _BroxOlviFillFunctionTable(BROX_ADAPTER_NODE *Node);
