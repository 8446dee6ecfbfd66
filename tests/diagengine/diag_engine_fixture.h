// The engines' fixture over the simulated adapters: nodes with their
// packet-header list, and periodic callbacks that send frames and raise the
// stop flag, the tests' way into engines that run until stopped.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "broxdiag_txrx.h"
#include "broxeng_txrx.h"
#include "broxpacket_list.h"
#include "diag_sim_fixture.h"
#include "kepos_time.h"
#include "keptxrx.h"

// The adapters for the engines: the base fixture's nodes already carry the
// packet-header list the engines build their packets from.
class DiagTxrxEngines : public DiagSimAdapters {};

// Raises the stop flag it is given at its Nth run.
struct StopAfter {
    int32_t *Stop;
    uint32_t Runs;
    static void Run(void *Argument)
    {
        auto *self = static_cast<StopAfter *>(Argument);
        if (self->Runs == 0 || --self->Runs == 0) {
            *self->Stop = BROX_STOP_NOW;
        }
    }
};

// The engines start the adapter, which takes the 1-gigabit port out of its
// loopback: at its first run this puts the loopback back, as the link
// settings of a test would, and sends Count copies of a packet; then it
// stops as StopAfter.
struct SendThenStop {
    BROX_ADAPTER_NODE *Node;
    BROX_TXRX_PARAMETERS *Parameters;
    uint8_t *Packet;
    uint32_t Length;
    uint32_t Count;
    StopAfter Stopper;
    bool First;
    static void Run(void *Argument)
    {
        auto *self = static_cast<SendThenStop *>(Argument);
        if (self->First) {
            self->First = false;
            EXPECT_EQ(KEP_SUCCESS, _BroxSetPreferredLoopbackMode(self->Node, nullptr));
            // The receive test enables only its receive unit.
            EXPECT_EQ(KEP_SUCCESS, KepSetTransmitUnit(self->Node->AdapterHandle, true));
        }
        for (; self->Count != 0; self->Count--) {
            EXPECT_EQ(KEP_SUCCESS,
                      _BroxSendOnePacket(self->Node, self->Parameters, 0, self->Packet, self->Length, nullptr));
        }
        StopAfter::Run(&self->Stopper);
    }
};


// Random-size packets of format type 2, verified whole, sent to the node.
inline BROX_TXRX_PARAMETERS VerifyingParameters(uint64_t Packets)
{
    BROX_TXRX_PARAMETERS p = DiagLoopbackParameters();
    p.PacketsToSend = Packets;
    p.PacketFormat = 0xFF020000ull;
    p.PacketSize = 256;
    p.TxPacketPacingDisabled = 1;
    return p;
}

inline uint64_t Counter(const BROX_ADAPTER_NODE *Node, uint32_t Index) { return Node->Statistics.Counters[Index]; }

inline uint32_t Waiting(BROX_ADAPTER_NODE *Node)
{
    uint32_t count = 0;
    EXPECT_EQ(KEP_SUCCESS, KepGetReceiveResourceCount(Node->AdapterHandle, &count));
    return count;
}

