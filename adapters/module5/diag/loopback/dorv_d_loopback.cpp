// The 40-gigabit loopback engine: one lock-step run of 5,000 packets in the
// loop the link settings ask for, started again (a bounded number of
// times) when a packet went missing after others came back, and the test
// that puts the port into a loopback mode around it and out again.
#include "dorv_d_loopback.h"

#include "broxdiag_engine.h"
#include "broxdiag_family_loopback.h"
#include "broxeng_lockstep.h"
#include "broxfamilyhooks.h"
#include "devicegen_i.h"
#include "kepeeprom.h"
#include "kepfunctiontable.h"
#include "keplink.h"
#include "keplinkstate.h"
#include "kepos_debug.h"
#include "kepstatus.h"
#include "keptxrx.h"

namespace {

const uint8_t *Destination(BROX_ADAPTER_NODE *Node, const KEP_LINK_SETTINGS *) { return Node->MacAddress; }

void Restarting(uint64_t PacketsSent)
{
    KepDebugPrint(BROX_DEBUG_ENGINE, "  Resetting and continuing. Packets Sent: %lu\n",
                  static_cast<unsigned long>(PacketsSent));
}

// Takes back the packet that went missing from what was sent.
void Recount(BROX_ADAPTER_NODE *Node, const BROX_TXRX_PARAMETERS *Parameters)
{
    uint64_t &sent = Node->Statistics.Counters[BROX_STATISTIC_PACKETS_SENT];
    if (Parameters->BytesPerTransmit != 0) {
        sent = Node->Statistics.Counters[BROX_STATISTIC_PACKETS_RECEIVED];
    } else if (sent != 0) {
        sent--;
    }
}

constexpr BROX_FAMILY_LOOPBACK kDorvLoopback = {"_BroxDorvLoopback", Destination, Restarting, Recount};

KEP_STATUS FixedMode(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, KEP_LINK_SETTINGS *LinkSettings,
                     uint16_t PacketSize, const uint8_t *PacketData, int32_t *StopFlag, uint32_t Mode)
{
    return _BroxDorvTestLoopback(Node, Parameters, LinkSettings, PacketSize, PacketData, StopFlag, Mode);
}

}  // namespace

uint64_t _BroxDorvLoopbackRetryLimit(uint64_t PacketsToSend) { return _BroxFamilyLoopbackRetryLimit(PacketsToSend); }

KEP_STATUS _BroxDorvLoopback(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                             KEP_LINK_SETTINGS *LinkSettings, uint16_t PacketSize, const uint8_t *PacketData,
                             int32_t *StopFlag)
{
    return _BroxFamilyLoopback(kDorvLoopback, Node, Parameters, LinkSettings, PacketSize, PacketData, StopFlag);
}

KEP_STATUS _BroxDorvTestLoopback(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                 KEP_LINK_SETTINGS *LinkSettings, uint16_t PacketSize, const uint8_t *PacketData,
                                 int32_t *StopFlag, uint32_t Mode)
{
    KepDebugPrint(BROX_DEBUG_ENGINE, "Entering %s\n", "_BroxDorvTestLoopback");
    if (Node == nullptr || Parameters == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    (void)KepClearAdapterStatistics(handle);
    (void)KepStartAdapter(handle);
    KEP_LINK_SETTINGS current = {};
    if (LinkSettings == nullptr) {
        (void)KepGetLinkSettings(handle, &current);
        LinkSettings = &current;
    }
    return _BroxFamilyLoopbackInMode(_BroxDorvLoopback, Node, Parameters, LinkSettings, PacketSize, PacketData,
                                     StopFlag, Mode, nullptr, nullptr);
}

KEP_STATUS _BroxDorvTestSwitchLoopback(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                       KEP_LINK_SETTINGS *LinkSettings, uint16_t PacketSize,
                                       const uint8_t *PacketData, int32_t *StopFlag)
{
    return FixedMode(Node, Parameters, LinkSettings, PacketSize, PacketData, StopFlag, BROX_LOOPBACK_SWITCH);
}

KEP_STATUS _BroxDorvTestMacLoopback(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                    KEP_LINK_SETTINGS *LinkSettings, uint16_t PacketSize, const uint8_t *PacketData,
                                    int32_t *StopFlag)
{
    return FixedMode(Node, Parameters, LinkSettings, PacketSize, PacketData, StopFlag, KEP_LOOPBACK_MAC);
}

KEP_STATUS _BroxDorvTestPhyLoopback(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                    KEP_LINK_SETTINGS *LinkSettings, uint16_t PacketSize, const uint8_t *PacketData,
                                    int32_t *StopFlag)
{
    return FixedMode(Node, Parameters, LinkSettings, PacketSize, PacketData, StopFlag, KEP_LOOPBACK_PHY);
}

KEP_STATUS _BroxDorvTestPcsPhyLoopback(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                       KEP_LINK_SETTINGS *LinkSettings, uint16_t PacketSize,
                                       const uint8_t *PacketData, int32_t *StopFlag)
{
    return FixedMode(Node, Parameters, LinkSettings, PacketSize, PacketData, StopFlag, BROX_LOOPBACK_PCS);
}

// The transceiver loop of this family is its PHY loop.
KEP_STATUS _BroxDorvTestTcvrLoopback(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                     KEP_LINK_SETTINGS *LinkSettings, uint16_t PacketSize, const uint8_t *PacketData,
                                     int32_t *StopFlag)
{
    return _BroxDorvTestPhyLoopback(Node, Parameters, LinkSettings, PacketSize, PacketData, StopFlag);
}
