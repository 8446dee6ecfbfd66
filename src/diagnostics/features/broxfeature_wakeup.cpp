// The wake-up filter test: three frames in loopback with every wake-up
// filter programmed, each judged by the wake-up status it leaves. A magic
// packet to the broadcast address, the same magic packet sent to the port's
// own address, and a plain broadcast frame; the status may name only the
// filters the frame can match (no bit at all passes).
#include <cstring>

#include "broxdiag_engine.h"
#include "broxdiag_txrx.h"
#include "broxfeatures.h"
#include "broxpacket.h"
#include "devicegen_i.h"
#include "kepfunctiontable.h"
#include "kepos_debug.h"
#include "kepstatus.h"
#include "keptxrx.h"

namespace {
constexpr const char *kName = "BroxTestWakeUpFilters";
// Every filter: magic packet, directed, multicast, broadcast and the flexible filters.
constexpr uint32_t kAllFilters = 0x000F00FFu;
constexpr uint32_t kMagic = 0x02u;
constexpr uint32_t kExact = 0x04u;
constexpr uint32_t kMulticast = 0x08u;
constexpr uint32_t kBroadcast = 0x10u;
// TCP over IPv4 over PTP over Ethernet II, built from the header list:
// the magic-packet payload, or random data.
constexpr uint64_t kMagicFormat = 0xFF37000Eu;
constexpr uint64_t kPlainFormat = 0xFF370001u;
constexpr uint32_t kHeaders[] = {BROX_PACKET_TCP, BROX_PACKET_IPV4, BROX_PACKET_PTP, BROX_PACKET_ETHERNET};

struct WakeUpStep {
    uint64_t Format;
    bool ToOwnAddress;  // the destination overwritten with the adapter's address
    uint32_t Allowed;   // the status bits the frame may raise
    const char *Filters;
};
constexpr WakeUpStep kSteps[] = {
    {kMagicFormat, false, kMagic | kMulticast | kBroadcast, "MAG / MC / BC"},
    {kMagicFormat, true, kMagic | kExact, "MAG / EX"},
    {kPlainFormat, false, kMulticast | kBroadcast, "BC / MC"},
};

uint32_t BuildStepPacket(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, const WakeUpStep &Step,
                         uint8_t *Buffer)
{
    Parameters->PacketFormat = Step.Format;
    (void)BroxClearPacketHeaders(Node);
    for (uint32_t type : kHeaders) {
        (void)BroxAddPacketHeader(Node, type);
    }
    const uint32_t length = BroxBuildPacketFromHeaders(Node, Parameters, nullptr, 0, Buffer);
    if (Step.ToOwnAddress) {
        std::memcpy(Buffer, Node->MacAddress, sizeof Node->MacAddress);
    }
    return length;
}

KEP_STATUS RunStep(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, BROX_FEATURE_BUFFERS *Buffers,
                   const WakeUpStep &Step, int32_t *StopFlag)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    const uint32_t length = BuildStepPacket(Node, Parameters, Step, Buffers->Transmit);
    KEP_STATUS status = KepSetWakeUpFilters(handle, kAllFilters);
    if (status == KEP_SUCCESS) {
        status = KepClearWakeUpStatus(handle);
    }
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint32_t options = 1;
    uint32_t received = 0;
    const KEP_STATUS sent = _BroxSendOnePacket(Node, Parameters, KepGetCurrentTxQueue(handle), Buffers->Transmit,
                                               length, &options);
    if (sent != KEP_SUCCESS) {
        KepDebugPrint(BROX_DEBUG_ENGINE, "%s: Error, packet did not transmit.\n", kName);
        return sent;
    }
    std::memset(Buffers->Receive, 0, BROX_FEATURE_BUFFER_BYTES);
    received = BROX_FEATURE_BUFFER_BYTES;
    status = _BroxPollForAndReceivePacket(Node, Parameters, KepGetCurrentRxQueue(handle), Buffers->Receive, &received,
                                          StopFlag, nullptr);
    if (status == BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED) {
        KepDebugPrint(BROX_DEBUG_ENGINE, "%s: Packet was not received.\n", kName);
    } else if (status == BROX_STATUS_PACKET_VALIDATION_FAILED) {
        KepDebugPrint(BROX_DEBUG_ENGINE, "%s: Packet validation error.\n", kName);
    }
    if (status != KEP_SUCCESS) {
        return status;
    }
    KepDebugPrint(BROX_DEBUG_ENGINE, "%s: Test successfully received packet.\n", kName);
    uint32_t wakeUp = 0;
    status = KepGetWakeUpStatus(handle, &wakeUp);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if ((wakeUp & ~Step.Allowed) != 0) {
        KepDebugPrint(BROX_DEBUG_ENGINE, "%s: Error, filter check fail for %s.\n", kName, Step.Filters);
        return BROX_STATUS_WAKE_UP_PACKET_NOT_DETECTED;
    }
    KepDebugPrint(BROX_DEBUG_ENGINE, "%s: Filter check for %s passed!\n", kName, Step.Filters);
    return KEP_SUCCESS;
}
} // namespace

KEP_STATUS BroxTestWakeUpFilters(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                 KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag)
{
    if (Node == nullptr || Parameters == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KepDebugPrint(BROX_DEBUG_ENGINE, "Running Wake Up Filters Test\n");
    (void)_BroxStartAdapterForTest(Node, Parameters, LinkSettings, true);
    (void)_BroxSetPreferredLoopbackMode(Node, LinkSettings);
    (void)_BroxPollForValidLinkState(Node, StopFlag, 0, Parameters->IgnoreLinkStatus != 0);
    KEP_STATUS result = KEP_SUCCESS;
    {
        BROX_FEATURE_BUFFERS buffers;
        if (!buffers.Allocated()) {
            result = KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
        }
        for (const WakeUpStep &step : kSteps) {
            if (result != KEP_SUCCESS) {
                break;
            }
            result = RunStep(Node, Parameters, &buffers, step, StopFlag);
        }
    }
    _BroxFeatureLinkRestore(Node);
    (void)KepStopAdapter(Node->AdapterHandle);
    return result;
}
