// The multiple-adapter transmit/receive engine and the lock-step engine
// over the multi-adapter table.
#include "broxeng_multi.h"

#include <cstring>
#include <memory>
#include <vector>

#include "broxapi.h"
#include "broxdiag_txrx.h"
#include "broxeng_lockstep.h"
#include "broxeng_lockstep_i.h"
#include "broxeng_txrx.h"
#include "broxpacket.h"
#include "broxsupport.h"
#include "devicegen_i.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "keplink.h"
#include "keptxrx.h"

namespace {
constexpr uint32_t kRoleReceiveThenSend = 1;
constexpr uint32_t kRoleSendOnly = 2;
constexpr uint32_t kRoleReceiveOnly = 3;
constexpr uint32_t kShortestFrame = 13;
constexpr uint32_t kDefaultPacingUs = 100;
constexpr uint32_t kLockStepPacingUs = 2;
constexpr uint32_t kLastPiece = 0x1;
constexpr uint32_t kMorePieces = 0x0;
constexpr uint32_t kCleanEndOfPacket = BROX_RX_DESCRIPTOR_END_OF_PACKET;

bool Receives(uint32_t Role) { return Role == kRoleReceiveThenSend || Role == kRoleReceiveOnly; }
bool Sends(uint32_t Role) { return Role == kRoleReceiveThenSend || Role == kRoleSendOnly; }

void Pace(const BROX_TXRX_PARAMETERS *Parameters, uint32_t Default)
{
    if (!Parameters->TxPacketPacingDisabled) {
        const uint32_t pacing = Parameters->PacketPacingMicrosecondValue;
        KepDelayMicroseconds(pacing != 0 ? pacing : Default);
    }
}

// One packet received in pieces until a clean end of packet: counted good
// or bad; nothing counted when a receive fails.
void ReceiveInPieces(BROX_ADAPTER_NODE *Node, const BROX_TXRX_PARAMETERS *Parameters, const uint8_t *Copy,
                     uint8_t *Buffer)
{
    bool good = true;
    for (bool first = true;; first = false) {
        uint32_t length = BROX_MULTI_PIECE_SIZE;
        uint32_t descriptor = 0;
        if (KepReceiveData(Node->AdapterHandle, Buffer, &length, &descriptor) != KEP_SUCCESS) {
            return;
        }
        bool addressed = true;
        if (first && !Parameters->AcceptBroadcastPackets) {
            addressed = length > kShortestFrame && std::memcmp(Buffer, Node->MacAddress, 6) == 0;
            good = good && addressed;
        }
        if (Parameters->VerifyReceiveData && addressed &&
            !_BroxComparePacketData(Node, Buffer, length, Copy, BROX_MULTI_PIECE_SIZE,
                                    Parameters->PacketVerifyPercentage)) {
            good = false;
        }
        if (descriptor == kCleanEndOfPacket) {
            break;
        }
    }
    BroxCount(Node, good ? BROX_STATISTIC_PACKETS_RECEIVED : BROX_STATISTIC_BAD_PACKETS_RECEIVED);
}

// The row's copy handed over in pieces of at most 2,048 bytes.
void SendInPieces(BROX_ADAPTER_NODE *Node, const BROX_TXRX_PARAMETERS *Parameters, uint8_t *Copy, uint32_t Length)
{
    bool sent = true;
    for (uint32_t offset = 0; offset < Length; offset += BROX_MULTI_PIECE_SIZE) {
        const uint32_t piece = Length - offset < BROX_MULTI_PIECE_SIZE ? Length - offset : BROX_MULTI_PIECE_SIZE;
        uint32_t options = offset + piece >= Length ? kLastPiece : kMorePieces;
        // Each call is handed the start of the copy, which holds the
        // packet's first 2,048 bytes.
        sent = sent && KepTransmitData(Node->AdapterHandle, Copy, piece, &options) == KEP_SUCCESS;
    }
    if (sent) {
        (void)_BroxCountTransmittedPacket(Node, Parameters);
    }
}
} // namespace

KEP_STATUS _BroxGenericTestMultipleAdapterTxRx(BROX_TXRX_PARAMETERS *Parameters, KEP_LINK_SETTINGS *LinkSettings,
                                               uint32_t PacketSize, const uint8_t *Payload, int32_t *StopFlag)
{
    BROX_MULTI_ADAPTER_ENTRY *rows = BroxGetMultipleAdapterTable();
    const uint32_t count = BroxGetMultipleAdapterCount();
    if (count == 0) {
        return BROX_ENGINE_BAD_ARGUMENTS;
    }
    for (uint32_t i = 0; i < count; i++) {
        if (rows[i].Node == nullptr) {
            return BROX_ENGINE_BAD_ARGUMENTS;
        }
    }
    for (uint32_t i = 0; i < count; i++) {
        KEP_ADAPTER_HANDLE handle = rows[i].Node->AdapterHandle;
        if (LinkSettings != nullptr) {
            (void)KepResetLink(handle, LinkSettings, nullptr);
        }
        (void)KepStartAdapter(handle);
        (void)KepSetTransmitUnit(handle, true);
        (void)KepSetReceiveUnit(handle, true);
        _BroxSelectTestQueue(rows[i].Node, Parameters, true);
        _BroxSelectTestQueue(rows[i].Node, Parameters, false);
    }
    const KEP_STATUS status = _BroxGenericMultipleAdapterTxRx(Parameters, PacketSize, Payload, StopFlag);
    for (uint32_t i = 0; i < count; i++) {
        (void)KepStopAdapter(rows[i].Node->AdapterHandle);
    }
    return status;
}

KEP_STATUS _BroxGenericMultipleAdapterTxRx(BROX_TXRX_PARAMETERS *Parameters, uint32_t PacketSize,
                                           const uint8_t *Payload, int32_t *StopFlag)
{
    BROX_MULTI_ADAPTER_ENTRY *rows = BroxGetMultipleAdapterTable();
    const uint32_t count = BroxGetMultipleAdapterCount();
    if (count == 0 || Parameters == nullptr) {
        return BROX_ENGINE_BAD_ARGUMENTS;
    }
    bool anyRole = false;
    for (uint32_t i = 0; i < count; i++) {
        if (rows[i].Role == 0) {
            continue;
        }
        anyRole = true;
        KepDebugPrint(BROX_DEBUG_ENGINE, "Polling for link on adapter %d\n", i);
        if (!_BroxPollForValidLinkState(rows[i].Node, StopFlag, 0, Parameters->IgnoreLinkStatus != 0)) {
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Adapter %d does not have link, breaking\n", i);
            return KEP_STATUS_NO_LINK;
        }
    }
    if (!anyRole) {
        return BROX_ENGINE_BAD_ARGUMENTS;
    }
    KepDebugPrint(BROX_DEBUG_ENGINE, "Adapters have link. Proceeding with the test.\n");
    if (Parameters->PacketSize > BROX_MULTI_MAX_PACKET_SIZE) {
        Parameters->PacketSize = BROX_MULTI_MAX_PACKET_SIZE;
    }
    BroxEngineBuffer received(BROX_MULTI_PIECE_SIZE);
    BroxEngineBuffer packet;
    std::vector<std::unique_ptr<BroxEngineBuffer>> copies;
    for (uint32_t i = 0; i < count; i++) {
        copies.push_back(std::make_unique<BroxEngineBuffer>(BROX_MULTI_PIECE_SIZE));
        if (!*copies.back()) {
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "_BroxGenericMultipleAdapterTxRx: Allocation of TxPacket[%d] failed!\n",
                          i);
            return BROX_ENGINE_BAD_ARGUMENTS;
        }
    }
    if (!received || !packet) {
        return BROX_ENGINE_BAD_ARGUMENTS;
    }
    for (uint32_t i = 0; i < count; i++) {
        (void)BroxClearStatistics(rows[i].Node);
        rows[i].Node->TestProgress = BROX_LOCKSTEP_PROGRESS;
    }
    std::vector<uint32_t> lengths(count, 0);
    std::vector<bool> built(count, false);
    uint32_t index = 0;
    for (uint32_t i = 0; !BroxStopRequested(StopFlag); i = (i + 1) % count) {
        BROX_MULTI_ADAPTER_ENTRY &row = rows[i];
        if (row.Role == 0) {
            continue;
        }
        uint8_t *copy = copies[i]->Bytes();
        if (!built[i] || Parameters->GenerateRandomPacketData || Parameters->GenerateRandomPayloadData) {
            (void)_BroXsetIpSec(row.Node, Parameters, index++);
            lengths[i] = BroxBuildTestPacket(row.Node, Parameters, row.DestinationMacAddress, PacketSize, Payload,
                                             packet.Bytes());
            std::memcpy(copy, packet.Bytes(), BROX_MULTI_PIECE_SIZE);
            built[i] = true;
        }
        if (Receives(row.Role)) {
            ReceiveInPieces(row.Node, Parameters, copy, received.Bytes());
        }
        if (Sends(row.Role)) {
            SendInPieces(row.Node, Parameters, copy, lengths[i]);
        }
        Pace(Parameters, kDefaultPacingUs);
        if (!BroxWithoutLimit(Parameters->PacketsToSend) &&
            BroxCounter(row.Node, BROX_STATISTIC_PACKETS_SENT) == Parameters->PacketsToSend) {
            return KEP_SUCCESS;
        }
    }
    return KEP_SUCCESS;
}

KEP_STATUS _BroxGenericMultiTransmitAndReceiveLockStep(BROX_TXRX_PARAMETERS *Parameters, int32_t *StopFlag)
{
    BROX_MULTI_ADAPTER_ENTRY *rows = BroxGetMultipleAdapterTable();
    const uint32_t count = BroxGetMultipleAdapterCount();
    if (count == 0 || Parameters == nullptr) {
        return BROX_ENGINE_BAD_ARGUMENTS;
    }
    for (uint32_t i = 0; i < count; i++) {
        _BroxSelectTestQueue(rows[i].Node, Parameters, true);
        _BroxSelectTestQueue(rows[i].Node, Parameters, false);
        if (!_BroxPollForValidLinkState(rows[i].Node, StopFlag, 0, Parameters->IgnoreLinkStatus != 0)) {
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "_BroxGenericMultiTransmitAndReceiveLockStep: No link adapter %d.\n",
                          i);
            rows[i].NoLink = 1;
            return KEP_STATUS_NO_LINK;
        }
    }
    BroxEngineBuffer received;
    std::vector<std::unique_ptr<BroxEngineBuffer>> packets;
    for (uint32_t i = 0; i < count; i++) {
        packets.push_back(std::make_unique<BroxEngineBuffer>());
        if (!*packets.back()) {
            return BROX_ENGINE_BAD_ARGUMENTS;
        }
    }
    if (!received) {
        return BROX_ENGINE_BAD_ARGUMENTS;
    }
    std::vector<uint32_t> lengths(count, 0);
    std::vector<bool> built(count, false);
    std::vector<BroxPacketLimits> limits(count);
    for (uint32_t i = 0; i < count; i++) {
        _BroxStartPacketLimits(rows[i].Node, Parameters, 0, &limits[i]);
    }
    bool lastFailed = false;
    uint32_t index = 0;
    for (uint32_t i = 0; !BroxStopRequested(StopFlag); i = (i + 1) % count) {
        BROX_MULTI_ADAPTER_ENTRY &row = rows[i];
        if (row.Role == 0) {
            continue;
        }
        BROX_ADAPTER_NODE *node = row.Node;
        KEP_ADAPTER_HANDLE handle = node->AdapterHandle;
        node->TestProgress = BROX_LOCKSTEP_PROGRESS;
        uint8_t *packet = packets[i]->Bytes();
        if (!built[i] || Parameters->GenerateRandomPacketData || Parameters->GenerateRandomPayloadData) {
            (void)_BroXsetIpSec(node, Parameters, index++);
            lengths[i] = BroxBuildTestPacket(node, Parameters, row.DestinationMacAddress, 0, nullptr, packet);
            built[i] = true;
        }
        uint32_t options = BROX_TX_OPTIONS_DEFAULT;
        if (KepTransmitData(handle, packet, lengths[i], &options) == KEP_SUCCESS) {
            (void)_BroxCountTransmittedPacket(node, Parameters);
        }
        Pace(Parameters, kLockStepPacingUs);
        const uint32_t queue = KepGetCurrentRxQueue(handle);
        lastFailed = true;
        if (_BroxPollForReceivedPackets(node, queue, BROX_RECEIVE_POLL_TIMEOUT) != 0) {
            uint32_t length = BROX_LOCKSTEP_BUFFER_SIZE;
            if (KepReceiveDataOnQueue(handle, queue, received.Bytes(), &length, 0) == KEP_SUCCESS) {
                lastFailed = false;
                if (!Parameters->VerifyReceiveData ||
                    _BroxComparePacketData(node, received.Bytes(), length, packet, lengths[i],
                                           Parameters->PacketVerifyPercentage)) {
                    BroxCount(node, BROX_STATISTIC_PACKETS_RECEIVED);
                }
            }
        } else {
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Expected packet not received.\n");
        }
        if (_BroxPacketLimitsReached(node, Parameters, &limits[i], kBroxRxDoneFormat)) {
            break;
        }
    }
    return lastFailed ? BROX_ENGINE_BAD_ARGUMENTS : KEP_SUCCESS;
}

KEP_STATUS _BroxLaunchMultipleAdapterExternalLoopback(BROX_TXRX_PARAMETERS *Parameters, uint32_t Argument,
                                                      int32_t *StopFlag)
{
    if (Parameters == nullptr || StopFlag == nullptr) {
        return BROX_ENGINE_BAD_ARGUMENTS;
    }
    BROX_MULTI_ADAPTER_ENTRY *rows = BroxGetMultipleAdapterTable();
    const uint32_t count = BroxGetMultipleAdapterCount();
    for (uint32_t i = 0; i < count; i++) {
        const KEP_STATUS status = BroxCallExternalLoopbackSetup(rows[i].Node, Argument, Parameters);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE,
                          "_BroxLaunchMultipleAdapterExternalLoopback: Setup External Failed\n");
            return status;
        }
    }
    return _BroxGenericMultiTransmitAndReceiveLockStep(Parameters, StopFlag);
}
