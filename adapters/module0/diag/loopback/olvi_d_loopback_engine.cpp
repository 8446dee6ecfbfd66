// The 1-gigabit loopback engine: the link set to the asked loopback, then
// lock-step rounds that a missing packet may restart a bounded number of
// times, and the fixed-mode loopback tests over it.
#include "broxdiag_engine.h"
#include "broxeng_lockstep.h"
#include "broxsupport.h"
#include "devicegen_i.h"
#include "kepadapter.h"
#include "kepdebugcategories.h"
#include "kepeeprom.h"
#include "kepfunctiontable.h"
#include "keplink.h"
#include "keplinkstate.h"
#include "kepmactypes.h"
#include "kepoffload.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepregister.h"
#include "keptxrx.h"
#include "olvi_d.h"
#include "olvi_d_loopback.h"
#include "olvi_i.h"
#include "olvi_led_stats.h"
#include "olvi_phy.h"
#include "olvi_txrx.h"

namespace {

constexpr uint32_t kPacketsPerPass = 5000;
constexpr uint32_t kRetriesDefault = 3;
constexpr uint32_t kRetriesScaleFrom = 20000;
constexpr uint64_t kAllPackets32 = 0xFFFFFFFFull;
constexpr uint32_t kAllQueues = 0xFFFFFFFFu;
constexpr uint32_t kRctl = 0x100;
constexpr uint32_t kRctlCleared = (1u << 4) | (1u << 15);
constexpr uint32_t kRctlSet = 1u << 2;
constexpr uint32_t kPhyTypeSettleMs = 2000;
constexpr uint32_t kEndWaitMs = 5;
constexpr uint32_t kFirstRevision = 0;
constexpr uint32_t kLockstepPacketSize = 1024;
constexpr uint32_t kLockstepBytesPerTransmit = 2048;

uint32_t PhyType(KEP_ADAPTER_HANDLE Handle)
{
    const KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(_KepOlviAdapter(Handle));
    return interface != nullptr ? interface->Hw.phy.type : 0;
}

// The later MAC ids' first silicon loops on one queue with fixed packets.
void LimitFirstSilicon(KEP_ADAPTER_HANDLE Handle, BROX_TXRX_PARAMETERS *Parameters)
{
    const uint64_t macId = KepGetMacType(Handle);
    const auto *record = static_cast<const KEP_ADAPTER_STRUCTURE *>(Handle);
    if (macId <= KEP_MAC_TYPE_1G_69 || macId == KEP_MAC_TYPE_1G_72 || record->RevisionId != kFirstRevision) {
        return;
    }
    Parameters->TxQueueNumber = 0;
    Parameters->GenerateRandomPacketSize = 0;
    Parameters->GenerateRandomPacketData = 0;
    Parameters->ConfirmEveryTransmit = 0;
    Parameters->PacketSize = kLockstepPacketSize;
    Parameters->BytesPerTransmit = kLockstepBytesPerTransmit;
}

uint64_t &Counter(BROX_ADAPTER_NODE *Node, uint32_t Index) { return Node->Statistics.Counters[Index]; }

} // namespace

KEP_STATUS _BroxOlviLoopback(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, KEP_LINK_SETTINGS *LinkSettings,
                             uint16_t PacketSize, const uint8_t *PacketData, int32_t *StopFlag)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    const uint32_t toSend32 = static_cast<uint32_t>(Parameters->PacketsToSend);
    const uint32_t retries = toSend32 >= kRetriesScaleFrom ? toSend32 / kPacketsPerPass : kRetriesDefault;
    if (Parameters->GenerateRandomPacketData || Parameters->GenerateRandomPayloadData) {
        _BroxShuffleRandomPermutation(Node, 0);
    }
    Parameters->TxQueueNumber = kAllQueues;
    LimitFirstSilicon(handle, Parameters);

    (void)KepReadAdapterMacAddress(handle, Node->MacAddress);
    KEP_LINK_STATE state = {};
    (void)KepResetLink(handle, LinkSettings, &state);
    if (Parameters->ClearStatsCounts) {
        (void)BroxClearStatistics(Node);
    }
    const uint32_t asked = LinkSettings != nullptr ? LinkSettings->LoopbackMode : KEP_LOOPBACK_NONE;
    const uint32_t got = BroxLinkStateField(&state, KEP_LINK_STATE_OFFSET_LOOPBACK);
    if (got != asked) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Failing loopbackmode because loopback state could not be established\n");
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Asked for loopback mode %x got %x\n", asked, got);
        return BROX_STATUS_LOOPBACK_SETUP_ERROR;
    }

    uint64_t passes = Parameters->PacketsToSend / kPacketsPerPass;
    if (passes == 0 || Parameters->PacketsToSend == kAllPackets32) {
        passes = 1;
    }
    (void)KepSetTransmitUnit(handle, true);
    (void)KepSetReceiveUnit(handle, true);
    KEP_STATUS status = KEP_SUCCESS;
    bool plainEnding = true;
    const uint64_t macId = KepGetMacType(handle);
    for (uint32_t retry = 0; Counter(Node, BROX_STATISTIC_PACKETS_SENT) < Parameters->PacketsToSend;) {
        uint32_t rctl = 0;
        if (KepReadMacRegister32(handle, kRctl, &rctl) == KEP_SUCCESS) {
            (void)KepWriteMacRegister32(handle, kRctl, (rctl & ~kRctlCleared) | kRctlSet);
        }
        if (PhyType(handle) == OLVI_PHY_TYPE_TRALLOW) {
            KepDelayMilliseconds(kPhyTypeSettleMs);
        }
        if (macId == KEP_MAC_TYPE_1G_53 || macId == KEP_MAC_TYPE_1G_54) {
            Parameters->StopOnDescWbError = 0;
        }
        status = _BroxGenericTestTransmitAndReceiveLockStep(Node, Parameters, Node->MacAddress, PacketSize,
                                                            PacketData, StopFlag);
        if (status != BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED) {
            break;
        }
        plainEnding = false;
        if (*StopFlag == BROX_STOP_NOW) {
            break;
        }
        if (!Parameters->ContinueOnMissingPacket && Parameters->DiagTestMaxMissingPackets < retry) {
            break;
        }
        if (Parameters->StopOnHwStatError) {
            const uint64_t errors = _KepOlviGetReceiveErrorCount(handle);
            KepDebugPrint(BROX_DEBUG_ENGINE, "Errors: %d\n", static_cast<int>(errors));
            if (errors > Parameters->HwStatErrorThreshold) {
                KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE,
                              "_BroxOlviLoopback returning error due to HW errors (CRC or Alignment errors)\n");
                break;
            }
        }
        KepDebugPrint(BROX_DEBUG_ENGINE, "_BroxOlviLoopback resetting and continuing. Packets Sent: %lu\n",
                      static_cast<unsigned long>(Counter(Node, BROX_STATISTIC_PACKETS_SENT)));
        (void)_BroxStartAdapterForTest(Node, Parameters, LinkSettings, true);
        Counter(Node, BROX_STATISTIC_PACKETS_SENT) = Counter(Node, BROX_STATISTIC_PACKETS_RECEIVED);
        if (retry == retries) {
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE,
                          "_BroxOlviLoopback - too many times a packet was expected and not received.\n");
            break;
        }
        if (retry + 1 == passes) {
            break;
        }
        retry++;
        plainEnding = true;
    }
    KepDelayMilliseconds(kEndWaitMs);
    (void)KepSetTransmitUnit(handle, false);
    (void)KepSetReceiveUnit(handle, false);
    if (Node->HwStatistics != nullptr) {
        (void)KepGetAdapterStatistics(handle, Node->HwStatistics, BROX_OLVI_HW_STATISTICS_BYTES);
    }
    if (plainEnding && status == KEP_SUCCESS && Counter(Node, BROX_STATISTIC_PACKETS_SENT) == 0) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "_BroxOlviLoopback: Zero packets sent\n");
        status = BROX_STATUS_NO_PACKETS_TRANSFERRED;
    }
    return status;
}

KEP_STATUS _BroxOlviTestLoopback(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                 KEP_LINK_SETTINGS *LinkSettings, uint16_t PacketSize, const uint8_t *PacketData,
                                 int32_t *StopFlag, uint32_t LoopbackMode)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    (void)_KepOlviClearAdapterStatistics(handle);
    (void)KepStartAdapter(handle);
    KEP_LINK_SETTINGS current = {};
    KEP_LINK_SETTINGS *settings = LinkSettings;
    if (settings == nullptr) {
        (void)KepGetLinkSettings(handle, &current);
        settings = &current;
    }
    settings->LoopbackMode = LoopbackMode;
    const KEP_STATUS status = _BroxOlviLoopback(Node, Parameters, settings, PacketSize, PacketData, StopFlag);
    settings->LoopbackMode = KEP_LOOPBACK_NONE;
    (void)KepResetLink(handle, settings, nullptr);
    (void)KepStopAdapter(handle);
    return status;
}

KEP_STATUS _BroxOlviTestMacLoopback(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                    KEP_LINK_SETTINGS *LinkSettings, uint16_t PacketSize, const uint8_t *PacketData,
                                    int32_t *StopFlag)
{
    return _BroxOlviTestLoopback(Node, Parameters, LinkSettings, PacketSize, PacketData, StopFlag, KEP_LOOPBACK_MAC);
}

KEP_STATUS _BroxOlviTestPhyLoopback(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                    KEP_LINK_SETTINGS *LinkSettings, uint16_t PacketSize, const uint8_t *PacketData,
                                    int32_t *StopFlag)
{
    return _BroxOlviTestLoopback(Node, Parameters, LinkSettings, PacketSize, PacketData, StopFlag, KEP_LOOPBACK_PHY);
}

KEP_STATUS _BroxOlviTestTcvrLoopback(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                     KEP_LINK_SETTINGS *LinkSettings, uint16_t PacketSize, const uint8_t *PacketData,
                                     int32_t *StopFlag)
{
    return _BroxOlviTestLoopback(Node, Parameters, LinkSettings, PacketSize, PacketData, StopFlag,
                                 KEP_LOOPBACK_TRANSCEIVER);
}
