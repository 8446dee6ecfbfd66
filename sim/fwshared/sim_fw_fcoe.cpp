// FCoE frames of the emulators: the FC header's place, the FC CRC that
// completes a frame on transmit, and the exchange that steers one on
// receive.
#include "sim_fw_fcoe.h"

#include "sim_fw_common.h"

namespace {
constexpr uint16_t kEthertypeFcoe = 0x8906u, kEthertypeVlan = 0x8100u;
// The EtherType follows two 6-byte MAC addresses; a VLAN tag pushes it back by 4 bytes.
constexpr size_t kEthertypeAt = 12, kVlanTag = 4, kFcoeHeader = 14;
constexpr size_t kCrcBytes = 4, kTrailer = 4;
constexpr size_t kFrameControlAt = 9, kOriginatorAt = 16, kResponderAt = 18;  // in the FC header
constexpr uint8_t kExchangeContext = 0x80u;  // F_CTL bit 23, in its first byte
constexpr uint32_t kCrcSpoiled = 0x1u;

// Network byte order, unlike the little-endian descriptor fields; the caller must have checked
// that At + 1 lies inside the frame.
uint16_t Be16(const std::vector<uint8_t> &Frame, size_t At)
{
    return static_cast<uint16_t>(Frame[At] << 8 | Frame[At + 1]);
}
} // namespace

size_t SimFwFcoeHeaderStart(const std::vector<uint8_t> &frame)
{
    size_t at = kEthertypeAt;
    if (frame.size() >= at + 2 && Be16(frame, at) == kEthertypeVlan) {
        at += kVlanTag;
    }
    // The size test comes first so that Be16 never reads past a short frame. The FC header starts
    // at 28 untagged or 32 tagged, so 0 is free to mean no FCoE frame.
    if (frame.size() < at + 2 + kFcoeHeader || Be16(frame, at) != kEthertypeFcoe) {
        return 0;
    }
    return at + 2 + kFcoeHeader;
}

uint32_t SimFwFcCrc(const uint8_t *data, size_t length)
{
    // Starting from all ones and inverting at the end makes an empty run give 0.
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; i++) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; bit++) {
            crc = (crc >> 1) ^ ((crc & 1u) != 0 ? 0xEDB88320u : 0u);
        }
    }
    return ~crc;
}

void SimFwFcoeComplete(const SimDevice *device, std::vector<uint8_t> *frame)
{
    const size_t start = SimFwFcoeHeaderStart(*frame);
    if (start == 0 || SimFwFaultSet(device, "fcoe_crc_off")) {
        return;
    }
    // The CRC runs to the current end of the frame, so it must be taken before anything is
    // appended; a second call on the same frame would cover the first CRC and trailer too.
    uint32_t crc = SimFwFcCrc(frame->data() + start, frame->size() - start);
    if (SimFwFaultSet(device, "fcoe_crc_bad")) {
        crc ^= kCrcSpoiled;
    }
    for (size_t i = 0; i < kCrcBytes; i++) {
        frame->push_back(static_cast<uint8_t>(crc >> (8 * i)));
    }
    frame->insert(frame->end(), kTrailer, 0);
}

SimFwFcoeExchange SimFwFcoeExchangeOf(const std::vector<uint8_t> &frame)
{
    SimFwFcoeExchange exchange;
    const size_t start = SimFwFcoeHeaderStart(frame);
    // The last field read ends 20 bytes into the FC header, so an untagged frame needs 28 + 20 =
    // 48 bytes; a shorter one returns with valid false and zero ids.
    if (start == 0 || frame.size() < start + kResponderAt + 2) {
        return exchange;
    }
    exchange.valid = true;
    // F_CTL is three bytes, most significant first, so its bit 23 is the top bit of the byte at 9.
    exchange.responder = (frame[start + kFrameControlAt] & kExchangeContext) != 0;
    exchange.originatorId = Be16(frame, start + kOriginatorAt);
    exchange.responderId = Be16(frame, start + kResponderAt);
    return exchange;
}
