// Receive-side scaling of the simulated 1-gigabit controller: with the
// multiple-receive-queue control (0x5818) in RSS mode, a frame is hashed
// with the key of 0x5C80-0x5CA4 over the fields of 0x5818 bits 16-21 and
// steered by the 128-entry redirection table at 0x5C00 (four entries a
// register, the first lowest); the advanced write-back reports the RSS
// type in w0 bits 3-0 and the hash in w1.
#pragma once

#include <cstdint>
#include <vector>

struct SimFw1;

struct SimFw1Rss {
    bool on = false;       // RSS mode and a hashed frame
    uint32_t queue = 0;    // the queue the redirection table gives
    uint32_t typeBits = 0; // for w0
    uint32_t hash = 0;     // for w1
};

SimFw1Rss SimFw1RssOf(SimFw1 *fw, const std::vector<uint8_t> &frame);
