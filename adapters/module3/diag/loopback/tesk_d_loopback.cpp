// The 10-gigabit loopback engine: the shared engine's lock-step runs of the
// whole packet count, once the link state shows the loop the link
// settings ask for, started again (a bounded number of times) when a packet
// went missing after others came back; and the test that puts the port
// into a loopback mode around it and out again.
#include "tesk_d_loopback.h"

#include <algorithm>
#include <iterator>

#include "broxdiag_engine.h"
#include "broxdiag_family_loopback.h"
#include "devicegen_i.h"
#include "kepadapter.h"
#include "kepfunctiontable.h"
#include "keplink.h"
#include "keplinkstate.h"
#include "kepmactypes.h"
#include "kepoffload.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepregister.h"
#include "kepstatus.h"
#include "tesk_d_facts.h"

namespace {

// The PMA control register (1.0) and its low-power bit, cleared on the
// copper PHYs before the loop is set up.
constexpr uint32_t kMmdPma = 1;
constexpr uint32_t kPmaControl = 0;
constexpr uint16_t kPmaLowPower = 0x0800u;
// The external PHYs' settling time after their loop is up.
constexpr uint32_t kExternalPhySettleMs = 5000;

const uint8_t *Destination(BROX_ADAPTER_NODE *Node, const KEP_LINK_SETTINGS *) { return Node->MacAddress; }

void Restarting(uint64_t PacketsSent)
{
    KepDebugPrint(BROX_DEBUG_ENGINE, "_BroxTeskLoopback resetting and continuing. Packets Sent: %llu\n",
                  static_cast<unsigned long long>(PacketsSent));
}

// What was sent counts from what came back.
void Recount(BROX_ADAPTER_NODE *Node, const BROX_TXRX_PARAMETERS *)
{
    Node->Statistics.Counters[BROX_STATISTIC_PACKETS_SENT] = Node->Statistics.Counters[BROX_STATISTIC_PACKETS_RECEIVED];
}

// The copper PHYs leave their low-power state; the parameters stay as given.
void WakeCopperPhy(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *, const KEP_LINK_SETTINGS *)
{
    const uint32_t phy = _BroxTeskGetFacts(Node).PhyType;
    if (phy != TESK_DIAG_PHY_COPPER_TDR && phy != TESK_DIAG_PHY_COPPER_AQ) {
        return;
    }
    uint16_t control = 0;
    if (KepReadPhyRegister16Ex(Node->AdapterHandle, kMmdPma, kPmaControl, &control) == KEP_SUCCESS) {
        (void)KepWritePhyRegister16Ex(Node->AdapterHandle, kMmdPma, kPmaControl,
                                      static_cast<uint16_t>(control & ~kPmaLowPower));
    }
}

// After the start: the statistics cleared when asked, and the loop the
// link state shows must be the one asked for; the J47EM_a's PHY loops
// wait for the link, the external PHYs' longer.
KEP_STATUS CheckLoop(BROX_ADAPTER_NODE *Node, const BROX_TXRX_PARAMETERS *Parameters,
                     const KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag)
{
    if (Parameters->ClearStatsCounts != 0) {
        std::fill(std::begin(Node->Statistics.Counters), std::end(Node->Statistics.Counters), 0);
    }
    KEP_LINK_STATE state = {};
    (void)KepGetLinkState(Node->AdapterHandle, &state);
    const uint32_t requested = LinkSettings != nullptr ? LinkSettings->LoopbackMode : KEP_LOOPBACK_NONE;
    if (BroxLinkStateField(&state, KEP_LINK_STATE_OFFSET_LOOPBACK) != requested) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE,
                      "Failing loopbackmode because loopback state could not be established\n");
        return BROX_STATUS_LOOPBACK_SETUP_ERROR;
    }
    const bool phyLoop = requested == KEP_LOOPBACK_PHY || requested == KEP_LOOPBACK_TRANSCEIVER;
    if (KepGetMacType(Node->AdapterHandle) == KEP_MAC_TYPE_10G_J47EM_A && phyLoop) {
        (void)_BroxPollForValidLink(Node, StopFlag, 0);
        const uint32_t phy = _BroxTeskGetFacts(Node).PhyType;
        if (phy == TESK_DIAG_PHY_EXTERNAL || phy == TESK_DIAG_PHY_EXTERNAL_B) {
            KepDelayMilliseconds(kExternalPhySettleMs);
        }
    }
    return KEP_SUCCESS;
}

constexpr BROX_FAMILY_LOOPBACK kTeskLoopback = {nullptr, Destination, Restarting, Recount};

constexpr BROX_FAMILY_LOOPBACK_STEPS kTeskSteps = {
    WakeCopperPhy,
    CheckLoop,
    "_BroxTeskLoopback: Zero packets sent\n",
    "_BroxTeskLoopback returning error due to HW errors (CRC or Alignment errors)\n",
    "_BroxTeskLoopback - too many times a packet was expected and not received.\n",
    true,
};

KEP_STATUS Failed(const char *Line)
{
    KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "%s", Line);
    return BROX_STATUS_HW_CONFIGURATION_FAILURE;
}

}  // namespace

KEP_STATUS _BroxTeskLoopback(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                             KEP_LINK_SETTINGS *LinkSettings, uint16_t PacketSize, const uint8_t *PacketData,
                             int32_t *StopFlag)
{
    return _BroxFamilyLoopbackWithSteps(kTeskLoopback, kTeskSteps, Node, Parameters, LinkSettings, PacketSize,
                                        PacketData, StopFlag);
}

KEP_STATUS _BroxTeskTestLoopback(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                 KEP_LINK_SETTINGS *LinkSettings, uint16_t PacketSize, const uint8_t *PacketData,
                                 int32_t *StopFlag, uint32_t Mode)
{
    KepDebugPrint(BROX_DEBUG_ENGINE, "Entering %s\n", "_BroxTeskTestLoopback");
    if (Node == nullptr || Parameters == nullptr || StopFlag == nullptr) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "ERROR: Invalid parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    if (KepClearAdapterStatistics(handle) != KEP_SUCCESS) {
        return Failed("ERROR: Failed to clear adapter statistics\n");
    }
    if (KepStartAdapter(handle) != KEP_SUCCESS) {
        return Failed("ERROR: Failed to start adapter\n");
    }
    KEP_LINK_SETTINGS current = {};
    if (LinkSettings == nullptr) {
        if (KepGetLinkSettings(handle, &current) != KEP_SUCCESS) {
            return Failed("ERROR: Failed to get link settings\n");
        }
        LinkSettings = &current;
    }
    return _BroxFamilyLoopbackInMode(_BroxTeskLoopback, Node, Parameters, LinkSettings, PacketSize, PacketData,
                                     StopFlag, Mode, "ERROR: Failed to reset link after loopback test\n",
                                     "ERROR: Failed to stop adapter after loopback test\n");
}

KEP_STATUS _BroxTeskTestMacLoopback(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                    KEP_LINK_SETTINGS *LinkSettings, uint16_t PacketSize, const uint8_t *PacketData,
                                    int32_t *StopFlag)
{
    return _BroxTeskTestLoopback(Node, Parameters, LinkSettings, PacketSize, PacketData, StopFlag, KEP_LOOPBACK_MAC);
}

KEP_STATUS _BroxTeskTestPhyLoopback(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                    KEP_LINK_SETTINGS *LinkSettings, uint16_t PacketSize, const uint8_t *PacketData,
                                    int32_t *StopFlag)
{
    return _BroxTeskTestLoopback(Node, Parameters, LinkSettings, PacketSize, PacketData, StopFlag, KEP_LOOPBACK_PHY);
}

KEP_STATUS _BroxTeskTestTcvrLoopback(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                     KEP_LINK_SETTINGS *LinkSettings, uint16_t PacketSize, const uint8_t *PacketData,
                                     int32_t *StopFlag)
{
    return _BroxTeskTestLoopback(Node, Parameters, LinkSettings, PacketSize, PacketData, StopFlag,
                                 KEP_LOOPBACK_TRANSCEIVER);
}
