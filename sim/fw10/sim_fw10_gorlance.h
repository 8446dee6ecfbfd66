// The Gorlance flow-steering unit's filters as the emulator keeps them
// (sim_fw10_gorlance.cpp takes them from the add commands,
// sim_fw10_gorlance_match.cpp steers received frames by them).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

// A filter as its add command left it: the queue and flow type of the
// command word and the perfect filter registers as they stood then.
struct SimFw10GorlanceFilter {
    uint32_t queue = 0;
    uint32_t flowType = 0;      // command bits 7-5: the IP version and transport of the flow
    bool tunnel = false;        // command bit 23
    uint32_t source = 0;        // 0xEE18, first address byte in bits 7-0
    uint32_t destination = 0;   // 0xEE1C
    uint32_t ports = 0;         // 0xEE20: port 1 in bits 15-0, port 2 in bits 31-16
    uint32_t vlanFlexible = 0;  // 0xEE24: VLAN word in bits 15-0, flexible bytes in bits 31-16
};

// The compared fields of a flow under the unit's masks.
struct SimFw10GorlanceKey {
    std::array<uint32_t, 5> words{};
    bool operator==(const SimFw10GorlanceKey &other) const { return words == other.words; }
};

struct SimFw10GorlanceKeyHash {
    size_t operator()(const SimFw10GorlanceKey &key) const
    {
        uint64_t h = 0x9E3779B97F4A7C15ull;
        for (uint32_t w : key.words) {
            h = (h ^ w) * 0xFF51AFD7ED558CCDull;
            h ^= h >> 29;
        }
        return static_cast<size_t>(h);
    }
};

// The registers the perfect-match lookup depends on: the input mask, the
// two address masks and the three port masks.
constexpr size_t kSimFw10GorlanceMaskRegisters = 6;

struct SimFw10GorlanceTable {
    // The filters added, by the hash register word of their add.
    std::unordered_map<uint32_t, SimFw10GorlanceFilter> filters;
    // Perfect-match lookup: the hash word of the filter whose compared
    // fields these are, built on the first frame after the filters or the
    // masks changed.
    std::unordered_map<SimFw10GorlanceKey, uint32_t, SimFw10GorlanceKeyHash> perfect;
    bool perfectStale = true;
    std::array<uint32_t, kSimFw10GorlanceMaskRegisters> perfectMasks{}; // the mask registers the lookup was built under
};

struct SimFw10;
// The queue the unit sends a received frame to, or SIM_FW10_QUEUES when
// the unit is off or no filter holds the frame.
uint32_t SimFw10GorlanceQueue(SimFw10 *fw, const std::vector<uint8_t> &frame);
