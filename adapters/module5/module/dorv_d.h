// The 40-gigabit family's hooks into the diagnostics library.
#pragma once

#include "broxapi.h"

// Fills the hook slots of an opened 40-gigabit adapter node; returns 0.
[[nodiscard]] KEP_STATUS _BroxDorvFillFunctionTable(BROX_ADAPTER_NODE *Node);
