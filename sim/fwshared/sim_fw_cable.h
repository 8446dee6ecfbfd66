// The cable between two simulated ports (the adapter key "cable_to"): a frame
// one end sends outside loopback arrives at the other end's receive path,
// whatever the two families. The link of a cabled port is up only while the
// cable is plugged and neither end is coming out of a reset; a port without
// a cable keeps the link its description gives. Per process, like every
// fault counter: the state goes with the devices when the host is reloaded.
#pragma once

#include <cstdint>
#include <vector>

struct SimAdapter;
struct SimDevice;

// How long the link stays down on both ends after either end was reset (on
// the seam's clock): the time the two ends take to link again.
#define SIM_FW_CABLE_RELINK_MS 100u

// Hands a frame the port sends outside loopback to the cable, or without a
// cable to the port's loopback plug (loopback_plug = yes: the frame comes
// back to the port itself through its loopback_drop/loopback_corrupt
// switches): false when the port has neither (the frame goes to the
// family's own wire); true when the cable or plug took it, whether it
// arrived or was lost (a pulled cable, the link down after a reset, the
// cable_pull switch, a loopback switch).
bool SimFwCableSend(SimDevice *device, const std::vector<uint8_t> &frame);
// Whether the port's link is up: its description's link, and with a cable
// the cable plugged and neither end within SIM_FW_CABLE_RELINK_MS of a reset.
bool SimFwCableLinkUp(const SimAdapter &adapter);
// A reset of one end: the link goes down on both ends for a while.
void SimFwCableReset(SimDevice *device);
// Pulls the port's cable (both ends lose the link; nothing is carried any
// more until the host is loaded again). False when the port has no cable.
bool SimFwCablePull(SimDevice *device);
// The frames the port handed to its cable so far (carried or lost).
uint64_t SimFwCableFramesSent(SimDevice *device);
