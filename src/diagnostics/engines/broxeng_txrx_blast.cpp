// The custom blast: packets built once (their payloads read from a packet
// file, or none) and loaded into the blast rings of every transmit queue;
// the blast loop then only re-arms each queue's ring and counts what the
// hardware took.
#include <cstdio>
#include <memory>
#include <vector>

#include "broxeng_txrx_i.h"
#include "broxpacket.h"
#include "devicegen_i.h"
#include "kepfunctiontable.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "keptxrx.h"

namespace {
constexpr uint32_t kSettleAfterTestMs = 2;
constexpr uint32_t kShortestFrame = 14;

using BroxFile = std::unique_ptr<FILE, int (*)(FILE *)>;

// The payloads of Count packets read in turn from the packet file (read
// again from its start when it holds fewer), each at most Room bytes. A
// file that cannot be opened, or a record without a byte, loads nothing.
KEP_STATUS ReadPayloads(const char *Path, uint64_t Count, uint32_t Room, std::vector<std::vector<uint8_t>> *Payloads)
{
    BroxFile file(Path != nullptr ? std::fopen(Path, "r") : nullptr, std::fclose);
    if (!file) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Custom blast: the packet file %s cannot be opened\n",
                      Path != nullptr ? Path : "(none)");
        return KEP_STATUS_NO_SUCH_FILE;
    }
    std::vector<uint8_t> buffer(Room);
    for (uint64_t packet = 0; packet < Count; packet++) {
        const uint32_t read = Room != 0 ? _BroxReadHexPayload(file.get(), buffer.data(), Room) : 0;
        if (read == 0) {
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE,
                          "Custom blast: packet %llu of the packet file %s holds no hexadecimal byte\n",
                          static_cast<unsigned long long>(packet), Path);
            return KEP_INVALID_PARAMETER;
        }
        Payloads->emplace_back(buffer.begin(), buffer.begin() + read);
    }
    return KEP_SUCCESS;
}

// Builds the packets (one per payload, or PacketsToSend without payload).
KEP_STATUS BuildPackets(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, const uint8_t *Destination,
                        const char *PacketFile, std::vector<std::vector<uint8_t>> *Packets)
{
    const uint32_t size = Parameters->PacketSize;
    std::vector<uint8_t> packet(BROX_ENGINE_BUFFER_SIZE > size ? BROX_ENGINE_BUFFER_SIZE : size);
    if (BroxPacketPattern(Parameters->PacketFormat) != BROX_FORMAT_VARIANT_FROM_FILE) {
        for (uint64_t n = 0; n < Parameters->PacketsToSend; n++) {
            const uint32_t length = BroxBuildTestPacket(Node, Parameters, Destination, 0, nullptr, packet.data());
            Packets->emplace_back(packet.begin(), packet.begin() + length);
        }
        return KEP_SUCCESS;
    }
    const uint32_t header = _BroxGetDefaultPacketLength(Node, BroxPacketTypeOf(Parameters->PacketFormat));
    std::vector<std::vector<uint8_t>> payloads;
    const KEP_STATUS read =
        ReadPayloads(PacketFile, Parameters->PacketsToSend, size > header ? size - header : 0, &payloads);
    if (read != KEP_SUCCESS) {
        return read;
    }
    for (const std::vector<uint8_t> &payload : payloads) {
        const uint32_t length = header + static_cast<uint32_t>(payload.size());
        Parameters->PacketSize = length > kShortestFrame ? length : kShortestFrame;
        const uint32_t built = BroxBuildTestPacket(Node, Parameters, Destination, static_cast<uint32_t>(payload.size()),
                                                   payload.data(), packet.data());
        Packets->emplace_back(packet.begin(), packet.begin() + built);
    }
    Parameters->PacketSize = size;
    return KEP_SUCCESS;
}

// Fills every descriptor of the blast rings, the packets in turn.
KEP_STATUS LoadBlastRings(BROX_ADAPTER_NODE *Node, const BROX_TXRX_PARAMETERS *Parameters,
                          std::vector<std::vector<uint8_t>> &Packets)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    uint32_t slot = Parameters->PacketSize > kShortestFrame ? Parameters->PacketSize : kShortestFrame;
    for (const std::vector<uint8_t> &packet : Packets) {
        slot = static_cast<uint32_t>(packet.size()) > slot ? static_cast<uint32_t>(packet.size()) : slot;
    }
    uint32_t descriptors = static_cast<uint32_t>(Packets.size());
    const KEP_STATUS allocated = KepAllocateTxBlastResources(handle, slot, &descriptors);
    if (allocated != KEP_SUCCESS) {
        return allocated;
    }
    for (uint32_t n = 0; n < descriptors; n++) {
        std::vector<uint8_t> &packet = Packets[n % Packets.size()];
        const KEP_STATUS loaded = KepLoadTxBlastPacket(handle, packet.data(), static_cast<uint32_t>(packet.size()));
        if (loaded != KEP_SUCCESS) {
            return loaded;
        }
    }
    return KEP_SUCCESS;
}
} // namespace

KEP_STATUS _BroxGenericTestCustomBlast(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                       KEP_LINK_SETTINGS *LinkSettings, const uint8_t *Destination,
                                       const char *PacketFile, int32_t *StopFlag)
{
    if (Node == nullptr || Parameters == nullptr || !BroxIsLimited(Parameters->PacketsToSend) ||
        Parameters->PacketsToSend > UINT32_MAX || Parameters->PacketSize == 0) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    KepDebugPrint(BROX_DEBUG_PARAMETERS, "_BroxGenericTestTransmit: starting the adapter\n");
    (void)_BroxStartAdapterForTest(Node, Parameters, LinkSettings, false);
    Destination = BroxDestinationOrBroadcast(Destination);
    std::vector<std::vector<uint8_t>> packets;
    KEP_STATUS status = BuildPackets(Node, Parameters, Destination, PacketFile, &packets);
    if (status == KEP_SUCCESS) {
        status = LoadBlastRings(Node, Parameters, packets);
    }
    if (status != KEP_SUCCESS) {
        return status;
    }
    KepDebugPrint(BROX_DEBUG_PARAMETERS, "Setting All queues for RX and TX in Custom Blast mode - TxQ=%d / TxQ=%d\n",
                  Parameters->TxQueueNumber, Parameters->RxQueueNumber);
    const uint32_t queues = KepGetTxQueueCount(handle);
    for (uint32_t queue = 0; queue < queues; queue++) {
        (void)KepSetCurrentTxQueue(handle, queue);
    }
    (void)KepSetCurrentRxQueue(handle, Parameters->RxQueueNumber);
    KepDebugPrint(BROX_DEBUG_PARAMETERS, "_BroxGenericTestTransmit: enabling the transmitter\n");
    (void)KepSetTransmitUnit(handle, true);
    Node->TestProgress = BROX_PROGRESS_TRANSMITTING;
    KepDebugPrint(BROX_DEBUG_PARAMETERS, "Custom Packets Blasting Using _BroxCustomBlastTransmit\n");
    status = Node->Functions.FuncCustomBlastTransmit != nullptr
                 ? Node->Functions.FuncCustomBlastTransmit(Node, Parameters, Destination, StopFlag)
                 : BROX_EMPTY_FuncCustomBlastTransmit;
    KepDelayMilliseconds(kSettleAfterTestMs);
    return status;
}

KEP_STATUS _BroxCustomBlastTransmit(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                    const uint8_t * /*Destination*/, int32_t *StopFlag)
{
    if (Node == nullptr || Parameters == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    KepDebugPrint(BROX_DEBUG_PARAMETERS, "Entering _BroxCustomBlastTransmit\n");
    KepDebugPrint(BROX_DEBUG_PARAMETERS, "This routine is used when all the packets are preload from a file and \n");
    KepDebugPrint(BROX_DEBUG_PARAMETERS, "transmitted over again accross multiple Q. \n");
    if (!_BroxPollForValidLinkState(Node, StopFlag, 0, Parameters->IgnoreLinkStatus != 0)) {
        KepDebugPrint(BROX_DEBUG_PARAMETERS, "_BroxTransmitSamePacket: Quitting because no link.\n");
        return KEP_STATUS_NO_LINK;
    }
    _BroxDetermineAndRunTxRxCallback(Node);
    const uint32_t queues = KepGetTxQueueCount(handle);
    while (!BroxStopRequested(StopFlag)) {
        for (uint32_t queue = 0; queue < queues; queue++) {
            uint32_t completed = 0;
            if (KepRearmTxBlastQueue(handle, queue, &completed) != KEP_SUCCESS) {
                break;
            }
            Node->Statistics.Counters[BROX_STATISTIC_PACKETS_SENT] += completed;
            BroxPace(Parameters);
        }
        // The periodic callback between sweeps is the caller's way in: the
        // OS layer runs a test to its end on the caller's thread.
        _BroxDetermineAndRunTxRxCallback(Node);
    }
    return KEP_SUCCESS;
}
