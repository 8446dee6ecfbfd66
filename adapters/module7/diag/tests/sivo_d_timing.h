// The 100-gigabit family's tests with the link events masked: time to
// link and the responder.
#pragma once

#include "broxapi.h"

// Slot 109: the library's time to link (into Milliseconds) with every link
// event but the link change masked on the function's PF; 1 when the mask
// cannot be set, else 0.
KEP_STATUS _BroxSivoTestTimeToLink(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings, uint32_t Timeout,
                                   uint32_t *Milliseconds);
// The firmware's link events of the function's PF: every one masked but
// the link change (LinkChangeOnly), or none; false when the firmware
// refuses.
bool _BroxSivoSetLinkEventMask(BROX_ADAPTER_NODE *Node, bool LinkChangeOnly);
// Slot 35: the library's responder loop on the started adapter with the
// link events masked; the responder's status, 1 for a null node or when
// the mask cannot be set.
KEP_STATUS _BroxSivoTestResponder(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, uint32_t Value,
                                  int32_t *StopFlag);
