// The 10-gigabit family's timing tests: the time-sync support test with the
// family's default link settings and loopback, and the J63's time to link
// with its link events masked, and the J63's responder test.
#pragma once

#include "broxapi.h"

struct tesk_hw;

// Slot 68 from J47 on: without link settings, the family's defaults with
// the loopback the adapter's tests offer, then the library's time-sync
// support test; 0xC86B8017 when the defaults cannot be had.
KEP_STATUS _BroxTeskTestTimeSyncOffload(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                        KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag);
// Slot 109 on the J63: the library's time to link (into Milliseconds) with
// every link event but the link change masked; 1 for a bad argument,
// 0xC86B7024 when the mask cannot be set or cleared, else 0.
KEP_STATUS _BroxJ63TestTimeToLink(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings, uint32_t Timeout,
                                  uint32_t *Milliseconds);
// The J63 firmware's link events of the port: every one masked but the
// link change (LinkChangeOnly), or none; the firmware's status.
int32_t _BroxJ63SetLinkEventMask(tesk_hw *Hw, bool LinkChangeOnly);
// Slot 35 on the J63: the library's responder loop on the started adapter
// with the link events masked, the adapter stopped after it; the
// responder's status, 1 for a null node or when the mask cannot be set.
KEP_STATUS _BroxJ63TestResponder(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, uint32_t Value,
                                 int32_t *StopFlag);
