// The two SCTP CRC offload tests: the transmit test sends SCTP packets for
// the adapter to fill their CRC and has the family's check compare what
// came back with the CRC computed here; the receive test sends packets with
// a right CRC (pass 0) and with a broken one (pass 1) and has the family's
// check judge the receive descriptor's CRC report.
#include <cstring>

#include "broxdiag_engine.h"
#include "broxdiag_txrx.h"
#include "broxfeatures.h"
#include "broxpacket.h"
#include "broxpacket_i.h"
#include "broxpacket_types.h"
#include "devicegen_i.h"
#include "kepfunctiontable.h"
#include "kepoffload.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "keptxrx.h"

namespace {
constexpr uint32_t kAdvancedDescriptors = 1;
constexpr int32_t kProgressStarted = 1;
constexpr int32_t kProgressSending = 5;
constexpr int32_t kProgressReceiving = 6;
constexpr uint32_t kRounds = 100;
constexpr uint32_t kSctpCrcAt = 42;
constexpr uint32_t kTaggedCrcAfterTag = 28;
constexpr uint32_t kTagVariants = BROX_OFFLOAD_VARIANT_CTS_L2 | BROX_OFFLOAD_VARIANT_CTS_L3 | BROX_OFFLOAD_VARIANT_SIA;
// Room for the longest receive descriptor a family writes back (32 bytes);
// the check is handed its first two 64-bit words.
constexpr uint32_t kDescriptorBytes = 32;

// The differences of the two tests.
struct SctpTest {
    bool Transmit;
    const char *AmountFailure;
    const char *DescriptorLine;
};

constexpr SctpTest kTransmitTest = {true, "ERROR: Failed to get Rx resource allocation amount.\n",
                                    "\nRxDescriptor: LowPart = %08X, %08X, HighPart = %08X, %08X\n"};
constexpr SctpTest kReceiveTest = {false, "ERROR: Failed to get Rx resource allocation amount\n",
                                   "RxDescriptor: LowPart = %08X, %08X, HighPart = %08X, %08X\n"};

uint32_t CrcOffset(BROX_ADAPTER_NODE *Node, uint32_t Offloads)
{
    const uint32_t tags = Offloads & kTagVariants;
    return tags == 0 ? kSctpCrcAt : _BroxGetTagHeaderLength(Node, tags) + kTaggedCrcAfterTag;
}

// Receives packets until one passes the address check (its length in
// Received); false when none does.
bool CatchOwnPacket(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, const SctpTest &Test,
                    BROX_FEATURE_BUFFERS *Buffers, uint32_t Count, uint32_t *Descriptor, uint32_t *Received)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    const uint32_t queue = KepGetCurrentRxQueue(handle);
    for (uint32_t n = 0; n < Count; n++) {
        uint32_t length = BROX_FEATURE_BUFFER_BYTES;
        std::memset(Descriptor, 0, kDescriptorBytes);
        if (KepReceiveDataAndDescriptorOnQueue(handle, queue, Buffers->Receive, &length, Descriptor, nullptr) !=
            KEP_SUCCESS) {
            if (Test.Transmit) {
                return false;
            }
            KepDebugPrint(BROX_DEBUG_ENGINE, "No packet received \n");
            continue;
        }
        KepDebugPrint(BROX_DEBUG_ENGINE, Test.DescriptorLine, Descriptor[1], Descriptor[0], Descriptor[3],
                      Descriptor[2]);
        if (_BroxCheckPacketAddresses(Node, Buffers->Receive, Parameters, queue)) {
            *Received = length;
            return true;
        }
    }
    return false;
}

// One round: build, send, catch and judge one packet.
KEP_STATUS Round(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, const SctpTest &Test,
                 BROX_FEATURE_BUFFERS *Buffers, uint32_t Amount, uint32_t Pass)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    std::memset(Buffers->Transmit, 0, BROX_FEATURE_BUFFER_BYTES);
    std::memset(Buffers->Receive, 0, BROX_FEATURE_BUFFER_BYTES);
    const uint32_t length = BroxBuildTestPacket(Node, Parameters, nullptr, 0, nullptr, Buffers->Transmit);
    if (length == 0) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "SCTP Tx Packet was not created. Aborting.\n");
        return BROX_STATUS_PACKET_VALIDATION_FAILED;
    }
    uint32_t expected = 0;
    if (Test.Transmit) {
        const uint32_t count = _BroxGetPacketHeaderCount(BroxListOf(Node));
        uint32_t position = 0;
        (void)_BroxConvertPacketByteOrderBack(Node, count, Buffers->Transmit);
        expected = _BroxComputeSctpChecksum(Node, Buffers->Transmit, &position, length, 1);
        (void)_BroxConvertPacketByteOrder(Node, count, Buffers->Transmit);
        KepDebugPrint(BROX_DEBUG_ENGINE, "\nExpectedChecksum = 0x%08X\n", expected);
    } else if (Pass == 1) {
        Buffers->Transmit[CrcOffset(Node, Parameters->EnableOffloads)]++;
    }
    Node->TestProgress = kProgressSending;
    uint32_t options = 1;
    (void)_BroxSendOnePacket(Node, Parameters, KepGetCurrentTxQueue(handle), Buffers->Transmit, length, &options);
    _BroxDumpPacket(Buffers->Transmit, length);
    Node->TestProgress = kProgressReceiving;
    uint32_t waiting = _BroxPollForReceivedPackets(Node, KepGetCurrentRxQueue(handle), BROX_RECEIVE_POLL_TIMEOUT);
    if (waiting > Amount) {
        KepDebugPrint(BROX_DEBUG_ENGINE, "Too many (%u) packets in the receive queue\n", waiting);
        waiting = Amount;
    }
    uint32_t descriptor[kDescriptorBytes / sizeof(uint32_t)] = {};
    uint32_t received = 0;
    if (waiting == 0 || !CatchOwnPacket(Node, Parameters, Test, Buffers, waiting, descriptor, &received)) {
        if (waiting == 0) {
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE,
                          Test.Transmit ? "No Packet in SCTP CRC offload test\n" : "No packet received \n");
        }
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "No packet received in SCTP Tx checksum offload test.\n");
        return BROX_STATUS_PACKET_VALIDATION_FAILED;
    }
    KepDebugPrint(BROX_DEBUG_ENGINE, "Received Packet: \n");
    _BroxDumpPacket(Buffers->Receive, received);
    if (Node->Functions.FuncCheckSctpCrc == nullptr) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    const uint64_t first = uint64_t(descriptor[1]) << 32 | descriptor[0];
    const uint64_t second = uint64_t(descriptor[3]) << 32 | descriptor[2];
    return Node->Functions.FuncCheckSctpCrc(Node, first, second, expected, Buffers->Receive, Pass);
}

KEP_STATUS RunSctpTest(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, KEP_LINK_SETTINGS *LinkSettings,
                       int32_t *StopFlag, const SctpTest &Test)
{
    KepDebugPrint(BROX_DEBUG_ENGINE, Test.Transmit ? "Starting SCTP TX CRC offload (Checksum insertion) test.\n"
                                                   : "Starting SCTP RX CRC offload (Checksum insertion) test.\n");
    if (Node == nullptr || Parameters == nullptr) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "ERROR: Invalid Adapter Node pointer.\n");
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    (void)_BroxStartAdapterForTest(Node, Parameters, LinkSettings, true);
    const uint32_t remembered = KepGetCurrentRxQueue(handle);
    if (KepSetCurrentRxQueue(handle, 0) != KEP_SUCCESS) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "ERROR: Failed to set RX queue\n");
        return KEP_INVALID_PARAMETER;
    }
    uint32_t amount = 0;
    if (KepGetRxResourceAllocationAmount(handle, &amount) != KEP_SUCCESS) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "%s", Test.AmountFailure);
        return KEP_INVALID_PARAMETER;
    }
    (void)KepSetTxDescriptorType(handle, kAdvancedDescriptors);
    (void)KepSetRxDescriptorType(handle, kAdvancedDescriptors);
    _BroxFeatureLinkSetup(Node, Parameters, LinkSettings, StopFlag);
    if (!Test.Transmit) {
        KepDebugPrint(BROX_DEBUG_ENGINE, "Starting SCTP RX CRC offload test.\n");
    }
    Node->TestProgress = kProgressStarted;
    KEP_STATUS result = KEP_SUCCESS;
    {
        BROX_FEATURE_BUFFERS buffers;
        if (!buffers.Allocated()) {
            KepDebugPrint(BROX_DEBUG_FEATURE_RESOURCE, "Not enough space for TxPacket or RxBuffer.\n");
            result = KEP_STATUS_NOT_ENOUGH_SPACE;
        } else {
            const uint32_t f = Parameters->EnableOffloads;
            Parameters->PacketFormat = (f & BROX_OFFLOAD_VARIANT_CTS_L2) != 0 ? 0xFF310001u
                                       : (f & BROX_OFFLOAD_VARIANT_SIA) != 0  ? 0xFF340001u
                                                                              : 0xFF0C0001u;
            const uint32_t passes = Test.Transmit ? 1 : 2;
            for (uint32_t pass = 0; pass < passes && result == KEP_SUCCESS; pass++) {
                if (!Test.Transmit) {
                    KepDebugPrint(BROX_DEBUG_ENGINE, "Testing SCTP RX CRC offload: Test Pass - %d.\n",
                                  static_cast<int>(pass));
                }
                for (uint32_t round = 0; round < kRounds && result == KEP_SUCCESS; round++) {
                    result = Round(Node, Parameters, Test, &buffers, amount, pass);
                }
            }
        }
    }
    (void)KepSetOffloadMode(handle, 0);
    if (KepSetCurrentRxQueue(handle, remembered) != KEP_SUCCESS) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "ERROR: Failed to restore RX queue selection\n");
        return KEP_INVALID_PARAMETER;
    }
    (void)KepStopAdapter(handle);
    return result;
}
} // namespace

KEP_STATUS _BroxGenericTestSctpTxCrcOffload(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                            KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag)
{
    return RunSctpTest(Node, Parameters, LinkSettings, StopFlag, kTransmitTest);
}

KEP_STATUS _BroxGenericTestSctpRxCrcOffload(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                            KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag)
{
    return RunSctpTest(Node, Parameters, LinkSettings, StopFlag, kReceiveTest);
}

KEP_STATUS _BroxJudgeSctpTxCrc(uint32_t PacketCrc, uint32_t ExpectedCrc, bool CrcError)
{
    KepDebugPrint(KEP_DEBUG_DIAG, "\nPacketChecksum in Rx'd buffer = %08X\n", PacketCrc);
    if (!CrcError && PacketCrc == ExpectedCrc) {
        KepDebugPrint(KEP_DEBUG_DIAG, "SCTP Tx CRC offload passed.\n");
        return KEP_SUCCESS;
    }
    KepDebugPrint(KEP_DEBUG_DIAG, "SCTP CRC offload failed.\n");
    KepDebugPrint(KEP_DEBUG_DIAG, "Checksum = %08X.  Expected checksum = %08X.\n", PacketCrc, ExpectedCrc);
    return BROX_STATUS_PACKET_VALIDATION_FAILED;
}

KEP_STATUS _BroxJudgeSctpRxCrc(bool CrcError, uint32_t Pass)
{
    if (Pass == 1) {
        KepDebugPrint(KEP_DEBUG_DIAG, CrcError ? "TestPass1: SCTP CRC error bit set passed.\n"
                                               : "TestPass1: SCTP CRC error bit set failed.\n");
        return CrcError ? KEP_SUCCESS : BROX_STATUS_PACKET_VALIDATION_FAILED;
    }
    KepDebugPrint(KEP_DEBUG_DIAG, !CrcError ? "TestPass 0: SCTP CRC error bit not set passed.\n"
                                            : "TestPass 0: SCTP CRC error bit not set failed.\n");
    return !CrcError ? KEP_SUCCESS : BROX_STATUS_PACKET_VALIDATION_FAILED;
}
