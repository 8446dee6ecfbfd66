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
// and a default leaf on the last layer. The default topology has at most 9
// layers (the adapter's sched_layers key, 9 unless set); a topology from a
// DDP package has 5.
#define SIM_FW100_SCHED_LAYERS 9u
#define SIM_FW100_SCHED_PKG_LAYERS 5u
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
    uint32_t layers = SIM_FW100_SCHED_LAYERS; // layers of the tree built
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
    // The traffic-class elements the port's ETS configuration places: class -> TEID.
    std::map<uint8_t, uint32_t> tcTeids;
};

// The transmit topology the firmware runs (firmware memory, kept over core
// resets, gone with an EMP reset): set by the set-topology command under
// the global configuration lock and taken at the next core reset, when the
// scheduler tree is built again over the new topology's layers. The
// package's topology data is kept as it came, opaque.
struct SimFw100TxTopo {
    bool fromPackage = false;         // flag 0x10: a topology from a package runs
    bool issued = false;              // flag 0x20: a change waits for the core reset
    bool pendingFromPackage = false;  // what the change sets
    std::vector<uint8_t> pending;     // its topology data
    std::vector<uint8_t> data;        // the data of the package topology that runs
    uint32_t layers = 0;              // layers of the topology that runs; 0: the default's
    uint32_t sets = 0;                // set-topology commands taken
};

struct SimFw100;
// The layers of the topology the firmware runs.
uint32_t SimFw100SchedLayers(SimFw100 *firmware);
// The core reset: a change of topology set since the last one takes effect.
void SimFw100ApplyTxTopo(SimFw100 *firmware);
// The port's tree (built from the default topology at its first use), an
// element added under a parent with its TEID, and whether a parent has
// room for more children.
void SimFw100SchedEnsureTree(SimFw100 *firmware);
uint32_t SimFw100SchedAddElem(SimFw100Sched &sched, uint32_t parent, const uint8_t *element, uint32_t layer);
bool SimFw100SchedRoom(const SimFw100Sched &sched, uint32_t parent, uint32_t more);
