// The boards the IEEE dispatch singles out: those that may carry a retimer
// or an external PHY (their set-up), and by device ID the Thornquay
// platform's controller and the retimer boards (their stop).
#pragma once

#include "ieee.h"

// The retimer's patterns when one answers, else the 10GBASE-T PHY's modes,
// the 1-gigabit PHY's modes or the sideband SerDes patterns by the PHY.
KEP_STATUS _IeeeRetimerBoardSetupTest(BROX_ADAPTER_NODE *Node, uint32_t TestNumber, IEEE_TEST_RECORD *Record);
// True when the node's device ID has a stop of its own, run with its
// status in *Status.
bool _IeeeStopByDeviceId(BROX_ADAPTER_NODE *Node, KEP_STATUS *Status);
