// The 100-gigabit family's time-to-link test.
#pragma once

#include "broxapi.h"

// Slot 109: the library's time to link (into Milliseconds) with every link
// event but the link change masked on the function's PF; 1 when the mask
// cannot be set, else 0.
KEP_STATUS _BroxSivoTestTimeToLink(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings, uint32_t Timeout,
                                   uint32_t *Milliseconds);
