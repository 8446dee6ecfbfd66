// Parameter records and test packets built from them, for the test entries
// and the library's callers.
#include <algorithm>

#include "broxdiag_engine.h"
#include "broxpacket.h"
#include "broxsupport.h"
#include "kepos_memory.h"

namespace {

const uint8_t kBroadcast[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

}  // namespace

BROX_TXRX_PARAMETERS *BroxAllocateTxrxParameters(uint8_t Preset)
{
    auto *parameters = static_cast<BROX_TXRX_PARAMETERS *>(KEP_ALLOCATE(sizeof(BROX_TXRX_PARAMETERS)));
    if (parameters != nullptr && Preset != 0) {
        parameters->ClearStatsCounts = 1;
        parameters->PacketFormat = BROX_PRESET_PACKET_FORMAT;
    }
    return parameters;
}

uint32_t BroxBuildTransmitPacket(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                 const uint8_t *Destination, uint32_t PayloadSize, const uint8_t *Payload,
                                 uint8_t *Buffer)
{
    if (Node == nullptr || Parameters == nullptr || Buffer == nullptr) {
        return 0;
    }
    return BroxBuildTestPacket(Node, Parameters, Destination != nullptr ? Destination : kBroadcast,
                               std::min(PayloadSize, BROX_MAX_TEST_PAYLOAD), Payload, Buffer);
}

uint32_t BroxBuildCustomPacket(BROX_ADAPTER_NODE *Node, const uint8_t *Destination, uint32_t PacketType,
                               uint32_t PacketVariant, uint32_t PacketSize, const uint8_t *Payload,
                               uint32_t PayloadSize, uint8_t *Buffer)
{
    if (Node == nullptr || Buffer == nullptr) {
        return 0;
    }
    BROX_TXRX_PARAMETERS *parameters = BroxAllocateTxrxParameters(1);
    if (parameters == nullptr) {
        return 0;
    }
    parameters->PacketSize = PacketSize;
    parameters->PacketFormat = BROX_CUSTOM_PACKET_FORMAT_BITS | (static_cast<uint64_t>(PacketType) << 16) | PacketVariant;
    uint32_t length = BroxBuildTransmitPacket(Node, parameters, Destination, PayloadSize, Payload, Buffer);
    KEP_FREE(parameters);
    return length;
}

uint32_t _BroxBuildCustomPacket(BROX_ADAPTER_NODE *Node, const uint8_t *Destination, uint32_t PacketType,
                                uint32_t Pattern, uint32_t PacketSize, const uint8_t *UserData,
                                uint32_t UserDataLength, uint8_t *Buffer)
{
    return BroxBuildCustomPacket(Node, Destination, PacketType, Pattern, PacketSize, UserData, UserDataLength, Buffer);
}

bool BroxPollForValidLinkState(BROX_ADAPTER_NODE *Node, int32_t *StopFlag, uint32_t TimeoutMilliseconds)
{
    if (Node == nullptr) {
        return false;
    }
    return _BroxPollForValidLinkState(Node, StopFlag, TimeoutMilliseconds, false);
}
