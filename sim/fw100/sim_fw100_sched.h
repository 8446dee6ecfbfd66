// The simulated 100-gigabit firmware's transmit scheduler: its tree of
// scheduling elements per port (built from the default topology at the
// first command after power-on or an EMP reset), the rate-limit profiles
// of each layer, the LAN transmit queues placed as leaves, and the RSS
// keys and lookup tables of the VSIs.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

// Layers of the tree and the default topology of a port: root, traffic
// class, entry point (the first layer software adds to), generic elements,
// and a default leaf on the last layer.
#define SIM_FW100_SCHED_LAYERS 9u
#define SIM_FW100_SCHED_ELEM_SIZE 24u
#define SIM_FW100_SCHED_ENTRY_LAYER 2u
#define SIM_FW100_RL_PROFILE_SIZE 12u

struct SimFw100SchedElem {
    uint8_t data[SIM_FW100_SCHED_ELEM_SIZE] = {}; // the element as the firmware reports it
    uint32_t layer = 0;
    std::vector<uint32_t> children;
    bool suspended = false;
    uint8_t cgd = 0;
    bool queue = false; // a LAN transmit queue's leaf
    uint16_t queueId = 0;
    std::vector<uint8_t> queueContext; // the 22-byte transmit-queue context it was added with
};

struct SimFw100RlProfile {
    uint8_t data[SIM_FW100_RL_PROFILE_SIZE] = {};
};

struct SimFw100Sched {
    bool built = false;
    uint32_t rootTeid = 0;
    uint32_t nextTeid = 0;
    std::map<uint32_t, SimFw100SchedElem> elems;
    // Profiles by (level, type, ID) in one key: level << 24 | type << 16 | ID.
    std::map<uint32_t, SimFw100RlProfile> profiles;
    uint16_t nextProfileId = 0;
    uint64_t adds = 0; // add commands seen (sched_no_room switch)
    // RSS: the 52-byte key of a VSI number, the lookup tables by (VSI number, flags).
    std::map<uint16_t, std::vector<uint8_t>> rssKeys;
    std::map<uint32_t, std::vector<uint8_t>> rssLuts;
};
