// The time-sync support test: 256 PTP frames sent in loopback, each
// received and both of its time stamps captured.
#include "broxdiag_engine.h"
#include "broxdiag_txrx.h"
#include "broxfeatures.h"
#include "broxpacket.h"
#include "broxpacket_types.h"
#include "devicegen_i.h"
#include "kepfunctiontable.h"
#include "kepoffload.h"
#include "kepos_debug.h"
#include "keptxrx.h"

namespace {
constexpr uint32_t kRounds = 256;
constexpr uint64_t kTimesyncPacketFormat = 0xFF370001ull;
constexpr uint32_t kDescriptorFormatOne = 1;
constexpr uint32_t kDescriptorFormatZero = 0;

KEP_STATUS RunRounds(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, BROX_FEATURE_BUFFERS *Buffers,
                     uint32_t Length, int32_t *StopFlag)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    KEP_STATUS status = KEP_SUCCESS;
    for (uint32_t round = 0; round < kRounds; round++) {
        uint32_t options = BROX_TX_OPTIONS_DEFAULT;
        const KEP_STATUS sent = _BroxSendOnePacket(Node, Parameters, 0, Buffers->Transmit, Length, &options);
        if (sent != KEP_SUCCESS) {
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Timesync Error, packet did not transmit.\n");
            return sent;
        }
        uint32_t received = BROX_FEATURE_BUFFER_BYTES;
        status = _BroxPollForAndReceivePacket(Node, Parameters, KepGetCurrentRxQueue(handle), Buffers->Receive,
                                              &received, StopFlag, nullptr);
        if (status == BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED) {
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Packet was not received TimeSync test.\n");
            return status;
        }
        if (status == BROX_STATUS_PACKET_VALIDATION_FAILED) {
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Packet validation error TimeSync test.\n");
            return status;
        }
        if (status != KEP_SUCCESS) {
            continue;
        }
        KepDebugPrint(BROX_DEBUG_ENGINE, "TimeSync Test successfully received packet.\n");
        if (KepCheckTimesyncTimestamps(handle) != KEP_SUCCESS) {
            return BROX_STATUS_TIMESYNC_TEST_FAILED;
        }
    }
    return status;
}
} // namespace

KEP_STATUS _BroxGenericTestTimeSync(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                    KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag)
{
    if (Node == nullptr || Parameters == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    (void)_BroxStartAdapterForTest(Node, Parameters, LinkSettings, true);
    (void)KepSetTxDescriptorType(handle, kDescriptorFormatOne);
    (void)KepSetRxDescriptorType(handle, kDescriptorFormatOne);
    _BroxFeatureLinkSetup(Node, Parameters, LinkSettings, StopFlag);
    KEP_STATUS status = KEP_STATUS_NOT_ENOUGH_SPACE;
    {
        BROX_FEATURE_BUFFERS buffers;
        if (buffers.Transmit != nullptr && buffers.Receive != nullptr) {
            Parameters->AcceptBroadcastPackets = 1;
            Parameters->PacketFormat = kTimesyncPacketFormat;
            (void)BroxClearPacketHeaders(Node);
            (void)BroxAddPacketHeader(Node, BROX_PACKET_TCP);
            (void)BroxAddPacketHeader(Node, BROX_PACKET_IPV4);
            (void)BroxAddPacketHeader(Node, BROX_PACKET_PTP);
            (void)BroxAddPacketHeader(Node, BROX_PACKET_ETHERNET);
            const uint32_t length = BroxBuildPacketFromHeaders(Node, Parameters, nullptr, 0, buffers.Transmit);
            KepDebugPrint(BROX_DEBUG_ENGINE, "Running TimeSync support test\n");
            status = RunRounds(Node, Parameters, &buffers, length, StopFlag);
        }
    }
    (void)KepSetOffloadMode(handle, 0);
    (void)KepSetTxDescriptorType(handle, kDescriptorFormatZero);
    (void)KepSetRxDescriptorType(handle, kDescriptorFormatZero);
    (void)KepStopAdapter(handle);
    return status;
}
