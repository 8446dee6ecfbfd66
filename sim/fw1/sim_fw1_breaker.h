// The manageability circuit breaker of the simulated 1-gigabit LOM chipsets
// (MAC types 19-30) and of the Q60 (MAC type 31): a filter between the port
// and the host's receive queues that the manageability side configures.
// - Where it sits: on the LOM chipsets in the manageability register space
//   the indirect window reaches (0x1000-0x13FF, 0x2000-0x26FF,
//   0x3000-0x36FF and its three counters), with registers 8 bytes apart; on
//   the Q60 in the plain register file at 0xA000-0xAFFF, 4 bytes apart.
// - Register 0 (0x1000, 0xA000), the control register, keeps bits 0-1 only:
//   both set turn the breaker on.
// - The receive rules: element e of registers 12, 14 and 15 (0x3000,
//   0x3200, 0x3300; Q60 0xAC00, 0xACC0, 0xAD40) is rule e's control word
//   (bit 0 enabled, bit 2 take, bit 9 IPv4, bits 17-16 the address it
//   compares: 1 source, 2 destination), address and prefix length (bits
//   5-0). A frame matches an enabled IPv4 rule when the IPv4 address the
//   rule names agrees with the rule's address in its first prefix-length
//   bits. The transmit rules (registers 4, 6 and 7 at 0x2000, 0x2200,
//   0x2300; Q60 0xA800, 0xA8C0, 0xA940) are kept but act only on frames to
//   the cable, which the model does not filter; the other registers are
//   plain cells.
// - While the breaker is on, each frame the port receives (looped back or
//   from the cable) is checked: a matched frame counts once in 0x4074 and
//   once in 0x4080; a frame a matching take rule holds never reaches the
//   host; every other frame is passed on and counts in 0x2810. The three
//   counters clear when read. On the LOM chipsets they are the indirect
//   space's 0x2810, 0x4074 and 0x4080; on the Q60 they collide with receive
//   queue 0's head and two statistics registers, so plain reads of those
//   offsets give the breaker's counters while it is on (and the plain
//   registers otherwise).
// - The Q60's cells keep the bits the hardware implements (its register
//   test's table): 0xA040-0xA0BC bits 0x1003, 0xA800-0xA878 and
//   0xAC00-0xAC78 0x0303037F, 0xA940 and 0xAD40 0x8000003F, 0xAA40 and
//   0xAE40 0xFF, 0xAAC0 and 0xAEC0 0x3F, 0xAB40 and 0xAF40 0xFFF (31
//   elements each), 0xA87C and 0xAC7C bits 3-1 with bit 0 reading set.
// Nothing is kept between processes; a device reset leaves the breaker as
// it is (it belongs to the manageability side).
// Fault switches: `cb_no_match` (no rule ever matches), `cb_match_all`
// (every enabled rule matches whatever the frame's addresses),
// `cb_no_take` (a take rule's frames reach the host as well),
// `cb_cell_stuck = OFFSET` (the breaker cell at that offset keeps nothing
// written: its implemented bits read 0).
#pragma once

#include <cstdint>
#include <vector>

struct SimDevice;
struct SimFw1;
struct SimFw1Breaker;

#define SIM_FW1_BREAKER_HOST_COUNT 0x2810u
#define SIM_FW1_BREAKER_MATCHED 0x4074u
#define SIM_FW1_BREAKER_HANDLED 0x4080u

// Device side (sim_fw1.cpp): null for a generation without a breaker.
SimFw1Breaker *SimFw1BreakerCreate(uint32_t macType);
void SimFw1BreakerRelease(SimFw1Breaker *breaker);
// Plain register accesses (the Q60's): true when the breaker answered.
bool SimFw1BreakerRead(SimFw1 *fw, uint32_t offset, uint32_t *value);
bool SimFw1BreakerWrite(SimFw1 *fw, uint32_t offset, uint32_t value);
// Accesses through the LOM chipsets' indirect window: true when the target
// is the breaker's.
bool SimFw1BreakerIndirectRead(SimFw1 *fw, uint32_t target, uint32_t *value);
bool SimFw1BreakerIndirectWrite(SimFw1 *fw, uint32_t target, uint32_t value);
// A frame on its way to the host's queues: true when the breaker keeps it.
bool SimFw1BreakerTakes(SimFw1 *fw, const std::vector<uint8_t> &frame);

// ---- What tests look at ---------------------------------------------------------------
// A breaker cell as it holds it (by its offset in the breaker's space); false
// without a breaker.
bool SimFw1BreakerCell(SimDevice *device, uint32_t offset, uint32_t *value);
