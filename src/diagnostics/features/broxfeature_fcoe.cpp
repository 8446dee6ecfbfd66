// The FCoE transmit and receive features test: FCoE frames handed to the
// adapter without their FC CRC and end-of-frame trailer must come back with
// the CRC the builder computed, each on the receive queue its exchange
// identifier selects through the adapter's FCoE redirection (frame i of a
// pass to queue i mod 7). The MAC type's traits tell which redirection
// modes it has: legacy only, default only, or both switched in turn.
#include <cstring>

#include "broxdiag_engine.h"
#include "broxdiag_txrx.h"
#include "broxfeatures.h"
#include "broxpacket.h"
#include "broxpacket_i.h"
#include "broxpacket_types.h"
#include "devicegen_i.h"
#include "devicegen_ops_i.h"
#include "kepadapter.h"
#include "kepbytes.h"
#include "kepmactypefacts.h"
#include "kepoffload.h"
#include "kepos_debug.h"
#include "kepos_memory.h"
#include "kepstatus.h"
#include "keptxrx.h"

namespace {
constexpr uint32_t kAdvancedDescriptors = 1;
constexpr uint32_t kLegacyDescriptors = 0;
constexpr int32_t kProgressStarted = 1;
constexpr int32_t kProgressSending = 7;
constexpr int32_t kProgressDone = 0;
constexpr uint32_t kSelectedQueues = 8;   // receive queues 0-7 are selected
constexpr uint32_t kRedirectedQueues = 7; // frame i goes to queue i mod 7
constexpr uint32_t kFramesPerPass = 1000;
constexpr uint32_t kTrailerBytes = 8;  // the FC CRC and the end-of-frame trailer the adapter appends
constexpr uint32_t kCrcBytes = 4;
constexpr uint16_t kFcoeProtocolFlags = 0x80;
constexpr uint32_t kDescriptorWords = 4;
// The FC header in the FCoE header record's image (host order): the word of
// TYPE and F_CTL, OX_ID and RX_ID.
constexpr uint32_t kTypeAndFrameControl = 40;
constexpr uint32_t kOriginatorExchange = 48;
constexpr uint32_t kResponderExchange = 50;
constexpr uint32_t kExchangeContext = 0x00800000u;  // F_CTL bit 23

struct FcoePass {
    uint64_t PacketFormat;
    uint32_t HeaderType;
    bool ExchangeContext;
};
constexpr FcoePass kPasses[] = {{0xFF170001ull, BROX_PACKET_FCOE_64_SOF13, true},
                                {0xFF0B0001ull, BROX_PACKET_FCOE_64, false}};

struct Round {
    bool Legacy;
    bool SetsMode;  // whether the round calls the mode operation
};

// The three buffers of the test, freed with the record.
struct FcoeBuffers {
    uint8_t *Transmit = nullptr;
    uint8_t *Receive = nullptr;
    uint8_t *Build = nullptr;
    ~FcoeBuffers()
    {
        for (uint8_t *block : {Transmit, Receive, Build}) {
            if (block != nullptr) {
                KEP_FREE(block);
            }
        }
    }
};

uint8_t *Allocate() { return static_cast<uint8_t *>(KEP_ALLOCATE(BROX_FEATURE_BUFFER_BYTES)); }

KEP_STATUS AllocateBuffers(FcoeBuffers *Buffers)
{
    Buffers->Transmit = Allocate();
    if (Buffers->Transmit == nullptr) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "ERROR: Failed to allocate TX packet buffer\n");
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    Buffers->Receive = Allocate();
    if (Buffers->Receive == nullptr) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "ERROR: Failed to allocate RX buffer\n");
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    Buffers->Build = Allocate();
    if (Buffers->Build == nullptr) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "ERROR: Failed to allocate packet buffer\n");
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    return KEP_SUCCESS;
}

// The rounds of the MAC type: legacy then (when the revision is not 0)
// default on a type that switches, else one round of its only mode.
uint32_t RoundsOf(BROX_ADAPTER_NODE *Node, Round *Rounds)
{
    const uint64_t macType = KepGetMacType(Node->AdapterHandle);
    if (KepMacTypeHasTraits(macType, KEP_MAC_TRAIT_FCOE_MODE_SWITCH)) {
        Rounds[0] = {true, true};
        Rounds[1] = {false, true};
        return Node->PciDevice.RevisionId != 0 ? 2u : 1u;
    }
    Rounds[0] = {!KepMacTypeHasTraits(macType, KEP_MAC_TRAIT_FCOE_DEFAULT_MODE), false};
    return 1;
}

// Lists the pass's FCoE header with the queue in its exchange identifier,
// the software FC CRC off.
void PrepareHeader(BROX_ADAPTER_NODE *Node, const FcoePass &Pass, bool Legacy, uint32_t Queue)
{
    (void)BroxClearPacketHeaders(Node);
    BROX_PACKET_HEADER *header = BroxAddPacketHeader(Node, Pass.HeaderType);
    if (header == nullptr) {
        return;
    }
    uint8_t *image = header->Image;
    const uint32_t control = BroxGet32(image + kTypeAndFrameControl);
    BroxPut32(image + kTypeAndFrameControl,
              Pass.ExchangeContext ? control | kExchangeContext : control & ~kExchangeContext);
    // The responder's frames of the legacy mode are redirected by RX_ID.
    const uint32_t at = !Pass.ExchangeContext && Legacy ? kResponderExchange : kOriginatorExchange;
    BroxPut16(image + at, static_cast<uint16_t>(BroxGet16(image + at) | Queue));
    BroxFeatures<BROX_FCOE_FEATURES>(header)->AppendFcCrc = 0;
}

void SetProtocolFlags(KEP_ADAPTER_HANDLE Handle)
{
    uint8_t context[KEP_PACKET_CONTEXT_SIZE] = {};
    (void)KepGetPacketContextInfo(Handle, context);
    KepPutLe16(context, kFcoeProtocolFlags);
    (void)KepUpdatePacketContextInfo(Handle, reinterpret_cast<char *>(context));
}

// Receives on the queue until a frame addressed to the node arrives.
bool ReceiveOwnFrame(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, uint8_t *Receive, uint32_t Queue)
{
    const uint32_t waiting = _BroxPollForReceivedPackets(Node, Queue, BROX_RECEIVE_POLL_TIMEOUT);
    for (uint32_t n = 0; n < waiting; n++) {
        std::memset(Receive, 0, BROX_FEATURE_BUFFER_BYTES);
        uint32_t length = BROX_FEATURE_BUFFER_BYTES;
        uint32_t descriptor[kDescriptorWords] = {};
        if (KepReceiveDataAndDescriptorOnQueue(Node->AdapterHandle, Queue, Receive, &length, descriptor, nullptr) !=
            KEP_SUCCESS) {
            return false;
        }
        if (_BroxCheckPacketAddresses(Node, Receive, Parameters, Queue)) {
            return true;
        }
    }
    return false;
}

KEP_STATUS OneFrame(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, const FcoePass &Pass, bool Legacy,
                    uint32_t Index, FcoeBuffers *Buffers)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    const uint32_t queue = Index % kRedirectedQueues;
    PrepareHeader(Node, Pass, Legacy, queue);
    uint32_t crc = 0;
    const uint32_t n = _BroxBuildFcoeFrame(Node, Parameters, &crc, Buffers->Build);
    if (n <= kTrailerBytes || n > BROX_FEATURE_BUFFER_BYTES) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "ERROR: Invalid TxPacketLength\n");
        return BROX_STATUS_PACKET_VALIDATION_FAILED;
    }
    SetProtocolFlags(handle);
    const uint32_t sent = n - kTrailerBytes;
    std::memcpy(Buffers->Transmit, Buffers->Build, sent);
    uint32_t options = BROX_TX_OPTIONS_DEFAULT;
    (void)_BroxSendOnePacket(Node, Parameters, KepGetCurrentTxQueue(handle), Buffers->Transmit, sent, &options);
    if (!ReceiveOwnFrame(Node, Parameters, Buffers->Receive, queue)) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE,
                      "_BroxGenericTestFcoeTxRxFeatures: No packet received in FCoE Rx Filter Test.\n FCoE "
                      "Redirector did not forward to correct queue, or packet went to wrong queue.\n");
        return BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED;
    }
    // The CRC stands in network byte order where the trailer begins.
    const uint8_t expected[kCrcBytes] = {static_cast<uint8_t>(crc >> 24), static_cast<uint8_t>(crc >> 16),
                                         static_cast<uint8_t>(crc >> 8), static_cast<uint8_t>(crc)};
    const uint8_t *received = Buffers->Receive + sent;
    if (std::memcmp(received, expected, kCrcBytes) != 0) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "\n_BroxGenericTestFcoeTxRxFeatures: Fcoe Crc does not match.\n");
        for (uint32_t j = 0; j < kCrcBytes; j++) {
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "FcCrcExpected[%d]=%02X, RxBuffer[%d+%d]=%02X\n",
                          static_cast<int>(j), expected[j], static_cast<int>(sent), static_cast<int>(j), received[j]);
        }
        return BROX_STATUS_PACKET_VALIDATION_FAILED;
    }
    return KEP_SUCCESS;
}

KEP_STATUS RunRound(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, const Round &Mode,
                    FcoeBuffers *Buffers)
{
    if (Mode.SetsMode) {
        (void)KepSetFcoeLegacyMode(Node->AdapterHandle, Mode.Legacy);
        KepDebugPrint(BROX_DEBUG_ENGINE, Mode.Legacy ? "Testing FCoE in LEGACY mode." : "Testing FCoE in default mode.");
    }
    Node->TestProgress = kProgressSending;
    for (const FcoePass &pass : kPasses) {
        Parameters->PacketFormat = pass.PacketFormat;
        for (uint32_t i = 0; i < kFramesPerPass; i++) {
            const KEP_STATUS status = OneFrame(Node, Parameters, pass, Mode.Legacy, i, Buffers);
            if (status != KEP_SUCCESS) {
                return status;
            }
        }
    }
    return KEP_SUCCESS;
}

KEP_STATUS Run(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, KEP_STATUS Filtering)
{
    FcoeBuffers buffers;
    KEP_STATUS result = AllocateBuffers(&buffers);
    if (result != KEP_SUCCESS) {
        return result;
    }
    Round rounds[2] = {};
    const uint32_t count = RoundsOf(Node, rounds);
    for (uint32_t r = 0; r < count && result == KEP_SUCCESS; r++) {
        result = Filtering != KEP_SUCCESS ? Filtering : RunRound(Node, Parameters, rounds[r], &buffers);
    }
    return result;
}
} // namespace

KEP_STATUS _BroxGenericTestFcoeTxRxFeatures(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                            KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag)
{
    if (Node == nullptr) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "ERROR: Invalid Adapter Node\n");
        return KEP_INVALID_PARAMETER;
    }
    if (Parameters == nullptr) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "ERROR: Invalid TxRx Parameters\n");
        return KEP_INVALID_PARAMETER;
    }
    int32_t localFlag = 0;
    if (StopFlag == nullptr) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "ERROR: Event not provided\n");
        StopFlag = &localFlag;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    Node->TestProgress = kProgressStarted;
    (void)KepSetTxDescriptorType(handle, kAdvancedDescriptors);
    (void)KepSetRxDescriptorType(handle, kLegacyDescriptors);
    (void)_BroxStartAdapterForTest(Node, Parameters, LinkSettings, true);
    (void)_BroxSetPreferredLoopbackMode(Node, LinkSettings);
    (void)_BroxPollForValidLinkState(Node, StopFlag, 0, Parameters->IgnoreLinkStatus != 0);
    KepDebugPrint(BROX_DEBUG_ENGINE, "Starting FCoE test\n");
    for (uint32_t queue = 0; queue < kSelectedQueues; queue++) {
        (void)KepSetCurrentRxQueue(handle, queue);
    }
    const KEP_STATUS filtering = KepEnableRxFcoeFiltering(handle, true);
    const KEP_STATUS result = Run(Node, Parameters, filtering);
    Node->TestProgress = kProgressDone;
    for (uint32_t queue = 1; queue < kSelectedQueues; queue++) {
        _BroxReleaseReceiveQueue(Node, queue);
    }
    (void)KepEnableRxFcoeFiltering(handle, false);
    return result;
}
