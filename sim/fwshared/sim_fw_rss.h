// Receive-side scaling of the emulated ports: the Toeplitz hash of a
// received frame's addresses (and TCP ports) under the port's key, over
// the fields its configuration enables, and the RSS type reported beside
// it. The 1g and 10g MACs share the register layout: the field bits of the
// multiple-receive-queue control (0x5818 bits 16, 17, 20 and 21: TCP/IPv4,
// IPv4, IPv6, TCP/IPv6), the key at 0x5C80-0x5CA4 (four bytes a register,
// the first lowest) and the 128-entry redirection table at 0x5C00 (four
// entries a register, the first lowest); each family decides from its own
// mode bits whether RSS is on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct SimDevice;

// RSS types as the receive descriptors report them.
#define SIM_FW_RSS_TCP_IPV4 1u
#define SIM_FW_RSS_IPV4 2u
#define SIM_FW_RSS_TCP_IPV6 3u
#define SIM_FW_RSS_IPV6 5u

// The size of the hash key the ports keep.
#define SIM_FW_RSS_KEY_BYTES 40u

// The header kinds the port hashes.
struct SimFwRssFields {
    bool tcpIpv4 = false;
    bool ipv4 = false;
    bool tcpIpv6 = false;
    bool ipv6 = false;
};

struct SimFwRssResult {
    bool hashed = false;  // false: no enabled field matched, type and hash 0
    uint32_t type = 0;
    uint32_t hash = 0;     // the true hash, which steers the frame
    uint32_t reported = 0; // the hash the descriptor carries
};

// The Toeplitz hash of the bytes under the key (at least length + 4 bytes
// of key are used).
uint32_t SimFwToeplitz(const uint8_t *key, size_t keyBytes, const uint8_t *data, size_t length);

// Hashes an Ethernet frame (untagged or with one VLAN tag). The fault
// switches rss_hash_wrong (the reported hash one off) and rss_type_wrong
// (a TCP frame reported as plain IP of its version, a plain one as TCP)
// apply here.
SimFwRssResult SimFwRssHash(SimDevice *device, const uint8_t (&key)[SIM_FW_RSS_KEY_BYTES],
                            const SimFwRssFields &fields, const std::vector<uint8_t> &frame);

// A frame hashed and steered by the shared registers.
struct SimFwRssSteering {
    bool on = false;    // a hashed frame
    uint32_t queue = 0; // the redirection table's queue (0-15)
    uint32_t type = 0;  // for the write-back's w0 bits 3-0
    uint32_t hash = 0;  // for the write-back's w1
};
// Under the fault switch rss_queue_wrong the frame goes to the neighbour
// (queue XOR 1) of the table's queue.
SimFwRssSteering SimFwRssSteer(SimDevice *device, uint32_t control, const std::vector<uint8_t> &frame);
