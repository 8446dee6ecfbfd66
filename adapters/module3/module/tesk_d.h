// The 10-gigabit family's hooks into the diagnostics library.
#pragma once

#include "broxapi.h"

// Fills the hook slots of an opened 10-gigabit adapter node; returns 0.
[[nodiscard]] KEP_STATUS _BroxTeskFillFunctionTable(BROX_ADAPTER_NODE *Node);
