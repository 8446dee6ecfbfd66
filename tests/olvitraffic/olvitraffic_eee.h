// What the 1-gigabit EEE tests share: a stand-in for an empty
// transmit-and-receive slot, and the port's EEE support.
#pragma once

#include <gtest/gtest.h>

#include "broxdiag_engine.h"
#include "broxeng_lockstep.h"
#include "kepstatus.h"
#include "olvi_link.h"

// The node's transmit-and-receive slot belongs to the family table's block
// of the library's generic engines; where it is still empty the tests put a
// stand-in there that keeps frames flowing in lock-step until the stop flag.
// Without a destination the frames go to the port itself.
inline KEP_STATUS EeeLockStepTransmitAndReceive(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                                KEP_LINK_SETTINGS *, const uint8_t *Destination,
                                                uint16_t PayloadSize, uint32_t, int32_t *StopFlag)
{
    const uint8_t *destination = Destination != nullptr ? Destination : Node->MacAddress;
    const KEP_STATUS status =
        _BroxGenericTestTransmitAndReceiveLockStep(Node, Parameters, destination, PayloadSize, nullptr, StopFlag);
    return BroxStopRequested(StopFlag) ? KEP_SUCCESS : status;
}

// The port's EEE support: transmit, receive and flow-control LPI enabled.
inline bool EeeSupported(BROX_ADAPTER_NODE *Node)
{
    bool all = true;
    for (uint32_t field : {1u, 2u, 3u}) {
        uint32_t value = 0;
        EXPECT_EQ(KEP_SUCCESS, _KepOlviGetEeeParameter(Node->AdapterHandle, field, &value));
        all = all && value != 0;
    }
    return all;
}
