// The Q38's manageability (XRQ) engine as its firmware shows it to the
// host, on top of the host interface of sim_fw1_hostif.h: the XRQ part bit
// of 0x34, the firmware state and reset count in FWSM, the self test that
// host-interface command 0x42 starts and whose result word the firmware
// posts in 0x5B6C, the firmware clock in 0x8F14 and the manageability
// control bits of 0x5820 the firmware keeps. Per process.
#pragma once

#include <cstdint>

struct SimDevice;

#define SIM_FW1_XRQ_PART_REGISTER 0x34u
#define SIM_FW1_XRQ_PART 0x08000000u          // bit 27: the part has the engine
#define SIM_FW1_XRQ_RESULT 0x5B6Cu            // low 16 bits: the self test's result word
#define SIM_FW1_XRQ_RESULT_MASK 0xFFFFu
#define SIM_FW1_XRQ_CLOCK 0x8F14u             // the firmware's clock, in microseconds
#define SIM_FW1_XRQ_MANC 0x5820u
#define SIM_FW1_XRQ_MANC_LAN 0x28000u         // bits 15 and 17: the firmware's LAN connectivity
#define SIM_FW1_XRQ_MANC_FILTERS 0xFCu        // bits 7-2: its packet type filters
#define SIM_FW1_XRQ_FWSM_RESETS_SHIFT 16u     // bits 18-16: the firmware's reset count
#define SIM_FW1_XRQ_FWSM_RESETS_MASK 0x70000u
#define SIM_FW1_XRQ_FWSM_STATE_SHIFT 19u      // bits 24-19: the firmware's state
#define SIM_FW1_XRQ_FWSM_STATE_MASK 0x1F80000u
#define SIM_FW1_XRQ_STATE_RUNNING 0x15u
#define SIM_FW1_XRQ_CMD_SELF_TEST 0x42u
#define SIM_FW1_XRQ_SELF_TEST_PASS 0x0119u
#define SIM_FW1_XRQ_SELF_TEST_NS 100000000ull // the self test posts its result 100 ms after the command

struct SimFw1Xrq;

// Null for a part without the engine: a MAC type other than the Q38's, or
// a Q38 without manageability firmware (fw_mode 0).
SimFw1Xrq *SimFw1XrqCreate(SimDevice *device, uint32_t macType);
void SimFw1XrqRelease(SimFw1Xrq *xrq);
// The engine's bits of FWSM, read by the host (the reset count moves on
// each read of a firmware in a reset loop).
uint32_t SimFw1XrqFwsmBits(SimFw1Xrq *xrq);
// True when the firmware answers no host-interface command (in a reset
// loop, its clock stopped, or its LAN side lost after its first self test).
bool SimFw1XrqHung(const SimFw1Xrq *xrq);
// Host-interface command 0x42: the self test starts; true when the command
// is the engine's.
bool SimFw1XrqCommand(SimFw1Xrq *xrq, uint8_t command);
// Register accesses the engine answers: true when the offset is its own.
bool SimFw1XrqRead(SimFw1Xrq *xrq, uint32_t offset, uint32_t *value);
bool SimFw1XrqWrite(SimFw1Xrq *xrq, uint32_t offset, uint32_t value);
