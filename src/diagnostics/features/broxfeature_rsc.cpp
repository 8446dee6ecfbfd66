// The receive coalescing test: three TCP flows, each a test packet cut into
// segments in software, are sent interleaved segment by segment; the
// adapter must put every flow back together into one receive buffer, whose
// descriptor counts the segments it coalesced and whose payload equals the
// packet the segments were cut from.
#include <cstring>

#include "broxdiag_engine.h"
#include "broxdiag_txrx.h"
#include "broxfeatures.h"
#include "broxpacket.h"
#include "devicegen_i.h"
#include "devicegen_ops_i.h"
#include "kepeeprom.h"
#include "kepfunctiontable.h"
#include "kepoffload.h"
#include "kepos_debug.h"
#include "kepos_memory.h"
#include "kepos_time.h"
#include "keptxrx.h"

namespace {
constexpr uint32_t kSources = 3;
constexpr uint32_t kPacketBytes = 1800;
constexpr uint32_t kSegmentImageBytes = 18252;
constexpr uint32_t kMaxSegments = 32;
constexpr uint32_t kLegacyDescriptors = 0;
constexpr uint32_t kAdvancedDescriptors = 1;
constexpr int32_t kProgressStarting = 1;
constexpr int32_t kProgressSending = 5;
constexpr int32_t kProgressReceiving = 6;
// The last byte of the IPv4 source address: one flow per source.
constexpr uint32_t kFlowByte = 29;
constexpr uint8_t kFlowBase = 2;
constexpr uint32_t kThrottleVector = 0;
constexpr uint32_t kThrottleValue = 5;
constexpr uint32_t kSettleMs = 1000;
constexpr uint32_t kReceiveBufferBytes = 16384;
constexpr uint32_t kReceiveLength = 12272;
constexpr uint32_t kDescriptorWords = 4;
// Bits 20-17 of the first descriptor word: the segments coalesced.
constexpr uint32_t kCoalescedShift = 17;
constexpr uint32_t kCoalescedMask = 0xFu;
// Where the payload comparison starts (behind the Ethernet, IPv4 and TCP headers).
constexpr uint32_t kCompareOffset = 55;

// One flow: the packet, its segments laid end to end and their lengths.
struct RscSource {
    uint8_t *Packet = nullptr;
    uint8_t *Segments = nullptr;
    uint32_t *Lengths = nullptr;
    uint32_t Length = 0;
    uint32_t Count = 0;
    uint32_t Offset = 0;
};

void FreeSource(RscSource *Source)
{
    if (Source->Packet != nullptr) {
        KEP_FREE(Source->Packet);
    }
    if (Source->Segments != nullptr) {
        KEP_FREE(Source->Segments);
    }
    if (Source->Lengths != nullptr) {
        KEP_FREE(Source->Lengths);
    }
    *Source = RscSource{};
}

// Allocates and builds source j; false with the result set when its
// buffers cannot be had or its segmentation fails.
bool SetUpSource(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, uint32_t Index, RscSource *Source,
                 KEP_STATUS *Result)
{
    Source->Packet = static_cast<uint8_t *>(KEP_ALLOCATE(kPacketBytes));
    Source->Segments = static_cast<uint8_t *>(KEP_ALLOCATE(kSegmentImageBytes));
    Source->Lengths = static_cast<uint32_t *>(KEP_ALLOCATE(kMaxSegments * sizeof(uint32_t)));
    if (Source->Packet == nullptr || Source->Segments == nullptr || Source->Lengths == nullptr) {
        FreeSource(Source);
        *Result = KEP_STATUS_NOT_ENOUGH_SPACE;
        return false;
    }
    std::memset(Source->Packet, 0, kPacketBytes);
    std::memset(Source->Segments, 0, kSegmentImageBytes);
    std::memset(Source->Lengths, 0, kMaxSegments * sizeof(uint32_t));
    Source->Length = _BroxBuildOffloadTestPacket(Node, Parameters, Node->MacAddress, 0, nullptr, Source->Packet);
    Source->Packet[kFlowByte] = static_cast<uint8_t>(Index + kFlowBase);
    *Result = _BroxBuildPacketSegments(Node, Source->Packet, Source->Length, Source->Segments, Source->Lengths,
                                       &Source->Count);
    return true;
}

// Sends the segments interleaved, one of each source per round.
KEP_STATUS SendSegments(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, RscSource *Sources)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    KepDebugPrint(BROX_DEBUG_ENGINE, "RSC Offload: Sending packet segments. %d Segments created\n",
                  static_cast<int>(Sources[0].Count + Sources[1].Count + Sources[2].Count));
    KEP_STATUS last = KEP_SUCCESS;
    for (uint32_t s = 0; s < Sources[0].Count && s < kMaxSegments; s++) {
        Node->TestProgress = kProgressSending;
        for (uint32_t j = 0; j < kSources; j++) {
            RscSource &source = Sources[j];
            if (s > 0) {
                source.Offset += source.Lengths[s - 1];
            }
            uint32_t options = 1;
            last = _BroxSendOnePacket(Node, Parameters, KepGetCurrentTxQueue(handle), source.Segments + source.Offset,
                                      source.Lengths[s], &options);
            if (last != KEP_SUCCESS) {
                KepDebugPrint(BROX_DEBUG_ENGINE, "RSC Offload: Transmit failed, exiting.\n");
                break;
            }
        }
    }
    if (last != KEP_SUCCESS) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "RSC Offload: Unable to transmit.\n");
    }
    return last;
}

bool MatchesASource(BROX_ADAPTER_NODE *Node, const uint8_t *Packet, uint32_t Length, const RscSource *Sources)
{
    for (uint32_t j = 0; j < kSources; j++) {
        if (_BroxComparePacketDataFromOffset(Node, Packet, Length, Sources[j].Packet, Sources[j].Length,
                                             kCompareOffset)) {
            return true;
        }
    }
    return false;
}

// Takes the received descriptors and judges each; the last one decides.
KEP_STATUS ReceiveCoalesced(BROX_ADAPTER_NODE *Node, const RscSource *Sources)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    (void)KepSetInterruptThrottling(handle, kThrottleVector, kThrottleValue);
    KepDelayMilliseconds(kSettleMs);
    uint8_t *buffer = static_cast<uint8_t *>(KEP_ALLOCATE(kReceiveBufferBytes));
    const uint32_t queue = KepGetCurrentRxQueue(handle);
    uint32_t count = 0;
    (void)KepGetReceiveResourceCountOnQueue(handle, queue, &count);
    if (count == 0 || buffer == nullptr) {
        KepDebugPrint(BROX_DEBUG_ENGINE,
                      "RSC Offload: No Packets Received or memory not allocated for receive buffer.\n");
        if (buffer != nullptr) {
            KEP_FREE(buffer);
        }
        return BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED;
    }
    KepDebugPrint(BROX_DEBUG_ENGINE, "RSC Offload: Transmit complete, receiving packets.\n");
    Node->TestProgress = kProgressReceiving;
    KEP_STATUS result = KEP_SUCCESS;
    for (uint32_t n = 0; n < count; n++) {
        // Every receive offers the full length (a coalesced packet is never
        // cut to the length of the one before it).
        uint32_t length = kReceiveLength;
        uint32_t descriptor[kDescriptorWords] = {};
        std::memset(buffer, 0, kReceiveBufferBytes);
        const KEP_STATUS status =
            KepReceiveDataAndDescriptorOnQueue(handle, queue, buffer, &length, descriptor, nullptr);
        KepDebugPrint(BROX_DEBUG_ENGINE, "Descriptor value: %08X'%08X\n", descriptor[1], descriptor[0]);
        if (status != KEP_SUCCESS) {
            result = status;
            continue;
        }
        if (((descriptor[0] >> kCoalescedShift) & kCoalescedMask) == 0) {
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "RSC Offload: Packet received was not an RSC packet.\n");
            result = BROX_STATUS_NO_RSC_PACKETS;
            continue;
        }
        if (!MatchesASource(Node, buffer, length, Sources)) {
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE,
                          "RSC Offload: Received RSC packet did not match source packet as expected.\n");
            result = BROX_STATUS_PACKET_VALIDATION_FAILED;
            break;
        }
        KepDebugPrint(BROX_DEBUG_ENGINE, "RSC Offload: Received RSC packet validated against source. PASS!\n");
        result = KEP_SUCCESS;
    }
    KEP_FREE(buffer);
    return result;
}
} // namespace

KEP_STATUS _BroxGenericTestRscOffload(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                      KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag)
{
    (void)StopFlag;
    if (Node == nullptr || Parameters == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    RscSource sources[kSources];
    KepDebugPrint(BROX_DEBUG_ENGINE, "Starting RSC Offload Test.\n");
    Node->TestProgress = kProgressStarting;
    (void)KepReadAdapterMacAddress(handle, Node->MacAddress);
    (void)KepSetTxDescriptorType(handle, kLegacyDescriptors);
    (void)KepSetRxDescriptorType(handle, kAdvancedDescriptors);
    KEP_STATUS result = _BroxStartAdapterForTest(Node, Parameters, LinkSettings, true);
    if (result == KEP_SUCCESS) {
        bool built = true;
        for (uint32_t j = 0; j < kSources && built; j++) {
            built = SetUpSource(Node, Parameters, j, &sources[j], &result);
        }
        // A source that could not be allocated ends the test with 0xC86A0002;
        // a failed segmentation of the last source with its status.
        if (built && result == KEP_SUCCESS) {
            result = SendSegments(Node, Parameters, sources);
            if (result == KEP_SUCCESS) {
                result = ReceiveCoalesced(Node, sources);
            }
        }
        for (RscSource &source : sources) {
            FreeSource(&source);
        }
    }
    (void)KepSetOffloadMode(handle, 0);
    (void)KepSetInterruptThrottling(handle, kThrottleVector, 0);
    (void)KepStopAdapter(handle);
    KepDebugPrint(BROX_DEBUG_ENGINE, "Exiting RSC Offload test with status %d.\n", static_cast<int>(result));
    return result;
}
