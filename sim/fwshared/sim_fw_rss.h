// Receive-side scaling of the emulated ports: the Toeplitz hash of a
// received frame's addresses (and TCP ports) under the port's key, over
// the fields its configuration enables, and the RSS type reported beside
// it. A family reads its key and field bits from its own registers and
// steers the frame by its own redirection table.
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

// The queue the redirection table gave, moved to its neighbour (queue
// XOR 1) under the fault switch rss_queue_wrong.
uint32_t SimFwRssQueue(SimDevice *device, uint32_t queue);
