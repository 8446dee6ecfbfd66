// The credit-based shaper of the simulated Q70 and Q71 (the server MACs of
// MAC ids 70 and 72). While QAV mode is on (0x3570 bit 0) a transmit tail
// write no longer sends at once: the queues release their frames on the
// host's clock (virtual in tests), worked out lazily over the interval since
// the last access (a tail write, a head or counter read, a TCTL write), never
// per byte:
// - SR launch policy (0x3570 bit 8): a queue in SR mode (0x3004 / 0x3044 bit
//   31, queues 0 and 1) earns credit at its idle slope (low 16 bits) in
//   units of the port's line rate / 0xEE6A (1 Gb/s on the Q70, 2.5 Gb/s on
//   the Q71) and sends a frame for each frame length of credit; an empty
//   queue keeps no positive credit. Other queues share what the line leaves.
// - SP launch policy: strict priority, the lowest queue first, at line rate.
// - Fetch timer (0x3570 bit 5): a frame after a launch-time context
//   descriptor (command bits 29 and 21) leaves once the 1588 time passed its
//   launch time (word 0: nanoseconds on the Q71, 32-ns units in bits 24:0 on
//   the Q70; both within the second).
// Clearing the transmit enable drops what the queues still hold (their heads
// move to their tails). Each queue counts the frames it sent in 0x10014 + 0x100 q (queues 0-3),
// cleared by a read. Faults: `qav_no_shaping` (every queue at line rate, no
// credit and no launch time), `qav_no_priority` (the queues share the line
// in turn, priority ignored).
#pragma once

#include <cstdint>

struct SimFw1;

#define SIM_FW1_QAV_CONTROL 0x3570u
#define SIM_FW1_QAV_MODE 0x1u
#define SIM_FW1_QAV_FETCH_TIMER 0x20u
#define SIM_FW1_QAV_SR_LAUNCH 0x100u
#define SIM_FW1_QAV_PACKET_COUNT 0x10014u

struct SimFw1Qav;
SimFw1Qav *SimFw1QavCreate(uint32_t macType);
void SimFw1QavRelease(SimFw1Qav *qav);

// True while the shaper holds the queues' frames (QAV mode on).
bool SimFw1QavShaping(SimFw1 *fw);
// Sends what the queues earned since the last call.
void SimFw1QavAdvance(SimFw1 *fw);
// Frames the queue model sent on a queue, for its counter.
void SimFw1QavCount(SimFw1 *fw, uint32_t queue, uint32_t frames);
// A read the shaper answers (the packet counters) or brings up to date
// first (the transmit heads, answering false).
bool SimFw1QavRead(SimFw1 *fw, uint32_t offset, uint32_t *value);
// A TCTL or QAV control write: what was earned before it is sent first;
// always false (the write is stored as usual).
bool SimFw1QavWrite(SimFw1 *fw, uint32_t offset, uint32_t value);
