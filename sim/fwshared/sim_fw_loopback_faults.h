// The fault switches of a port's loopback, shared by every family's
// emulator: the Nth frame a port loops back is lost (loopback_drop = N) or
// comes back with its last byte inverted (loopback_corrupt = N). Frames are
// counted per device and process, like every fault counter.
#pragma once

#include <cstdint>
#include <vector>

struct SimDevice;

// Passes one frame through the switches on its way back to the receiver;
// false when the port loses it.
bool SimFwLoopbackFrame(SimDevice *device, std::vector<uint8_t> *frame);
