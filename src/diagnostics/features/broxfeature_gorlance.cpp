// The Gorlance flow filter test: the library fills one flow filter per
// table entry, each with its own target queue; round 1 sends a packet built
// from every filter and expects it on that filter's queue, round 2 adds
// behind each a packet built from a packet description, which must arrive
// on the queue for table packets. The receive ring moves to each expected
// queue in turn.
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
// Numbers a table of flow filters, programs it into the adapter and checks packet by packet that
// each flow lands on the receive queue its entry names. The outer test allocates the table and the
// buffers and hands them down in one run record. The configuration in that record is shared by all
// steps: it is rewritten before each send with the packet's source, which also decides the
// expected queue. The record's last queue ties the sends to the cleanup, which frees and disables
// that queue after each round. The first status other than success ends the run.
constexpr uint32_t kAdvancedDescriptors = 1;
// Matches the receive queue that RunRound selects last, queue 1, before any packet has moved the
// ring.
constexpr uint32_t kFirstPreviousQueue = 1;
constexpr uint32_t kVlanIdWrap = 4095;
constexpr uint32_t kDestinationBase = 257;
constexpr uint16_t kIpv4FlexibleWord = 0x0800;
constexpr uint16_t kTcpUdpSctp = 0x7;
constexpr uint32_t kSourceFilters = 0, kSourceDescriptions = 1;
constexpr uint32_t kRounds = 2;

// Owns nothing: the configuration and buffers live in the frame of
// _BroxGenericTestGorlanceOffload, the other pointers come from its caller, so the record must not
// outlive that call.
struct GorlanceRun {
    BROX_ADAPTER_NODE *Node;
    BROX_TXRX_PARAMETERS *Parameters;
    KEP_LINK_SETTINGS *LinkSettings;
    KEP_GORLANCE_CONFIGURATION *Configuration;
    BROX_FEATURE_BUFFERS *Buffers;
    int32_t *StopFlag;
    // Passed by address when the ring is moved, and read again by RunRounds to know which queue to
    // free and disable.
    uint32_t LastQueue;
    uint32_t Misses;
};

// Both descriptor formats advanced, queue 0 for both units, and the
// adapter's configuration read back.
void PrepareRound(GorlanceRun *Run)
{
    KEP_ADAPTER_HANDLE handle = Run->Node->AdapterHandle;
    (void)KepSetTxDescriptorType(handle, kAdvancedDescriptors);
    (void)KepSetRxDescriptorType(handle, kAdvancedDescriptors);
    Run->Parameters->TxQueueNumber = 0;
    Run->Parameters->RxQueueNumber = 0;
    (void)KepSetCurrentTxQueue(handle, 0);
    (void)KepSetCurrentRxQueue(handle, 0);
    (void)KepGetGorlanceConfiguration(handle, Run->Configuration);
}

// A packet that did not reach its queue: was it left on the default one?
KEP_STATUS JudgeMissing(GorlanceRun *Run, uint32_t K)
{
    // A miss is final. This function never returns success: a packet found on queue 0 becomes the
    // not-received status, and otherwise the failing poll status is passed on. SendPackets returns
    // it at once, so the test ends with the first miss.
    Run->Misses++;
    KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "No packet received in Gorlance offload test.\n");
    KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Missed count %d, Packet count %d \n", static_cast<int>(Run->Misses),
                  static_cast<int>(K));
    const KEP_STATUS status = _BroxFeaturePollQueue(Run->Node, Run->Parameters, Run->Buffers, 0, Run->StopFlag);
    if (status == KEP_SUCCESS) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Received in default queue instead \n");
        return BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED;
    }
    return status;
}

KEP_STATUS SendPackets(GorlanceRun *Run, uint32_t Filters)
{
    BROX_ADAPTER_NODE *node = Run->Node;
    KEP_ADAPTER_HANDLE handle = node->AdapterHandle;
    KEP_GORLANCE_CONFIGURATION *configuration = Run->Configuration;
    // Even k sends the packet of filter k / 2, odd k the table packet that follows it. For
    // example, k = 4 is filter 2 and k = 5 the table packet behind it. Without table packets the
    // odd steps are skipped, so 8 filters give 8 sends in place of 16.
    for (uint32_t k = 0; k < 2 * Filters; k++) {
        if ((k & 1u) != 0 && configuration->TablePackets == 0) {
            continue;
        }
        // The source has to be written to the adapter's configuration before the packet is built,
        // and the expected queue below is chosen from the same field, so the three cannot
        // disagree.
        configuration->PacketSource = k & 1u;
        (void)KepSetGorlanceConfiguration(handle, configuration, false);
        (void)_BroxBuildGorlanceFilterPacket(node, Run->Parameters, k / 2);
        const uint32_t expected = configuration->PacketSource == kSourceFilters
                                      ? configuration->Filters[k / 2].TargetQueue
                                      : configuration->TablePacketQueue;
        // The ring must be on the expected queue before the send, since the poll that follows
        // looks only at that queue.
        _BroxFeatureMoveReceiveRing(node, Run->Parameters, expected, &Run->LastQueue);
        bool sent = false;
        const KEP_STATUS status =
            _BroxFeatureSendAndPollQueue(node, Run->Parameters, Run->Buffers, expected, Run->StopFlag, &sent);
        // Tested before the status, so a packet that never went out is reported as a lack of space
        // and not counted as a miss.
        if (!sent) {
            return KEP_STATUS_NOT_ENOUGH_SPACE;
        }
        if (status == BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED) {
            return JudgeMissing(Run, k);
        }
        if (status != KEP_SUCCESS) {
            return status;
        }
        KepDebugPrint(BROX_DEBUG_ENGINE, "Packet received in queue %d\n", static_cast<int>(expected));
    }
    return KEP_SUCCESS;
}

// One round: start, loopback, link, queues 0 and 1, then the packets.
KEP_STATUS RunRound(GorlanceRun *Run, uint32_t Filters)
{
    BROX_ADAPTER_NODE *node = Run->Node;
    KEP_ADAPTER_HANDLE handle = node->AdapterHandle;
    KEP_STATUS status = _BroxStartAdapterForTest(node, Run->Parameters, Run->LinkSettings, true);
    if (status != KEP_SUCCESS) {
        return status;
    }
    status = _BroxSetPreferredLoopbackMode(node, Run->LinkSettings);
    if (status != KEP_SUCCESS) {
        return status;
    }
    (void)_BroxPollForValidLinkState(node, Run->StopFlag, 0, Run->Parameters->IgnoreLinkStatus != 0);
    (void)KepReadAdapterMacAddress(handle, node->MacAddress);
    (void)KepSetCurrentRxQueue(handle, 0);
    (void)KepSetCurrentRxQueue(handle, 1);
    KepDebugPrint(BROX_DEBUG_ENGINE, "Starting Gorlance Filter Support in HW test\n");
    // Reset for each round, because the round has just started the adapter again and selected
    // queue 1, whatever queue the round before ended on.
    Run->LastQueue = kFirstPreviousQueue;
    return SendPackets(Run, Filters);
}

// The two rounds; the adapter stopped after the last one run.
KEP_STATUS RunRounds(GorlanceRun *Run, uint32_t Filters)
{
    KEP_ADAPTER_HANDLE handle = Run->Node->AdapterHandle;
    // With no filters both rounds still start the adapter, but send nothing and succeed.
    KEP_STATUS status = KEP_SUCCESS;
    for (uint32_t round = 1; round <= kRounds; round++) {
        if (round > 1) {
            PrepareRound(Run);
            // Has to follow PrepareRound, which reads the adapter's configuration into this same
            // record and could overwrite the flag.
            Run->Configuration->TablePackets = 1;
            (void)KepSetGorlanceConfiguration(handle, Run->Configuration, false);
        }
        status = RunRound(Run, Filters);
        (void)KepSetOffloadMode(handle, 0);
        (void)KepFreeReceiveResourcesPerQueue(handle, Run->LastQueue);
        (void)KepDisableReceiveQueue(handle, Run->LastQueue);
        // Checked only after the offload mode is cleared and the last queue is freed and disabled,
        // so a failed round is cleaned up like a good one.
        if (status != KEP_SUCCESS) {
            break;
        }
    }
    (void)KepStopAdapter(handle);
    return status;
}
} // namespace

KEP_STATUS _BroxSetupGorlanceFilters(BROX_ADAPTER_NODE *Node, KEP_GORLANCE_CONFIGURATION *Configuration)
{
    if (Node == nullptr || Configuration == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    const uint32_t filters = KepGetFilterCount(handle, KEP_FILTER_KIND_FLOW_STEERING);
    // A count of 0 is taken as 1, because the target queue below is a remainder by this number.
    const uint32_t queues = KepGetRxQueueCount(handle) != 0 ? KepGetRxQueueCount(handle) : 1;
    if (filters != 0 && Configuration->Filters == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    Configuration->Layer4KindMask = kTcpUdpSctp;
    // Every field derives from the index, so a filter can be recognised by its numbers. Entry 0
    // gets VLAN 1, source address word 1, destination word 257, source port 257 and destination
    // port 1. The table must hold at least as many entries as the adapter reports filters.
    for (uint32_t i = 0; i < filters; i++) {
        KEP_GORLANCE_FILTER_ENTRY &entry = Configuration->Filters[i];
        entry.VlanId = static_cast<uint16_t>((i + 1) % kVlanIdWrap);
        entry.SourceAddress[3] = i + 1;
        entry.DestinationAddress[3] = kDestinationBase + i;
        entry.SourcePort = static_cast<uint16_t>(kDestinationBase + i);
        entry.DestinationPort = static_cast<uint16_t>(i + 1);
        entry.FlexibleWord = kIpv4FlexibleWord;
        entry.Kind = static_cast<uint8_t>(i & 1u);
        // Starts at queue 1 and wraps: with 8 queues entry 0 goes to queue 1, entry 6 to queue 7
        // and entry 7 to queue 0. With a single queue all entries target queue 0.
        entry.TargetQueue = static_cast<uint8_t>((i + 1) % queues);
        entry.EnableMark = 1;
        entry.Trailing = 0;
    }
    Configuration->Enable = 1;
    // Perfect-match filters: a signature filter is known by its hash alone,
    // and the test's regular flows share their signature hashes with
    // several of the table packets' flows, which would then be steered to
    // a filter's queue instead of the queue for table packets.
    Configuration->PerfectMatch = 1;
    Configuration->TablePacketQueue = 0;
    return KepSetGorlanceConfiguration(handle, Configuration, true);
}

KEP_STATUS _BroxGenericTestGorlanceOffload(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                           KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag)
{
    if (Node == nullptr || Parameters == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    const uint32_t filters = KepGetFilterCount(handle, KEP_FILTER_KIND_FLOW_STEERING);
    KEP_GORLANCE_CONFIGURATION configuration;
    std::memset(&configuration, 0, sizeof(configuration));
    const size_t bytes = static_cast<size_t>(filters) * sizeof(KEP_GORLANCE_FILTER_ENTRY);
    // At least one byte is requested, so that a null pointer means a failed allocation even when
    // the adapter has no filters.
    configuration.Filters = static_cast<KEP_GORLANCE_FILTER_ENTRY *>(KEP_ALLOCATE(bytes != 0 ? bytes : 1));
    BROX_FEATURE_BUFFERS buffers;
    // The last queue gets a valid start value here, as RunRounds frees that queue even when
    // RunRound fails before setting it.
    GorlanceRun run{Node, Parameters, LinkSettings, &configuration, &buffers, StopFlag, kFirstPreviousQueue, 0};
    KEP_STATUS result = KEP_STATUS_NOT_ENOUGH_SPACE;
    if (configuration.Filters != nullptr && buffers.Allocated()) {
        // The setup writes only the last word of each address, so the other words depend on this
        // clearing.
        std::memset(configuration.Filters, 0, bytes != 0 ? bytes : 1);
        result = _BroxSetupGorlanceFilters(Node, &configuration);
        if (result == KEP_SUCCESS) {
            PrepareRound(&run);
            result = RunRounds(&run, filters);
        }
    }
    KepDebugPrint(BROX_DEBUG_ENGINE, "Exiting Gorlance Offload test with status %d.\n", static_cast<int>(result));
    // Reached on success and failure alike, so the caller's parameters and the adapter's current
    // queues return to 0 after either.
    Parameters->TxQueueNumber = 0;
    Parameters->RxQueueNumber = 0;
    (void)KepSetCurrentTxQueue(handle, 0);
    (void)KepSetCurrentRxQueue(handle, 0);
    KEP_FREE(configuration.Filters);
    return result;
}
