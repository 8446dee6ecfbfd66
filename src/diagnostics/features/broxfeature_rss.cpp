// The receive-side scaling test: one packet per redirection table entry,
// each built from a row of the RSS table, must arrive on the queue the
// table gives its hash, with the row's RSS type in the descriptor word and
// the row's hash as the adapter's last received hash.
#include <cstring>

#include "broxdiag_engine.h"
#include "broxdiag_txrx.h"
#include "broxfeatures.h"
#include "broxpacket.h"
#include "devicegen_i.h"
#include "device_priv_i.h"
#include "kepeeprom.h"
#include "kepfunctiontable.h"
#include "kepoffload.h"
#include "kepos_debug.h"
#include "kepstatus.h"
#include "keptxrx.h"

static_assert(sizeof(BROX_RSS_TEST_ROW) == BROX_RSS_TUPLE_SIZE, "an RSS row is the packet builder's tuple");

namespace {
constexpr uint32_t kAdvancedDescriptors = 1;
constexpr int32_t kProgressSending = 7;
constexpr uint32_t kSmallTable = 128;
constexpr uint32_t kSmallTableMask = 127;
constexpr uint32_t kLargeTableMask = 511;
constexpr uint32_t kQueueBits = 0xFFu;
constexpr uint32_t kTypeShift = 23;
constexpr uint32_t kTypeBits = 0xFu;
constexpr uint32_t kDefaultOptions = 1;

// The last hash the family's receive operation stored.
uint32_t LastHash(KEP_ADAPTER_HANDLE Handle) { return _KepGetAdapterStructure(Handle)->ApiState.QorvixRss.LastHash; }

KEP_STATUS Receive(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, BROX_FEATURE_BUFFERS *Buffers,
                   uint32_t Queue, int32_t *StopFlag, uint32_t *DescriptorWord)
{
    std::memset(Buffers->Receive, 0, BROX_FEATURE_BUFFER_BYTES);
    uint32_t length = BROX_FEATURE_BUFFER_BYTES;
    *DescriptorWord = 0;
    return _BroxPollForAndReceivePacket(Node, Parameters, Queue, Buffers->Receive, &length, StopFlag,
                                        DescriptorWord);
}

// A packet missing from its queue: where it went instead, if anywhere.
void LookForStrayPacket(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, BROX_FEATURE_BUFFERS *Buffers,
                        uint32_t Queues, int32_t *StopFlag, uint32_t Hash)
{
    KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE,
                  "_BroxGenericTestRssOffload: No packet received in RSS offload test.\n");
    for (uint32_t queue = 0; queue < Queues; queue++) {
        uint32_t word = 0;
        if (Receive(Node, Parameters, Buffers, queue, StopFlag, &word) == KEP_SUCCESS) {
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE,
                          "_BroxGenericTestRssOffload: Packet erroneously received in queue %d in RSS test\n",
                          static_cast<int>(queue));
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "_BroxGenericTestRssOffload: RSS hash by the HW %x and in SW %x\n",
                          LastHash(Node->AdapterHandle), Hash);
            return;
        }
    }
}

// Sends the table's packets, one per redirection entry; the first failure.
KEP_STATUS SendRows(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, BROX_FEATURE_BUFFERS *Buffers,
                    uint32_t Queues, uint32_t TableSize, int32_t *StopFlag)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    const auto *tuples = reinterpret_cast<const uint8_t *>(BroxRssTestTable);
    for (uint32_t n = 0; n < TableSize; n++) {
        const uint32_t index = n % BROX_RSS_TEST_ROWS;
        const BROX_RSS_TEST_ROW &row = BroxRssTestTable[index];
        const uint32_t hardware = KepGetRssRedirectionEntry(handle, row.Hash);
        const uint32_t software = _BroxRssExpectedQueue(row.Hash, TableSize, Queues);
        if (hardware != software) {
            KepDebugPrint(BROX_DEBUG_FEATURE_RESOURCE,
                          "_BroxGenericTestRssOffload: RDTABLE did not get configured right, SW calcualated Rx "
                          "Queue %d, In Hw %d\n",
                          static_cast<int>(software), static_cast<int>(hardware));
            return BROX_STATUS_HW_CONFIGURATION_FAILURE;
        }
        const uint32_t length =
            _BroxBuildRssTestPacket(Node, Parameters, tuples, index, Node->MacAddress, Buffers->Transmit);
        uint32_t options = kDefaultOptions;
        const KEP_STATUS sent = _BroxSendOnePacket(Node, Parameters, KepGetCurrentTxQueue(handle),
                                                   Buffers->Transmit, length, &options);
        if (sent != KEP_SUCCESS) {
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "_BroxGenericTestRssOffload: Can't send packet no.: %d\n",
                          static_cast<int>(n));
            return sent;
        }
        uint32_t word = 0;
        if (Receive(Node, Parameters, Buffers, hardware, StopFlag, &word) == BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED) {
            LookForStrayPacket(Node, Parameters, Buffers, Queues, StopFlag, row.Hash);
            return BROX_STATUS_PACKET_VALIDATION_FAILED;
        }
        if (((word >> kTypeShift) & kTypeBits) != row.Type) {
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE,
                          "_BroxGenericTestRssOffload: Hardware has the wrong RSSTYPE in RSS test\n");
            return BROX_STATUS_PACKET_VALIDATION_FAILED;
        }
        const uint32_t hash = LastHash(handle);
        if (hash != row.Hash) {
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "_BroxGenericTestRssOffload: Hardware didnot calculate the right "
                                                     "HASH for the Packet in RSS test\n");
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, " Packet entry %d Hardware Hash %x Expected Hash %x\n",
                          static_cast<int>(index), hash, row.Hash);
            return BROX_STATUS_PACKET_VALIDATION_FAILED;
        }
    }
    return KEP_SUCCESS;
}

// Selects every receive queue in turn, which enables it.
KEP_STATUS SelectQueues(KEP_ADAPTER_HANDLE Handle, uint32_t Queues, bool RxFormatSet)
{
    for (uint32_t queue = 0; queue < Queues; queue++) {
        if (KepSetCurrentRxQueue(Handle, queue) != KEP_SUCCESS) {
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "_BroxGenericTestRssOffload: Can't set current Rx Queue no: %d\n",
                          static_cast<int>(queue));
            return KEP_STATUS_NOT_ENOUGH_SPACE;
        }
    }
    return Queues == 0 && !RxFormatSet ? KEP_STATUS_NOT_ENOUGH_SPACE : KEP_SUCCESS;
}
} // namespace

uint32_t _BroxRssExpectedQueue(uint32_t Hash, uint32_t TableSize, uint32_t QueueCount)
{
    const uint32_t mask = TableSize <= kSmallTable ? kSmallTableMask : kLargeTableMask;
    return ((Hash & mask) & kQueueBits) % (QueueCount != 0 ? QueueCount : 1);
}

KEP_STATUS _BroxGenericTestRssOffload(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                      KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag)
{
    if (Node == nullptr || Parameters == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    uint32_t queues = 0;
    uint32_t tableSize = 0;
    if (KepGetRssHwSpecs(handle, &queues, &tableSize) != KEP_SUCCESS) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE,
                      "_BroxGenericTestRssOffload: Can't get parameters needed for RSS test\n");
        return KEP_INVALID_PARAMETER;
    }
    if (KepSetTxDescriptorType(handle, kAdvancedDescriptors) != KEP_SUCCESS) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "_BroxGenericTestRssOffload: Can't set Tx descriptor type\n");
    }
    const bool rxFormatSet = KepSetRxDescriptorType(handle, kAdvancedDescriptors) == KEP_SUCCESS;
    if (!rxFormatSet) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "_BroxGenericTestRssOffload: Can't set Rx descriptor type\n");
    }
    KEP_STATUS status = _BroxStartAdapterForTest(Node, Parameters, LinkSettings, true);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "_BroxGenericTestRssOffload: Can't start adapter for test\n");
        return status;
    }
    status = _BroxSetPreferredLoopbackMode(Node, LinkSettings);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "_BroxGenericTestRssOffload: Can't set loopback mode\n");
        return status;
    }
    (void)_BroxPollForValidLinkState(Node, StopFlag, 0, Parameters->IgnoreLinkStatus != 0);
    (void)KepReadAdapterMacAddress(handle, Node->MacAddress);
    KEP_STATUS result = KEP_SUCCESS;
    {
        BROX_FEATURE_BUFFERS buffers;
        if (!buffers.Allocated()) {
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE,
                          "_BroxGenericTestRssOffload: Can't allocate memory for Tx or/and Rx buffer\n");
            return KEP_STATUS_NOT_ENOUGH_SPACE;
        }
        KepDebugPrint(BROX_DEBUG_ENGINE, "_BroxGenericTestRssOffload: Starting RSS test\n");
        result = SelectQueues(handle, queues, rxFormatSet);
        if (result == KEP_SUCCESS) {
            Node->TestProgress = kProgressSending;
            result = SendRows(Node, Parameters, &buffers, queues, tableSize, StopFlag);
        }
    }
    for (uint32_t queue = 1; queue < queues; queue++) {
        (void)KepDisableReceiveQueue(handle, queue);
        (void)KepFreeReceiveResourcesPerQueue(handle, queue);
    }
    (void)KepSetOffloadMode(handle, 0);
    (void)KepStopAdapter(handle);
    return result;
}
