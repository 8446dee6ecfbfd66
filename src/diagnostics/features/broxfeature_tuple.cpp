// The five-tuple filter test: the family fills the filter table; then for
// every filter a packet built from the filter and one built from a packet
// description must arrive on the queue the filter (or the queue table)
// names. The receive ring moves to each expected queue in turn.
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
constexpr uint8_t kQueueTableMask = 15;
constexpr uint32_t kFirstPreviousQueue = 1;

struct TupleRun {
    BROX_ADAPTER_NODE *Node;
    BROX_TXRX_PARAMETERS *Parameters;
    KEP_TUPLE_FILTER_CONFIGURATION *Configuration;
    BROX_FEATURE_BUFFERS *Buffers;
    int32_t *StopFlag;
    uint32_t LastQueue;
};

// The queue packet k must arrive on.
uint32_t ExpectedQueue(const KEP_TUPLE_FILTER_CONFIGURATION &Configuration, uint32_t K)
{
    const uint32_t filter = K / 2;
    if ((K & 1u) == 0) {
        const KEP_TUPLE_FILTER_ENTRY &entry = Configuration.Filters[filter];
        return entry.Mask == kQueueTableMask ? Configuration.QueueTable[entry.Kind % 3] : entry.Queue;
    }
    const KEP_TUPLE_FILTER_ENTRY &description =
        Configuration.PacketDescriptions[filter % KEP_DEFAULT_PACKET_DESCRIPTION_COUNT];
    return Configuration.QueueTable[description.Kind % 3];
}

KEP_STATUS SendPackets(TupleRun *Run, uint32_t Filters)
{
    BROX_ADAPTER_NODE *node = Run->Node;
    KEP_ADAPTER_HANDLE handle = node->AdapterHandle;
    KEP_STATUS result = KEP_SUCCESS;
    for (uint32_t k = 0; k < 2 * Filters; k++) {
        Run->Configuration->PacketSource = k & 1u;
        (void)KepSetTupleFilterConfiguration(handle, Run->Configuration, false);
        (void)_BroxBuildFiveTupleFilterPacket(node, Run->Parameters, k / 2);
        const uint32_t expected = ExpectedQueue(*Run->Configuration, k);
        _BroxFeatureMoveReceiveRing(node, Run->Parameters, expected, &Run->LastQueue);
        bool sent = false;
        result = _BroxFeatureSendAndPollQueue(node, Run->Parameters, Run->Buffers, expected, Run->StopFlag, &sent);
        if (!sent) {
            return BROX_STATUS_TRANSMIT_FAILURE;
        }
        if (result == KEP_SUCCESS) {
            KepDebugPrint(BROX_DEBUG_ENGINE, "Packet received in queue %d\n", static_cast<int>(expected));
        } else if (result == BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED) {
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "No packet received in 5 Tuple offload test.\n");
            return result;
        }
    }
    return result;
}

// Start, loopback, link and queues; then the packets.
KEP_STATUS RunPackets(TupleRun *Run, KEP_LINK_SETTINGS *LinkSettings, uint32_t Filters)
{
    BROX_ADAPTER_NODE *node = Run->Node;
    KEP_ADAPTER_HANDLE handle = node->AdapterHandle;
    (void)KepSetTxDescriptorType(handle, kAdvancedDescriptors);
    (void)KepSetRxDescriptorType(handle, kAdvancedDescriptors);
    KEP_STATUS status = _BroxStartAdapterForTest(node, Run->Parameters, LinkSettings, true);
    if (status != KEP_SUCCESS) {
        return status;
    }
    status = _BroxSetPreferredLoopbackMode(node, LinkSettings);
    if (status != KEP_SUCCESS) {
        return status;
    }
    (void)_BroxPollForValidLinkState(node, Run->StopFlag, 0, Run->Parameters->IgnoreLinkStatus != 0);
    (void)KepReadAdapterMacAddress(handle, node->MacAddress);
    Run->Parameters->TxQueueNumber = 0;
    (void)KepSetCurrentTxQueue(handle, 0);
    if (!Run->Buffers->Allocated()) {
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    (void)KepSetCurrentRxQueue(handle, 0);
    (void)KepSetCurrentRxQueue(handle, 1);
    KepDebugPrint(BROX_DEBUG_ENGINE, "Starting 5 Tuple Filter Support in HW test\n");
    (void)KepGetTupleFilterConfiguration(handle, Run->Configuration);
    Run->LastQueue = kFirstPreviousQueue;
    return SendPackets(Run, Filters);
}
} // namespace

KEP_STATUS _BroxGenericTestTupleOffload(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                        KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag)
{
    if (Node == nullptr || Parameters == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    const uint32_t filters = KepGetFilterCount(handle, KEP_FILTER_KIND_FIVE_TUPLE);
    Parameters->AcceptBroadcastPackets = 1;
    KEP_TUPLE_FILTER_CONFIGURATION configuration;
    std::memset(&configuration, 0, sizeof(configuration));
    const size_t bytes = static_cast<size_t>(filters) * sizeof(KEP_TUPLE_FILTER_ENTRY);
    configuration.Filters = static_cast<KEP_TUPLE_FILTER_ENTRY *>(KEP_ALLOCATE(bytes != 0 ? bytes : 1));
    BROX_FEATURE_BUFFERS buffers;
    TupleRun run{Node, Parameters, &configuration, &buffers, StopFlag, 0};
    KEP_STATUS result = KEP_STATUS_NOT_ENOUGH_SPACE;
    if (configuration.Filters != nullptr) {
        std::memset(configuration.Filters, 0, bytes != 0 ? bytes : 1);
        result = Node->Functions.FuncConfigureTupleFilters == nullptr
                     ? KEP_STATUS_NOT_IMPLEMENTED
                     : Node->Functions.FuncConfigureTupleFilters(Node, &configuration);
        if (result == KEP_SUCCESS) {
            result = RunPackets(&run, LinkSettings, filters);
        }
    }
    (void)KepSetOffloadMode(handle, 0);
    Parameters->EnableOffloads = 0;
    (void)KepFreeReceiveResourcesPerQueue(handle, run.LastQueue);
    (void)KepDisableReceiveQueue(handle, run.LastQueue);
    KEP_FREE(configuration.Filters);
    Parameters->TxQueueNumber = 0;
    Parameters->RxQueueNumber = 0;
    (void)KepSetCurrentTxQueue(handle, 0);
    (void)KepSetCurrentRxQueue(handle, 0);
    (void)KepStopAdapter(handle);
    KepDebugPrint(BROX_DEBUG_ENGINE, "Exiting 5 tuple Offload test with status %d.\n", static_cast<int>(result));
    return result;
}
