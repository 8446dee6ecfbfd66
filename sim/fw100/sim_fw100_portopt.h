// The port options of the simulated 100-gigabit firmware: the ways it
// offers to split the device's eight lanes into ports, the active one and
// the one pending for the next reset, kept in the adapter's state file
// "port_options.txt" so that a selection is seen by the next process.
#pragma once

#include <cstdint>
#include <vector>

struct SimDevice;

#define SIM_FW100_PORT_LANES 8u
#define SIM_FW100_PORT_MAX_OPTIONS 16u
#define SIM_FW100_PORT_ELEMENT_SIZE 8u      // element size of firmware API 1.7.7 and later
#define SIM_FW100_PORT_LANE_UNUSED 15u      // lane-speed value of a lane without a port
#define SIM_FW100_PORT_MAX_SELECTABLE 14u   // highest option index the set command takes

// One option: its lane count, its firmware lane speed per logical port and
// whether the firmware marks it invalid.
struct SimFw100PortOption {
    uint8_t pmdCount = 0;
    uint8_t laneSpeed[SIM_FW100_PORT_LANES] = {};
    bool invalid = false;
};

struct SimFw100PortOptions {
    std::vector<SimFw100PortOption> options;
    uint8_t active = 0;
    bool pendingValid = false;
    uint8_t pending = 0;
};

// The device's port options: its state file, or the default set
// (2x1x100 active, 2x50, 4x25, 8x10, 100, and one invalid option).
SimFw100PortOptions SimFw100LoadPortOptions(const SimDevice *device);
bool SimFw100SavePortOptions(const SimDevice *device, const SimFw100PortOptions &options);
// The reset that applies the firmware's pending configuration: a pending
// option becomes the active one.
void SimFw100ApplyPendingPortOption(const SimDevice *device);
