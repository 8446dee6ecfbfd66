// The line loopback of a simulated 1-gigabit PHY: with bit 14 of its
// line-loopback register set (the m88 PHY of the Q38: page 0 register 20;
// the Q67 and STV PHYs: page 2 register 21), a frame that arrives from the
// port's cable is sent straight back out on the cable and not up the
// port's own receive path. Other PHYs have no such register.
//
// Fault switch: `line_loopback_ignored = yes`: the bit sticks but the PHY
// does not loop (the frame goes up the receive path as without it).
#pragma once

#include <cstdint>
#include <vector>

struct SimFw1;

// Whether the PHY sends frames from the line back out on it now.
bool SimFw1LineLoopsBack(SimFw1 *fw);
// A frame from the cable: true when the PHY's line loopback sent it back
// out (a frame that comes back to a looping PHY is lost rather than sent
// round again), false when it goes up the receive path.
bool SimFw1LineLoopFrame(SimFw1 *fw, const std::vector<uint8_t> &frame);
