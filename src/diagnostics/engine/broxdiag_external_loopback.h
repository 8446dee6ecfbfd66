// The external loopback of one speed that the families share: frames sent
// outside the port through a loopback plug come back to it, a few attempts
// while the link is not there yet or a frame did not come back, and the
// outcome appended to the caller's text. What differs per family is its
// record; the settings record is the 10-, 40- and 100-gigabit families'
// argument of the external loopback test.
#pragma once

#include <cstdint>

#include "broxapi.h"
#include "kepstatus.h"

// The external-loopback settings: one packet count per speed, 0 skipping it.
enum BROX_EXTERNAL_LOOPBACK_SPEED : uint32_t {
    BROX_EXTERNAL_LOOPBACK_100M_HALF = 0,
    BROX_EXTERNAL_LOOPBACK_100M_FULL,
    BROX_EXTERNAL_LOOPBACK_1G,
    BROX_EXTERNAL_LOOPBACK_2500M,
    BROX_EXTERNAL_LOOPBACK_5G,
    BROX_EXTERNAL_LOOPBACK_10G,
    BROX_EXTERNAL_LOOPBACK_25G,
    BROX_EXTERNAL_LOOPBACK_40G,
    BROX_EXTERNAL_LOOPBACK_50G,
    BROX_EXTERNAL_LOOPBACK_100G,
    BROX_EXTERNAL_LOOPBACK_SPEEDS
};
typedef struct {
    uint32_t PacketCounts[BROX_EXTERNAL_LOOPBACK_SPEEDS];
} BROX_EXTERNAL_LOOPBACK_SETTINGS;
static_assert(sizeof(BROX_EXTERNAL_LOOPBACK_SETTINGS) == 40, "ten u32 packet counts");

// The access layer's link-speed bits the families' walks advertise.
enum BROX_LINK_SPEED_BIT : uint32_t {
    BROX_LINK_SPEED_100M_HALF = 0x4,
    BROX_LINK_SPEED_100M = 0x8,
    BROX_LINK_SPEED_1G = 0x20,
    BROX_LINK_SPEED_10G = 0x80,
    BROX_LINK_SPEED_40G = 0x200,
    BROX_LINK_SPEED_2500M = 0x400,
    BROX_LINK_SPEED_5G = 0x800,
    BROX_LINK_SPEED_25G = 0x1000,
    BROX_LINK_SPEED_50G = 0x2000,
    BROX_LINK_SPEED_100G = 0x4000,
};

// Whether every count the given speeds name is 0.
bool _BroxExternalLoopbackCountsAllZero(const BROX_EXTERNAL_LOOPBACK_SETTINGS *Settings,
                                        const BROX_EXTERNAL_LOOPBACK_SPEED *Speeds, uint32_t SpeedCount);

// The category of "Incorrect number of packets set for all supported speeds".
#define BROX_EXTERNAL_LOOPBACK_NO_COUNT_CATEGORY 0x810000u

// How a family runs one speed.
struct BROX_EXTERNAL_LOOPBACK_FAMILY {
    // The speed code goes to the forced speed (1 gigabit) or is the only
    // speed autonegotiation advertises (the others).
    bool Forced;
    // The attempt number the first retry line shows ("attempt %d of 5").
    uint32_t FirstAttemptShown;
    // The packet format word of the frames sent.
    uint64_t (*PacketFormat)(BROX_ADAPTER_NODE *Node);
    // Further parameters of a device, or null.
    void (*Prepare)(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters);
    // A failed run returns its own status; otherwise every failure is
    // 0xC86B7017 (external loopback failed).
    bool KeepsFailingStatus;
    // The line that logs the failing speed's status text ("%s"), when the
    // family walks its speeds with _BroxExternalLoopbackWalk.
    const char *FailureFormat;
};

// One speed of a family's walk: its packet count, the capability bit that
// must be set, its Mb/s and its speed code.
struct BROX_EXTERNAL_LOOPBACK_STEP {
    BROX_EXTERNAL_LOOPBACK_SPEED Count;
    uint32_t Capability;
    uint32_t Mbps;
    uint32_t SpeedCode;
};

// One speed: up to five attempts of Count frames with the link set to the
// speed code and external loopback, then the saved link settings back and
// the adapter stopped. 0 when the frames came back verified, 0xC86B7017 or
// the failing status (as the family keeps it) otherwise, 0x486B6004 when
// the operator stopped it.
KEP_STATUS _BroxExternalLoopbackAtSpeed(const BROX_EXTERNAL_LOOPBACK_FAMILY &Family, BROX_ADAPTER_NODE *Node,
                                        uint32_t Mbps, uint32_t SpeedCode, uint32_t Count, char *Text,
                                        int32_t *StopFlag);

// The speeds in order: each step whose capability bit is among Tried and
// whose count is not 0 runs; the first failure is logged with the family's
// failure line and returned, else "ExternalLoopback test - successful.\n"
// and 0. The text out is emptied first.
KEP_STATUS _BroxExternalLoopbackWalk(const BROX_EXTERNAL_LOOPBACK_FAMILY &Family, BROX_ADAPTER_NODE *Node,
                                     const BROX_EXTERNAL_LOOPBACK_SETTINGS *Settings,
                                     const BROX_EXTERNAL_LOOPBACK_STEP *Steps, uint32_t StepCount, uint32_t Tried,
                                     char *Text, int32_t *StopFlag);
