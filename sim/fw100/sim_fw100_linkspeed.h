// The speed of the simulated 100-gigabit port's link. The port has the PHY
// types of its description ("phy_types", the low word of the firmware's
// PHY-type bits; default 10GBASE-SR alone); the last PHY configuration
// (0x0601) names the types the link may use (every type until one arrives).
// The link runs at the highest speed of the types both allow, on the
// highest such type of that speed; with none it is down while the module
// stays in the cage. With the link_speed_stuck switch the port's PHY keeps
// the speed it came up at (its highest): the link is up only while the
// configuration allows a type of that speed. Firmware RAM: per process.
#pragma once

#include <cstdint>
#include <map>

struct SimAdapter;
struct SimDevice;

// The firmware's link-speed bits (get link information, bytes 10-11).
#define SIM_FW100_LINK_SPEED_100M 0x0002u
#define SIM_FW100_LINK_SPEED_1G 0x0004u
#define SIM_FW100_LINK_SPEED_2500M 0x0008u
#define SIM_FW100_LINK_SPEED_5G 0x0010u
#define SIM_FW100_LINK_SPEED_10G 0x0020u
#define SIM_FW100_LINK_SPEED_25G 0x0080u
#define SIM_FW100_LINK_SPEED_40G 0x0100u
#define SIM_FW100_LINK_SPEED_50G 0x0200u
#define SIM_FW100_LINK_SPEED_100G 0x0400u
#define SIM_FW100_LINK_SPEED_200G 0x0800u

struct SimFw100Link {
    // The PHY types (low word) the last PHY configuration allows.
    uint64_t allowedLow = ~0ull;
    // The frames the port put on its wire (outside MAC loopback), by the
    // link speed they went at.
    std::map<uint16_t, uint64_t> wireFramesBySpeed;
};

// What the port's link is now.
struct SimFw100LinkNow {
    bool up = false;        // running at a speed
    uint16_t speed = 0;     // its link-speed bit (0 when down)
    uint64_t phyLow = 0;    // the one PHY type it runs on (low or high word)
    uint64_t phyHigh = 0;
};

// The speed bit of one PHY type (exactly one bit in the two words), 0 for none.
uint16_t SimFw100SpeedOfPhyType(uint64_t Low, uint64_t High);
// The port's PHY types (low word; the high word is 0).
uint64_t SimFw100PortPhyTypes(const SimAdapter &Adapter);
// The port's link by its PHY types, the configured ones and the
// link_speed_stuck switch (not the cable or the link_down switch).
SimFw100LinkNow SimFw100CurrentLink(SimDevice *Device);
