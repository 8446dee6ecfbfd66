// The queue of the next packet, one packet sent by the method the test's
// parameters choose, and the count of what was sent.
#include "broxdiag_txrx.h"
#include "devicegen_i.h"
#include "kepfunctiontable.h"
#include "kepmactypefacts.h"
#include "kepmactypes.h"
#include "kepoffload.h"
#include "kepos_time.h"
#include "keptxrx.h"

namespace {
// The last queue chosen while a test asks for every queue in turn; shared
// by every node and test of the program.
uint32_t g_txRotation = 0;
uint32_t g_rxRotation = 0;

constexpr uint32_t kMinimumPacing = 2;
// Some generations of revision 0 send whole 128-byte blocks.
constexpr uint32_t kBlock = 128;

uint32_t Advance(uint32_t Counter, uint32_t Count) { return Counter + 1 < Count ? Counter + 1 : 0; }

bool SendsWholeBlocks(BROX_ADAPTER_NODE *Node)
{
    return KepMacTypeHasTraits(KepGetMacType(Node->AdapterHandle), KEP_MAC_TRAIT_WHOLE_TX_BLOCKS) &&
           Node->PciDevice.RevisionId == 0;
}

uint32_t BlockLength(uint32_t Length) { return Length < kBlock ? kBlock : Length - Length % kBlock; }

bool AllZero(const uint64_t (&Words)[2]) { return Words[0] == 0 && Words[1] == 0; }
} // namespace

void _BroxResetQueueRotationForTest(void)
{
    g_txRotation = 0;
    g_rxRotation = 0;
}

void _BroxSelectTestQueue(BROX_ADAPTER_NODE *Node, const BROX_TXRX_PARAMETERS *Parameters, bool Transmit)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    if (Transmit) {
        const uint32_t current = KepGetCurrentTxQueue(handle);
        const uint32_t count = KepGetTxQueueCount(handle);
        if (Parameters->TxQueueNumber == BROX_EVERY_QUEUE) {
            g_txRotation = Advance(g_txRotation, count);
            (void)KepSetCurrentTxQueue(handle, g_txRotation);
        } else if (Parameters->TxQueueNumber != current) {
            (void)KepSetCurrentTxQueue(handle, Parameters->TxQueueNumber);
        }
        return;
    }
    const uint32_t count = KepGetRxQueueCount(handle);
    if (Parameters->RxQueueNumber != BROX_EVERY_QUEUE) {
        (void)KepSetCurrentRxQueue(handle, Parameters->RxQueueNumber);
        return;
    }
    if (g_rxRotation >= count) {
        return;
    }
    // The attempts run from the queue after the last one chosen up to the
    // last queue; the wrap back to 0 ends this packet's search (queue 0 is
    // a candidate only on a single-queue adapter), so that the next
    // rotation starts again at queue 1.
    const uint32_t attempts = count - g_rxRotation;
    for (uint32_t attempt = 0; attempt < attempts; attempt++) {
        g_rxRotation = Advance(g_rxRotation, count);
        if (g_rxRotation == 0 && count > 1) {
            return;
        }
        if (KepIsQueueEnabled(handle, g_rxRotation, false)) {
            (void)KepSetCurrentRxQueue(handle, g_rxRotation);
            return;
        }
    }
}

KEP_STATUS _BroxCountTransmittedPacket(BROX_ADAPTER_NODE *Node, const BROX_TXRX_PARAMETERS *Parameters)
{
    if (Parameters->UseBroxHardwareStats && Node->Functions.FuncCountTransmittedPacket != nullptr) {
        const KEP_STATUS status = Node->Functions.FuncCountTransmittedPacket(Node, Parameters);
        if (status != KEP_STATUS_NOT_IMPLEMENTED) {
            return status;
        }
    }
    if (Node->PerQueueThreadData != nullptr) {
        static_cast<BROX_PER_QUEUE_THREAD_DATA *>(Node->PerQueueThreadData)[0].PacketsSent++;
    }
    BroxCount(Node, BROX_STATISTIC_PACKETS_SENT);
    return KEP_SUCCESS;
}

KEP_STATUS _BroxSendOnePacket(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, uint32_t Queue,
                              uint8_t *Packet, uint32_t Length, uint32_t *TransmitOptions)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    uint32_t localOptions = BROX_TX_OPTIONS_DEFAULT;
    uint32_t *options = TransmitOptions != nullptr ? TransmitOptions : &localOptions;
    const bool wholeBlocks = SendsWholeBlocks(Node);
    if (wholeBlocks) {
        Length = BlockLength(Length);
    }
    KEP_STATUS status = KEP_SUCCESS;
    if (Parameters->UseTxDescriptors && !AllZero(Parameters->TxContextDescriptor)) {
        status = KepTransmitContextDescriptorOnQueue(handle, Queue, Parameters->TxContextDescriptor);
        if (status != KEP_SUCCESS) {
            return status;
        }
    }
    uint64_t &second = Parameters->TxDataDescriptor[1];
    if (Parameters->UseTxDescriptors && second != 0) {
        // The template's buffer length, when it names one, is the length sent.
        const uint32_t bufferLength = static_cast<uint32_t>(second & 0xFFFFu);
        if (bufferLength != 0) {
            Length = wholeBlocks ? BlockLength(bufferLength) : bufferLength;
            second = (second & ~0xFFFFull) | (Length & 0xFFFFu);
        }
        status = Parameters->ConfirmEveryTransmit
                     ? KepTransmitDataAndDescriptorAndConfirmOnQueue(handle, Queue, Packet, Length, BROX_CONFIRM_WAIT,
                                                                     Parameters->TxDataDescriptor, options)
                     : KepTransmitDataAndDescriptorOnQueue(handle, Queue, Packet, Length,
                                                           Parameters->TxDataDescriptor, options);
    } else {
        status = Parameters->ConfirmEveryTransmit
                     ? KepTransmitDataAndConfirmOnQueue(handle, Queue, Packet, Length, BROX_CONFIRM_WAIT, options)
                     : KepTransmitDataOnQueue(handle, Queue, Packet, Length, options);
    }
    if (status != KEP_SUCCESS) {
        return status;
    }
    (void)_BroxCountTransmittedPacket(Node, Parameters);
    if (Node->PerQueueThreadData != nullptr) {
        _BroxSelectTestQueue(Node, Parameters, true);
    }
    if (!Parameters->TxPacketPacingDisabled) {
        const uint32_t pacing = Parameters->PacketPacingMicrosecondValue;
        KepDelayMicroseconds(pacing != 0 ? pacing : kMinimumPacing);
    }
    return KEP_SUCCESS;
}
