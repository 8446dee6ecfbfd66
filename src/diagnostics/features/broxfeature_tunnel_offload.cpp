// The two tunnel checksum offload tests: tunnelled packets whose inner
// checksums are left for the adapter to fill. In the receive round they
// leave without them (the offload is turned off after building), and the
// receiver must report both checksums bad; in the transmit round the
// adapter inserts them, and the receiver must report neither bad. The
// VXLAN test opens its UDP tunnel port for each round.
#include <cstring>

#include "broxdiag_engine.h"
#include "broxdiag_txrx.h"
#include "broxfeatures.h"
#include "broxpacket.h"
#include "devicegen_i.h"
#include "kepeeprom.h"
#include "kepfunctiontable.h"
#include "kepoffload.h"
#include "kepos_debug.h"
#include "kepos_memory.h"
#include "kepstatus.h"
#include "keptxrx.h"

namespace {
constexpr uint32_t kAdvancedDescriptors = 1;
constexpr int32_t kProgressStarted = 1;
constexpr int32_t kProgressLink = 2;
constexpr int32_t kProgressDone = 0;
constexpr uint32_t kPackets = 3;  // inner TCP, UDP and SCTP
constexpr uint32_t kRounds = 2;
constexpr uint32_t kReceiveRound = 0;
constexpr uint32_t kPacketsPerRound = 100;
constexpr uint32_t kQueue = 0;
constexpr uint64_t kVariantMask = 0xFFFFu;
constexpr uint32_t kBothChecksumErrors = BROX_RX_L4_CHECKSUM_ERROR | BROX_RX_IP_CHECKSUM_ERROR;

// The offload word each packet is built (and in the transmit round sent) with.
constexpr uint32_t kOffloads[kPackets] = {
    BROX_OFFLOAD_IP_CHECKSUM | BROX_OFFLOAD_TCP_CHECKSUM,
    BROX_OFFLOAD_IP_CHECKSUM | BROX_OFFLOAD_UDP_CHECKSUM,
    BROX_OFFLOAD_IP_CHECKSUM | BROX_OFFLOAD_SCTP_CRC,
};

struct OffloadTest {
    uint64_t Formats[kPackets];
    bool Vxlan;
    const char *Miss;
    const char *Exit;
};

constexpr OffloadTest kNvgre = {{0xFF0D0000u, 0xFF0E0000u, 0xFF0F0000u},
                                false,
                                "No packet received in NVGRE offload test.\n",
                                "Exiting NVGRE offload test with status %d.\n"};
constexpr OffloadTest kVxlan = {{0xFF100000u, 0xFF110000u, 0xFF120000u},
                                true,
                                "No packet received in VXLAN offload test.\n",
                                "Exiting VXLAN offload test with status %d.\n"};

// Packet n of a round: every fifth the TCP one, else the SCTP one unless n
// is divisible by 3, which takes the UDP one.
uint32_t PacketOf(uint32_t n)
{
    if (n % 5 == 0) {
        return 0;
    }
    return n % 3 != 0 ? 2 : 1;
}

KEP_STATUS Judge(uint32_t Round, uint32_t Descriptor)
{
    const uint32_t errors = Descriptor & kBothChecksumErrors;
    if (Round == kReceiveRound && errors != kBothChecksumErrors) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Rx offload failed - no checksum corruption detected.\n");
        return BROX_STATUS_PACKET_VALIDATION_FAILED;
    }
    if (Round != kReceiveRound && errors != 0) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Tx offload failed - checksum corruption detected.\n");
        return BROX_STATUS_PACKET_VALIDATION_FAILED;
    }
    return KEP_SUCCESS;
}

KEP_STATUS SendPackets(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, const OffloadTest &Test,
                       BROX_FEATURE_BUFFERS *Buffers, uint32_t Round, uint64_t Variant, int32_t *StopFlag)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    for (uint32_t n = 0; n < kPacketsPerRound; n++) {
        const uint32_t p = PacketOf(n);
        (void)KepSetOffloadMode(handle, kOffloads[p]);
        Parameters->PacketFormat = Test.Formats[p] | Variant;
        const uint32_t length = _BroxBuildOffloadTestPacket(Node, Parameters, nullptr, 0, nullptr, Buffers->Transmit);
        if (Round == kReceiveRound) {
            (void)KepSetOffloadMode(handle, 0);
        }
        uint32_t options = BROX_TX_OPTIONS_DEFAULT;
        uint32_t received = 0;
        uint32_t descriptor = 0;
        const KEP_STATUS sent =
            _BroxSendOnePacket(Node, Parameters, KepGetCurrentTxQueue(handle), Buffers->Transmit, length, &options);
        if (sent != KEP_SUCCESS) {
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Failed to send packet.\n");
            return BROX_STATUS_PACKET_NOT_SENT;
        }
        std::memset(Buffers->Receive, 0, BROX_FEATURE_BUFFER_BYTES);
        received = BROX_FEATURE_BUFFER_BYTES;
        const KEP_STATUS status = _BroxPollForAndReceivePacket(Node, Parameters, KepGetCurrentRxQueue(handle),
                                                               Buffers->Receive, &received, StopFlag, &descriptor);
        if (status == BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED) {
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "%s", Test.Miss);
        }
        if (status != KEP_SUCCESS) {
            return status;
        }
        const KEP_STATUS verdict = Judge(Round, descriptor);
        if (verdict != KEP_SUCCESS) {
            return verdict;
        }
    }
    return KEP_SUCCESS;
}

KEP_STATUS RunRound(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, KEP_LINK_SETTINGS *LinkSettings,
                    int32_t *StopFlag, const OffloadTest &Test, BROX_FEATURE_BUFFERS *Buffers, uint32_t Round,
                    uint64_t Variant)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    (void)KepSetTxDescriptorType(handle, kAdvancedDescriptors);
    (void)KepSetRxDescriptorType(handle, kAdvancedDescriptors);
    Parameters->TxQueueNumber = kQueue;
    Parameters->RxQueueNumber = kQueue;
    (void)KepSetCurrentTxQueue(handle, kQueue);
    (void)KepSetCurrentRxQueue(handle, kQueue);
    (void)_BroxStartAdapterForTest(Node, Parameters, LinkSettings, true);
    KEP_STATUS result = _BroxSetPreferredLoopbackMode(Node, LinkSettings);
    if (result != KEP_SUCCESS) {
        return result;
    }
    Node->TestProgress = kProgressLink;
    uint8_t tunnel = 0;
    if (!_BroxPollForValidLinkState(Node, StopFlag, 0, Parameters->IgnoreLinkStatus != 0)) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Failed to get link\n");
        result = KEP_STATUS_NO_LINK;
    } else {
        (void)KepReadAdapterMacAddress(handle, Node->MacAddress);
        Node->TestProgress = kProgressStarted;
        result = Test.Vxlan ? _BroxAddVxlanTunnel(Node, &tunnel) : KEP_SUCCESS;
        if (result == KEP_SUCCESS) {
            result = SendPackets(Node, Parameters, Test, Buffers, Round, Variant, StopFlag);
            if (result == KEP_SUCCESS && Test.Vxlan) {
                result = _BroxRemoveVxlanTunnel(Node, tunnel);
            }
        }
    }
    Node->TestProgress = kProgressDone;
    _BroxReleaseReceiveQueue(Node, kQueue);
    (void)KepSetOffloadMode(handle, 0);
    return result;
}

KEP_STATUS RunOffloadTest(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, KEP_LINK_SETTINGS *LinkSettings,
                          int32_t *StopFlag, const OffloadTest &Test)
{
    if (Node == nullptr || Parameters == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS result = KEP_SUCCESS;
    {
        BROX_FEATURE_BUFFERS buffers;
        if (!buffers.Allocated()) {
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Failed to allocate memory for received packets filters.\n");
            return KEP_STATUS_NOT_ENOUGH_SPACE;
        }
        const uint64_t variant = Parameters->PacketFormat & kVariantMask;
        for (uint32_t round = 0; round < kRounds && result == KEP_SUCCESS; round++) {
            result = RunRound(Node, Parameters, LinkSettings, StopFlag, Test, &buffers, round, variant);
        }
        (void)KepStopAdapter(Node->AdapterHandle);
        KepDebugPrint(BROX_DEBUG_ENGINE, Test.Exit, static_cast<int>(result));
    }
    Node->TestProgress = kProgressDone;
    return result;
}
} // namespace

KEP_STATUS _BroxGenericTestNvgreOffload(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                        KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag)
{
    return RunOffloadTest(Node, Parameters, LinkSettings, StopFlag, kNvgre);
}

KEP_STATUS _BroxGenericTestVxlanOffload(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                        KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag)
{
    return RunOffloadTest(Node, Parameters, LinkSettings, StopFlag, kVxlan);
}
