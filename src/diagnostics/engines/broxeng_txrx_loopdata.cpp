// The loopback-data test: 802.3 frames of random sizes whose payload is a
// counting pattern, each sent and the waiting one received and compared
// with that pattern.
#include <algorithm>
#include <cstring>

#include "broxeng_txrx_i.h"
#include "broxpacket.h"
#include "devicegen_i.h"
#include "kepfunctiontable.h"
#include "kepos_debug.h"
#include "keptxrx.h"

namespace {
constexpr uint32_t kHeaderLength = 14;
constexpr uint32_t kBytesPerDumpLine = 8;

void DumpReceived(const uint8_t *Packet, uint32_t Length)
{
    for (uint32_t i = kHeaderLength; i < Length; i++) {
        if ((i - kHeaderLength) % kBytesPerDumpLine == 0) {
            KepDebugPrint(BROX_DEBUG_ENGINE, "\n    ");
        }
        KepDebugPrint(BROX_DEBUG_ENGINE, "%02X ", Packet[i]);
    }
    KepDebugPrint(BROX_DEBUG_ENGINE, "\n-- END OF RX PACKET DATA---\n");
}
} // namespace

KEP_STATUS _BroxGenericTestLoopbackData(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                        uint8_t *Destination, int32_t *StopFlag)
{
    if (Node == nullptr || Parameters == nullptr || Destination == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    if (KepStartAdapter(handle) != KEP_SUCCESS) {
        return KEP_INVALID_PARAMETER;
    }
    (void)KepSetTransmitUnit(handle, true);
    (void)KepSetReceiveUnit(handle, true);
    if (!_BroxPollForValidLinkState(Node, StopFlag, 0, Parameters->IgnoreLinkStatus != 0)) {
        return KEP_INVALID_PARAMETER;
    }
    BroxBuffer packet = BroxAllocateBuffer();
    BroxBuffer receive = BroxAllocateBuffer();
    BroxBuffer expected = BroxAllocateBuffer();
    if (!packet || !receive || !expected) {
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    Parameters->GenerateRandomPacketSize = 1;
    Parameters->PacketFormat = BROX_FORMAT_LENGTH_FRAME;
    std::memcpy(Destination, kBroxBroadcastAddress, sizeof kBroxBroadcastAddress);
    for (uint32_t i = 0; i + kHeaderLength < BROX_ENGINE_BUFFER_SIZE; i++) {
        expected.get()[kHeaderLength + i] = static_cast<uint8_t>(i);
    }
    _BroxDetermineAndRunTxRxCallback(Node);
    Node->TestProgress = BROX_PROGRESS_TRANSMITTING_AND_RECEIVING;
    KEP_STATUS remembered = KEP_INVALID_PARAMETER;
    KEP_STATUS last = KEP_SUCCESS;
    while (!BroxStopRequested(StopFlag)) {
        // The periodic callback between cycles is the caller's way in: the
        // OS layer runs a test to its end on the caller's thread.
        _BroxDetermineAndRunTxRxCallback(Node);
        if (BroxStopRequested(StopFlag)) {
            break;
        }
        const uint32_t length = BroxBuildTestPacket(Node, Parameters, Destination, 0, nullptr, packet.get());
        _BroxSelectTestQueue(Node, Parameters, true);
        const uint32_t queue = KepGetCurrentTxQueue(handle);
        last = _BroxSendOnePacket(Node, Parameters, queue, packet.get(), length, nullptr);
        if (last != KEP_SUCCESS) {
            KepDebugPrint(BROX_DEBUG_ENGINE, "KepTransmitDataAndConfirm on queue %d failed code %08x, %s\n", queue,
                          last, KepGetStatusCodeText(last));
        }
        uint32_t waiting = 0;
        (void)KepGetReceiveResourceCount(handle, &waiting);
        if (waiting == 0) {
            remembered = BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED;
            continue;
        }
        _BroxSelectTestQueue(Node, Parameters, false);
        uint32_t received = BROX_ENGINE_BUFFER_SIZE;
        last = KepReceiveData(handle, receive.get(), &received, nullptr);
        if (last != KEP_SUCCESS) {
            continue;
        }
        BroxCount(Node, BROX_STATISTIC_PACKETS_RECEIVED);
        // The type field carries the length of the data after the header.
        const uint32_t carried = static_cast<uint32_t>(receive.get()[12]) << 8 | receive.get()[13];
        const uint32_t compared = std::min(kHeaderLength + carried, BROX_ENGINE_BUFFER_SIZE);
        if (!_BroxComparePacketData(Node, receive.get(), compared, expected.get(), compared, 100)) {
            DumpReceived(receive.get(), received);
            return remembered;
        }
    }
    return last == KEP_SUCCESS ? KEP_SUCCESS : remembered;
}
