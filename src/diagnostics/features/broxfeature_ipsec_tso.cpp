// The IPsec offload test with transmit segmentation: under a table of
// authentication-only (AH) test associations every large packet goes out
// once in loopback, the adapter cutting it into segments and sealing each
// one; every segment must come back recognised as IPsec and equal the
// segment cut in software, the check value aside. The check value is the
// receiver's to judge: a wrong one is reported without the IPsec bit. It is
// left out of the compare on both sides, as software cannot compute it.
#include <cstring>
#include <vector>

#include "broxdiag_engine.h"
#include "broxdiag_txrx.h"
#include "broxfeatures.h"
#include "broxpacket.h"
#include "devicegen_i.h"
#include "devicegen_ops_i.h"
#include "kepeeprom.h"
#include "kepoffload.h"
#include "kepos_debug.h"
#include "keptxrx.h"

namespace {
constexpr uint32_t kAdvancedDescriptors = 1;
constexpr uint32_t kPackets = 1500;
constexpr uint32_t kSegmentImageBytes = 18252;
constexpr uint32_t kSegmentTableEntries = 32;
constexpr uint32_t kFullPercentage = 100;
constexpr uint32_t kOffloads = BROX_OFFLOAD_IPSEC | BROX_OFFLOAD_SEGMENTATION;

KEP_STATUS Failure(const char *Line, uint32_t Descriptor)
{
    KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "%s", Line);
    KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Receive Flags %d\n", Descriptor);
    return BROX_STATUS_PACKET_VALIDATION_FAILED;
}

// Zeroes the 16 bytes in front of the layer-4 offset (the AH check value).
void ZeroIcv(uint8_t *Frame, uint32_t Length, uint32_t Offset)
{
    if (Offset >= BROX_IPSEC_ICV_BYTES && Offset <= Length) {
        std::memset(Frame + Offset - BROX_IPSEC_ICV_BYTES, 0, BROX_IPSEC_ICV_BYTES);
    }
}

// The buffers of the test beyond the two of every sending test.
struct SegmentBuffers {
    std::vector<uint8_t> Image = std::vector<uint8_t>(kSegmentImageBytes, 0);
    uint32_t Lengths[kSegmentTableEntries] = {};
    std::vector<uint8_t> Expected = std::vector<uint8_t>(BROX_FEATURE_BUFFER_BYTES, 0);
};

// The expected image of segment Index (the whole sent packet when nothing
// was cut) into Segments->Expected with its check value zeroed; its length.
uint32_t ExpectedSegment(const BROX_FEATURE_BUFFERS &Buffers, SegmentBuffers *Segments, uint32_t Length,
                         uint32_t Count, uint32_t Index, uint32_t Offset)
{
    const uint8_t *source = Buffers.Transmit;
    uint32_t length = Length;
    if (Count != 0) {
        uint32_t start = 0;
        for (uint32_t s = 0; s < Index; s++) {
            start += Segments->Lengths[s];
        }
        source = Segments->Image.data() + start;
        length = Segments->Lengths[Index];
    }
    std::memcpy(Segments->Expected.data(), source, length);
    ZeroIcv(Segments->Expected.data(), length, Offset);
    return length;
}

// Receives and judges the segments of one sent packet.
KEP_STATUS CatchSegments(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, BROX_FEATURE_BUFFERS *Buffers,
                         SegmentBuffers *Segments, uint32_t Length, uint32_t Count, int32_t *StopFlag)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    uint32_t remaining = Count;
    for (;;) {
        std::memset(Buffers->Receive, 0, BROX_FEATURE_BUFFER_BYTES);
        uint32_t received = BROX_FEATURE_BUFFER_BYTES;
        uint32_t descriptor = 0;
        const KEP_STATUS status = _BroxPollForAndReceivePacket(Node, Parameters, KepGetCurrentRxQueue(handle),
                                                               Buffers->Receive, &received, StopFlag, &descriptor);
        if (status == BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED) {
            return BROX_STATUS_PACKET_VALIDATION_FAILED;
        }
        if (status != KEP_SUCCESS) {
            return status;
        }
        if ((descriptor & BROX_RX_IPSEC_PROCESSED) == 0) {
            return Failure("IpSec offload  along with TSo failure.\n", descriptor);
        }
        KEP_IPSEC_SA_ENTRY sa = {};
        (void)KepGetCurrentIpsecSa(handle, reinterpret_cast<uint8_t *>(&sa));
        uint32_t kind = 0;
        uint64_t chain = 0;
        const uint32_t offset = _BroxFindPayloadOffset(Buffers->Receive, received, &kind, &chain);
        if (sa.Words[BROX_SA_MODE_WORD] != BROX_IPSEC_MODE_AH) {
            if (!_BroxComparePacketData(Node, Buffers->Transmit, Length, Buffers->Receive, received, kFullPercentage)) {
                const uint32_t bad = _BroxCorruptPacketStoreOf(Node)->BadOffset;
                if (received < BROX_IPSEC_ICV_BYTES || bad < received - BROX_IPSEC_ICV_BYTES) {
                    return Failure("IpSec offload along with TSo failure.\n", descriptor);
                }
            }
        } else {
            ZeroIcv(Buffers->Receive, received, offset);
            const uint32_t index = Count - remaining;
            const uint32_t expected = ExpectedSegment(*Buffers, Segments, Length, Count, index, offset);
            const bool same = _BroxComparePacketSegment(Node, Segments->Expected.data(), expected, Buffers->Receive,
                                                        received);
            if (!same && Count == 0) {
                return Failure("IpSec offload along with Tso failure.\n", descriptor);
            }
            if (!same) {
                continue;  // dropped: the next packet is compared with the same segment
            }
        }
        if (remaining <= 1) {
            return KEP_SUCCESS;
        }
        remaining--;
    }
}

KEP_STATUS RunPackets(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, BROX_FEATURE_BUFFERS *Buffers,
                      SegmentBuffers *Segments, int32_t *StopFlag)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    for (uint32_t k = 0; k < kPackets; k++) {
        (void)_BroXsetIpSec(Node, Parameters, k);
        const uint32_t length = BroxBuildTestPacket(Node, Parameters, Node->MacAddress, 0, nullptr, Buffers->Transmit);
        uint32_t count = 0;
        (void)_BroxBuildPacketSegments(Node, Buffers->Transmit, length, Segments->Image.data(), Segments->Lengths,
                                       &count);
        if (count > kSegmentTableEntries) {
            return KEP_INVALID_PARAMETER;  // more segments than the table holds
        }
        uint32_t options = 1;
        const KEP_STATUS sent =
            _BroxSendOnePacket(Node, Parameters, KepGetCurrentTxQueue(handle), Buffers->Transmit, length, &options);
        if (sent != KEP_SUCCESS) {
            return sent;
        }
        const KEP_STATUS caught = CatchSegments(Node, Parameters, Buffers, Segments, length, count, StopFlag);
        if (caught != KEP_SUCCESS) {
            return caught;
        }
    }
    return KEP_SUCCESS;
}
} // namespace

KEP_STATUS _BroxGenericTestIpSecTsoOffload(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                           KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag)
{
    if (Node == nullptr || Parameters == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    const uint32_t count = KepGetMaxIpsecSaCount(handle);
    const uint32_t saved = KepGetOffloadMode(handle);
    std::vector<KEP_IPSEC_SA_ENTRY> entries(count);
    SegmentBuffers segments;
    BROX_FEATURE_BUFFERS buffers;
    if (!buffers.Allocated()) {
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    (void)KepSetOffloadMode(handle, 0);
    (void)_BroxStartAdapterForTest(Node, Parameters, LinkSettings, true);
    (void)_BroxSetPreferredLoopbackMode(Node, LinkSettings);
    (void)_BroxPollForValidLinkState(Node, StopFlag, 0, Parameters->IgnoreLinkStatus != 0);
    (void)KepReadAdapterMacAddress(handle, Node->MacAddress);
    (void)KepSetTxDescriptorType(handle, kAdvancedDescriptors);
    (void)KepSetRxDescriptorType(handle, kAdvancedDescriptors);
    KepDebugPrint(BROX_DEBUG_ENGINE, "Starting IpSec  and TSO Support in HW test\n");
    (void)_BroxInstallIpsecTestTable(Node, entries.data(), count, true);
    (void)KepSetOffloadMode(handle, kOffloads);
    Parameters->EnableOffloads = kOffloads;
    const KEP_STATUS result = RunPackets(Node, Parameters, &buffers, &segments, StopFlag);
    (void)KepSetOffloadMode(handle, saved);
    Parameters->EnableOffloads = saved;
    (void)KepStopAdapter(handle);
    return result;
}
