// Toeplitz hashing of received frames (sim_fw_rss.h).
#include "sim_fw_rss.h"

#include <algorithm>

#include "sim_device.h"
#include "sim_fw_common.h"

namespace {
constexpr size_t kEthernetHeader = 14;
constexpr size_t kVlanTag = 4;
constexpr uint16_t kTypeVlan = 0x8100;
constexpr uint16_t kTypeIpv4 = 0x0800;
constexpr uint16_t kTypeIpv6 = 0x86DD;
constexpr uint8_t kProtocolTcp = 6;
constexpr size_t kIpv4Minimum = 20;
constexpr size_t kIpv4Addresses = 12;
constexpr size_t kIpv4Protocol = 9;
constexpr size_t kIpv4Fragment = 6;
constexpr uint16_t kFragmentBits = 0x3FFF;  // more fragments and the offset
constexpr size_t kIpv6Header = 40;
constexpr size_t kIpv6NextHeader = 6;
constexpr size_t kIpv6Addresses = 8;
constexpr size_t kPorts = 4;
constexpr uint32_t kFieldTcpIpv4 = 1u << 16;
constexpr uint32_t kFieldIpv4 = 1u << 17;
constexpr uint32_t kFieldIpv6 = 1u << 20;
constexpr uint32_t kFieldTcpIpv6 = 1u << 21;
constexpr uint32_t kKey = 0x5C80u;
constexpr uint32_t kTable = 0x5C00u;
constexpr uint32_t kTableEntries = 128;
constexpr uint32_t kEntriesPerRegister = 4;
constexpr uint32_t kQueueBits = 0xFu;

uint16_t Get16(const std::vector<uint8_t> &frame, size_t at)
{
    return static_cast<uint16_t>(frame[at] << 8 | frame[at + 1]);
}

// Swaps the TCP and the address-only type within one IP version, so the rss_type_wrong switch
// reports a type that is valid but does not fit the hash.
uint32_t OtherType(uint32_t type)
{
    switch (type) {
    case SIM_FW_RSS_TCP_IPV4: return SIM_FW_RSS_IPV4;
    case SIM_FW_RSS_IPV4: return SIM_FW_RSS_TCP_IPV4;
    case SIM_FW_RSS_TCP_IPV6: return SIM_FW_RSS_IPV6;
    default: return SIM_FW_RSS_TCP_IPV6;
    }
}
} // namespace

// For every input bit that is set, the 32 key bits beginning at the same bit position are XORed
// into the result. This uses four key bytes more than there is input, so 12 input bytes need 16
// key bytes; a shorter key gives 0.
uint32_t SimFwToeplitz(const uint8_t *key, size_t keyBytes, const uint8_t *data, size_t length)
{
    if (keyBytes < length + 4) {
        return 0;
    }
    uint32_t result = 0;
    // The 32 key bits at the current input bit, shifted along one bit per input bit.
    uint32_t window = static_cast<uint32_t>(key[0]) << 24 | static_cast<uint32_t>(key[1]) << 16 |
                      static_cast<uint32_t>(key[2]) << 8 | key[3];
    for (size_t i = 0; i < length; i++) {
        const uint8_t next = key[i + 4];
        // Bits are taken from the most significant down, in the data and the key alike. After the
        // first byte the window holds key bytes 1 to 4.
        for (int bit = 7; bit >= 0; bit--) {
            if ((data[i] >> bit & 1u) != 0) {
                result ^= window;
            }
            window = window << 1 | (next >> bit & 1u);
        }
    }
    return result;
}

// Picks the hash type from the protocol and the enabled fields, gathers the input for it and
// hashes that. The hash member keeps the true value, while reported and type may be altered by
// fault switches. A default result, with hashed false, means that no enabled type fits the frame.
SimFwRssResult SimFwRssHash(SimDevice *device, const uint8_t (&key)[SIM_FW_RSS_KEY_BYTES],
                            const SimFwRssFields &fields, const std::vector<uint8_t> &frame)
{
    SimFwRssResult result;
    size_t ip = kEthernetHeader;
    if (frame.size() < ip) {
        return result;
    }
    uint16_t type = Get16(frame, ip - 2);
    if (type == kTypeVlan && frame.size() >= ip + kVlanTag) {
        ip += kVlanTag;
        type = Get16(frame, ip - 2);
    }
    // The hash input: source and destination address, then the two ports.
    uint8_t input[2 * 16 + kPorts];
    size_t addressBytes = 0;
    size_t l4 = 0;
    bool tcp = false;
    if (type == kTypeIpv4 && frame.size() >= ip + kIpv4Minimum) {
        const size_t header = static_cast<size_t>(frame[ip] & 0xFu) * 4;
        addressBytes = 8;
        std::copy(frame.begin() + static_cast<long>(ip + kIpv4Addresses),
                  frame.begin() + static_cast<long>(ip + kIpv4Addresses + addressBytes), input);
        l4 = ip + header;
        // Later fragments carry no ports, so no fragment counts as TCP. The pieces of one datagram
        // then all hash by address and land on the same queue.
        tcp = frame[ip + kIpv4Protocol] == kProtocolTcp && (Get16(frame, ip + kIpv4Fragment) & kFragmentBits) == 0;
        // The TCP type wins when it is enabled; otherwise a TCP frame falls back to the
        // address-only type. With neither enabled, 0 stands for no hash.
        result.type = tcp && fields.tcpIpv4 ? SIM_FW_RSS_TCP_IPV4 : fields.ipv4 ? SIM_FW_RSS_IPV4 : 0;
    } else if (type == kTypeIpv6 && frame.size() >= ip + kIpv6Header) {
        addressBytes = 32;
        std::copy(frame.begin() + static_cast<long>(ip + kIpv6Addresses),
                  frame.begin() + static_cast<long>(ip + kIpv6Addresses + addressBytes), input);
        l4 = ip + kIpv6Header;
        // Only the next header of the fixed IPv6 header is looked at, so TCP behind an extension
        // header is hashed by address alone.
        tcp = frame[ip + kIpv6NextHeader] == kProtocolTcp;
        result.type = tcp && fields.tcpIpv6 ? SIM_FW_RSS_TCP_IPV6 : fields.ipv6 ? SIM_FW_RSS_IPV6 : 0;
    }
    if (result.type == 0) {
        return result;
    }
    size_t length = addressBytes;
    const bool ports = result.type == SIM_FW_RSS_TCP_IPV4 || result.type == SIM_FW_RSS_TCP_IPV6;
    if (ports) {
        if (frame.size() < l4 + kPorts) {
            // A fresh result is returned because the type has already been set in the other one.
            return SimFwRssResult();
        }
        std::copy(frame.begin() + static_cast<long>(l4), frame.begin() + static_cast<long>(l4 + kPorts),
                  input + length);
        // The input is now 8 + 4 = 12 bytes for IPv4 or 32 + 4 = 36 for IPv6.
        length += kPorts;
    }
    result.hashed = true;
    result.hash = SimFwToeplitz(key, SIM_FW_RSS_KEY_BYTES, input, length);
    result.reported = SimFwFaultSet(device, "rss_hash_wrong") ? result.hash + 1 : result.hash;
    // Comes after the hashing, so the switch changes the reported type but not the bytes that were
    // hashed.
    if (SimFwFaultSet(device, "rss_type_wrong")) {
        result.type = OtherType(result.type);
    }
    return result;
}

// Reads the key and the table from the device's registers for each frame, so a change to either
// applies from the next frame on. An unhashed frame gets the default steering.
SimFwRssSteering SimFwRssSteer(SimDevice *device, uint32_t control, const std::vector<uint8_t> &frame)
{
    SimFwRssFields fields;
    fields.tcpIpv4 = (control & kFieldTcpIpv4) != 0;
    fields.ipv4 = (control & kFieldIpv4) != 0;
    fields.tcpIpv6 = (control & kFieldTcpIpv6) != 0;
    fields.ipv6 = (control & kFieldIpv6) != 0;
    uint8_t key[SIM_FW_RSS_KEY_BYTES];
    for (uint32_t r = 0; r < SIM_FW_RSS_KEY_BYTES / 4; r++) {
        const uint32_t word = SimDeviceStoredRegister(device, kKey + 4 * r);
        for (uint32_t b = 0; b < 4; b++) {
            // The lowest byte of each register comes first in the key.
            key[4 * r + b] = static_cast<uint8_t>(word >> (8 * b));
        }
    }
    SimFwRssSteering steering;
    const SimFwRssResult result = SimFwRssHash(device, key, fields, frame);
    if (!result.hashed) {
        return steering;
    }
    // Four one-byte entries share a register. A hash of 0x86 gives entry 6, which lies in the
    // register at 0x5C04, shifted down by 16 bits. The true hash is used here, so rss_hash_wrong
    // does not move a frame to another queue.
    const uint32_t entry = result.hash % kTableEntries;
    const uint32_t word = SimDeviceStoredRegister(device, kTable + 4 * (entry / kEntriesPerRegister));
    const uint32_t queue = (word >> (8 * (entry % kEntriesPerRegister))) & kQueueBits;
    steering.on = true;
    // Flipping the lowest bit swaps neighbouring queues: 2 becomes 3 and 3 becomes 2.
    steering.queue = SimFwFaultSet(device, "rss_queue_wrong") ? queue ^ 1u : queue;
    steering.type = result.type;
    steering.hash = result.reported;
    return steering;
}
