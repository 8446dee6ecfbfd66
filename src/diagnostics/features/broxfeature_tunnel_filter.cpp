// The two tunnel filtering tests: with the cloud filters set, three kinds
// of tunnelled packets (inner TCP, UDP and SCTP) must arrive on queue 1
// and a plain TCP packet on the default queue 0, 500 packets in a fixed
// rotation. The VXLAN test opens its UDP tunnel port around the run.
#include <cstring>

#include "broxdiag_engine.h"
#include "broxdiag_txrx.h"
#include "broxfeatures.h"
#include "broxpacket.h"
#include "broxsupport.h"
#include "devicegen_i.h"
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
constexpr uint32_t kPackets = 4;  // A, B, C (tunnelled) and D (plain)
constexpr uint32_t kPlainPacket = 3;
constexpr uint32_t kTunnelQueue = 1;
constexpr uint32_t kDefaultQueue = 0;
constexpr uint32_t kPacketsToReceive = 500;
constexpr uint64_t kVariantMask = 0xFFFFu;

// What the two tests differ in.
struct FilterTest {
    uint64_t Formats[kPackets];
    bool Vxlan;
    const char *Start;
    const char *Miss;
    const char *Exit;
};

constexpr FilterTest kNvgre = {{0xFF0D0000u, 0xFF0E0000u, 0xFF0F0000u, 0xFF060000u},
                               false,
                               "Starting NVGRE filtering test\n",
                               "No packet received in NVGRE filtering test.\n",
                               "Exiting NVGRE filtering test with status %d.\n"};
constexpr FilterTest kVxlan = {{0xFF100000u, 0xFF110000u, 0xFF120000u, 0xFF060000u},
                               true,
                               "Starting VXLAN filtering test\n",
                               "No packet received in VXLAN filtering test.\n",
                               "Exiting VXLAN filtering test with status %d.\n"};

// The packet buffers of a run, freed with the record.
struct FilterBuffers {
    uint8_t *Packets[kPackets] = {};
    uint8_t *Receive = nullptr;
    FilterBuffers()
    {
        for (uint8_t *&packet : Packets) {
            packet = static_cast<uint8_t *>(KEP_ALLOCATE(BROX_FEATURE_BUFFER_BYTES));
        }
        Receive = static_cast<uint8_t *>(KEP_ALLOCATE(BROX_FEATURE_BUFFER_BYTES));
    }
    ~FilterBuffers()
    {
        for (uint8_t *packet : Packets) {
            if (packet != nullptr) {
                KEP_FREE(packet);
            }
        }
        if (Receive != nullptr) {
            KEP_FREE(Receive);
        }
    }
    FilterBuffers(const FilterBuffers &) = delete;
    FilterBuffers &operator=(const FilterBuffers &) = delete;
    bool Allocated() const
    {
        for (const uint8_t *packet : Packets) {
            if (packet == nullptr) {
                return false;
            }
        }
        return Receive != nullptr;
    }
};

KEP_STATUS ConfigureFilters(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters)
{
    const KEP_STATUS status = BroxConfigureCloudFilters(Node, 1, Parameters);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Failed to configure filters.\n");
    }
    return status;
}

KEP_STATUS PollQueue(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, uint8_t *Receive, uint32_t Queue,
                     int32_t *StopFlag)
{
    std::memset(Receive, 0, BROX_FEATURE_BUFFER_BYTES);
    uint32_t length = BROX_FEATURE_BUFFER_BYTES;
    uint32_t descriptor = 0;
    return _BroxPollForAndReceivePacket(Node, Parameters, Queue, Receive, &length, StopFlag, &descriptor);
}

// The packet that follows the n-th received one, and its queue.
uint32_t NextPacket(uint32_t Received, uint32_t *Queue)
{
    *Queue = kTunnelQueue;
    if (Received % 7 == 0) {
        return 0;
    }
    if (Received % 5 == 0) {
        return 1;
    }
    if (Received % 3 == 0) {
        return 2;
    }
    *Queue = kDefaultQueue;
    return kPlainPacket;
}

KEP_STATUS ReceiveLoop(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, const FilterTest &Test,
                       FilterBuffers *Buffers, uint32_t Length, int32_t *StopFlag)
{
    const uint32_t transmitQueue = KepGetCurrentTxQueue(Node->AdapterHandle);
    uint32_t queue = kTunnelQueue;
    uint32_t packet = 0;
    for (uint32_t received = 0;;) {
        Parameters->RxQueueNumber = queue;
        _BroxSelectTestQueue(Node, Parameters, false);
        uint32_t options = BROX_TX_OPTIONS_DEFAULT;
        if (_BroxSendOnePacket(Node, Parameters, transmitQueue, Buffers->Packets[packet], Length, &options) !=
            KEP_SUCCESS) {
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Failed to send packet.\n");
            return BROX_STATUS_PACKET_NOT_SENT;
        }
        const KEP_STATUS status = PollQueue(Node, Parameters, Buffers->Receive, queue, StopFlag);
        if (status == BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED) {
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "%s", Test.Miss);
            const KEP_STATUS fallback = PollQueue(Node, Parameters, Buffers->Receive, kDefaultQueue, StopFlag);
            if (fallback != KEP_SUCCESS) {
                return fallback;
            }
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Received in default queue instead.\n");
            return status;
        }
        if (status != KEP_SUCCESS) {
            return status;
        }
        KepDebugPrint(BROX_DEBUG_ENGINE, "Packet received in queue %d\n", queue);
        if (++received == kPacketsToReceive) {
            return KEP_SUCCESS;
        }
        packet = NextPacket(received, &queue);
    }
}

// Steps from the adapter's start to the end of the receive loop; the
// tunnel is added and, with the filters' second set-up, removed here.
KEP_STATUS Run(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, KEP_LINK_SETTINGS *LinkSettings,
               int32_t *StopFlag, const FilterTest &Test, FilterBuffers *Buffers, uint32_t Length)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    (void)KepSetTxDescriptorType(handle, kAdvancedDescriptors);
    (void)KepSetRxDescriptorType(handle, kAdvancedDescriptors);
    Parameters->TxQueueNumber = 0;
    Parameters->RxQueueNumber = 0;
    (void)KepSetCurrentTxQueue(handle, 0);
    (void)KepSetCurrentRxQueue(handle, 0);
    KEP_STATUS result = _BroxStartAdapterForTest(Node, Parameters, LinkSettings, true);
    if (result != KEP_SUCCESS) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Failed to start adapter for test.\n");
        return result;
    }
    result = _BroxSetPreferredLoopbackMode(Node, LinkSettings);
    if (result != KEP_SUCCESS) {
        return result;
    }
    Node->TestProgress = kProgressLink;
    bool stopped = false;
    uint8_t tunnel = 0;
    if (!_BroxPollForValidLinkState(Node, StopFlag, 0, Parameters->IgnoreLinkStatus != 0)) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Failed to get link\n");
        result = KEP_STATUS_NO_LINK;
    } else {
        result = ConfigureFilters(Node, Parameters);
    }
    if (result == KEP_SUCCESS && Test.Vxlan) {
        result = _BroxAddVxlanTunnel(Node, &tunnel);
        // A tunnel that could not be set up ends the test without the clean-up.
        stopped = result != KEP_SUCCESS;
    }
    if (result == KEP_SUCCESS) {
        KepDebugPrint(BROX_DEBUG_ENGINE, "%s", Test.Start);
        Node->TestProgress = kProgressStarted;
        result = ReceiveLoop(Node, Parameters, Test, Buffers, Length, StopFlag);
    }
    if (stopped) {
        return result;
    }
    (void)BroxConfigureCloudFiltersAlt(Node, 1, Parameters);
    if (Test.Vxlan && _BroxRemoveVxlanTunnel(Node, tunnel) != KEP_SUCCESS) {
        return BROX_STATUS_HW_CONFIGURATION_FAILURE;
    }
    _BroxReleaseReceiveQueue(Node, kDefaultQueue);
    _BroxReleaseReceiveQueue(Node, kTunnelQueue);
    (void)KepSetOffloadMode(handle, 0);
    (void)KepStopAdapter(handle);
    return result;
}

KEP_STATUS RunFilterTest(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, KEP_LINK_SETTINGS *LinkSettings,
                         int32_t *StopFlag, const FilterTest &Test)
{
    if (Node == nullptr || Parameters == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    FilterBuffers buffers;
    if (!buffers.Allocated()) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Failed to allocate memory for received packets filters.\n");
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    KEP_STATUS result = ConfigureFilters(Node, Parameters);
    if (result == KEP_SUCCESS) {
        const uint64_t variant = Parameters->PacketFormat & kVariantMask;
        uint32_t length = 0;
        for (uint32_t p = 0; p < kPackets; p++) {
            Parameters->PacketFormat = Test.Formats[p] | variant;
            length = BroxBuildTransmitPacket(Node, Parameters, nullptr, 0, nullptr, buffers.Packets[p]);
        }
        result = Run(Node, Parameters, LinkSettings, StopFlag, Test, &buffers, length);
    }
    KepDebugPrint(BROX_DEBUG_ENGINE, Test.Exit, static_cast<int>(result));
    Node->TestProgress = kProgressDone;
    return result;
}
} // namespace

KEP_STATUS _BroxGenericTestNvgreFiltering(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                          KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag)
{
    return RunFilterTest(Node, Parameters, LinkSettings, StopFlag, kNvgre);
}

KEP_STATUS _BroxGenericTestVxlanFiltering(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                          KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag)
{
    return RunFilterTest(Node, Parameters, LinkSettings, StopFlag, kVxlan);
}
