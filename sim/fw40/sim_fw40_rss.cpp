// Receive-side scaling of a 40-gigabit PF: a received frame whose kind the
// hash-type enables name is hashed (Toeplitz, under the first 40 bytes of
// the key at 0x244800 + 128n) and steered by the lookup table at
// 0x240000 + 128n (four entries a register, 128 or, with bit 16 of the
// filter control 0x1C0AC0, 512 entries) into the main VSI's queues: the
// first queue and the count of queue-mapping word 0 (offset bits 8-0, the
// count's power of two in bits 11-9). The hash-type enables are the
// classic packet classes: 0x245900 bit 31 TCP over IPv4; 0x245980 bit 3
// other IPv4, bit 9 TCP over IPv6, bit 12 other IPv6. A key the firmware
// was given (set RSS key) replaces the key registers; a PF lookup table
// the firmware was given is written into the table registers.
#include <algorithm>

#include "sim_fw40_i.h"
#include "sim_fw_rss.h"

namespace {
constexpr uint32_t kKeyBase = 0x244800;
constexpr uint32_t kTableBase = 0x240000;
constexpr uint32_t kRegisterStride = 128;
constexpr uint32_t kFilterControl = 0x1C0AC0;
constexpr uint32_t kLargeTable = 1u << 16;
constexpr uint32_t kHashEnableLow = 0x245900;
constexpr uint32_t kHashEnableHigh = 0x245980;
constexpr uint32_t kTcpIpv4 = 1u << 31;       // class 31, in the low register
constexpr uint32_t kOtherIpv4 = 1u << 3;      // class 35, in the high register
constexpr uint32_t kTcpIpv6 = 1u << 9;        // class 41
constexpr uint32_t kOtherIpv6 = 1u << 12;     // class 44
constexpr uint32_t kQueueMapWord = 32;        // VSI context byte of queue-mapping word 0
constexpr uint32_t kQueueOffsetBits = 0x1FF;
constexpr uint32_t kQueueCountShift = 9;
constexpr uint32_t kQueueCountBits = 0x7;
// Packet types the write-back carries for each hashed kind.
constexpr uint32_t kTypeTcpIpv4 = 26;
constexpr uint32_t kTypeIpv4 = 23;
constexpr uint32_t kTypeTcpIpv6 = 92;
constexpr uint32_t kTypeIpv6 = 89;

uint32_t Stored(SimFw40 *fw, uint32_t offset) { return SimDeviceStoredRegister(fw->device, offset); }

uint32_t PacketType(uint32_t rssType)
{
    switch (rssType) {
    case SIM_FW_RSS_TCP_IPV4: return kTypeTcpIpv4;
    case SIM_FW_RSS_IPV4: return kTypeIpv4;
    case SIM_FW_RSS_TCP_IPV6: return kTypeTcpIpv6;
    default: return kTypeIpv6;
    }
}
} // namespace

SimFw40RssSteering SimFw40RssSteer(SimFw40 *fw, const std::vector<uint8_t> &frame)
{
    SimFw40RssSteering steering;
    const uint32_t low = Stored(fw, kHashEnableLow);
    const uint32_t high = Stored(fw, kHashEnableHigh);
    SimFwRssFields fields;
    fields.tcpIpv4 = (low & kTcpIpv4) != 0;
    fields.ipv4 = (high & kOtherIpv4) != 0;
    fields.tcpIpv6 = (high & kTcpIpv6) != 0;
    fields.ipv6 = (high & kOtherIpv6) != 0;
    // The key the firmware was given for the main VSI, or else the PF's
    // key registers.
    uint8_t key[SIM_FW_RSS_KEY_BYTES];
    const bool firmwareKey = std::any_of(fw->sw.rssKey, fw->sw.rssKey + SIM_FW_RSS_KEY_BYTES,
                                         [](uint8_t byte) { return byte != 0; });
    for (uint32_t n = 0; n < SIM_FW_RSS_KEY_BYTES / 4; n++) {
        const uint32_t word = Stored(fw, kKeyBase + kRegisterStride * n);
        for (uint32_t b = 0; b < 4; b++) {
            key[4 * n + b] = firmwareKey ? fw->sw.rssKey[4 * n + b] : static_cast<uint8_t>(word >> (8 * b));
        }
    }
    const SimFwRssResult result = SimFwRssHash(fw->device, key, fields, frame);
    if (!result.hashed) {
        return steering;
    }
    const uint32_t entries = (Stored(fw, kFilterControl) & kLargeTable) != 0 ? 512 : 128;
    const uint32_t entry = result.hash % entries;
    const uint32_t word = Stored(fw, kTableBase + kRegisterStride * (entry / 4));
    const uint32_t slot = (word >> (8 * (entry % 4))) & 0xFFu;
    const uint16_t map = static_cast<uint16_t>(fw->sw.vsiContext[kQueueMapWord] |
                                               fw->sw.vsiContext[kQueueMapWord + 1] << 8);
    const uint32_t count = 1u << ((map >> kQueueCountShift) & kQueueCountBits);
    const uint32_t queue = (map & kQueueOffsetBits) + slot % count;
    steering.on = true;
    steering.queue = SimFwFaultSet(fw->device, "rss_queue_wrong") ? queue ^ 1u : queue;
    steering.hash = result.reported;
    steering.packetType = PacketType(result.type);
    return steering;
}

void SimFw40StorePfLut(SimFw40 *fw)
{
    const std::vector<uint8_t> &lut = fw->sw.rssLut;
    for (size_t n = 0; n < lut.size() / 4 && n < 128; n++) {
        const uint32_t word = static_cast<uint32_t>(lut[4 * n]) | static_cast<uint32_t>(lut[4 * n + 1]) << 8 |
                              static_cast<uint32_t>(lut[4 * n + 2]) << 16 | static_cast<uint32_t>(lut[4 * n + 3]) << 24;
        (void)SimDeviceStoreRegister(fw->device, kTableBase + kRegisterStride * static_cast<uint32_t>(n), word);
    }
}
