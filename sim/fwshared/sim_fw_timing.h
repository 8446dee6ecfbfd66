// Board timing parts that the simulated 10- and 100-gigabit firmware share:
// a clock generation unit with ten inputs, six outputs and two DPLLs, the
// PHY's recovered-clock outputs, and a satellite-timing receiver that speaks
// the published UBX protocol over I2C. Each family's firmware finds the
// parts on its board and hands the commands' descriptors to them; the state
// is the parts' RAM (it lasts while the process runs).
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#define SIM_FW_CGU_INPUTS 10u
#define SIM_FW_CGU_OUTPUTS 6u
#define SIM_FW_CGU_DPLLS 2u
#define SIM_FW_RECOVERED_CLOCKS 2u
#define SIM_FW_CGU_ID 0x00000024u
#define SIM_FW_CGU_CONFIG_VERSION 0x01020304u
#define SIM_FW_CGU_FW_VERSION 0x00050001u
// The phase offset of each DPLL on its reference (picoseconds x 100,
// read with three decimals as -1.500 and 23.456).
inline constexpr int64_t SIM_FW_DPLL_PHASE_OFFSET[SIM_FW_CGU_DPLLS] = {-150050, 2345678};
#define SIM_FW_OPC_SET_RECOVERED_CLOCK 0x0630u
#define SIM_FW_OPC_SET_CGU_INPUT 0x0C62u
#define SIM_FW_OPC_SET_CGU_OUTPUT 0x0C64u
#define SIM_FW_OPC_SET_CGU_PRIORITY 0x0C68u
#define SIM_FW_GPS_SW_VERSION "ROM SPG 5.10 (7b202e)"
#define SIM_FW_GPS_HW_VERSION "000A0000"
#define SIM_FW_GPS_RF_BLOCKS 2u
#define SIM_FW_GPS_ANTENNA_STATUS 2u // OK
#define SIM_FW_GPS_ANTENNA_POWER 1u  // on
inline constexpr uint16_t SIM_FW_GPS_NOISE[SIM_FW_GPS_RF_BLOCKS] = {87, 93};
// The receiver's registers: the waiting byte count (two bytes, big-endian)
// and the data stream (0xFF when nothing waits).
#define SIM_FW_GPS_COUNT_REGISTER 0xFDu
#define SIM_FW_GPS_STREAM_REGISTER 0xFFu

struct SimFwClockInput {
    uint8_t type = 0;
    uint32_t frequency = 0; // 0: no signal
    uint32_t phaseDelay = 0;
    uint8_t flags2 = 0;
};
struct SimFwClockOutput {
    uint8_t flags = 0;
    uint8_t source = 0;
    uint32_t frequency = 0;
    uint32_t phaseDelay = 0;
};
struct SimFwCgu {
    bool known = false; // the power-on state is in place
    SimFwClockInput inputs[SIM_FW_CGU_INPUTS];
    SimFwClockOutput outputs[SIM_FW_CGU_OUTPUTS];
    uint8_t priority[SIM_FW_CGU_DPLLS][SIM_FW_CGU_INPUTS] = {};
    bool recoveredClock[SIM_FW_RECOVERED_CLOCKS] = {};
    bool errorReporting[2] = {true, true}; // the two reports command 0x0C60 switches
};

// A UBX message the receiver took: class, ID, payload.
struct SimFwUbxMessage {
    uint8_t cls;
    uint8_t id;
    std::vector<uint8_t> payload;
};
struct SimFwUbxReceiver {
    std::vector<uint8_t> input; // written bytes not yet a whole frame
    std::deque<uint8_t> output; // what the host may read
    bool monitorOn = false;
    std::vector<SimFwUbxMessage> received; // good frames, in order
    std::vector<uint32_t> slices;          // bytes of each I2C write
    uint32_t badFrames = 0;
};

// The clock unit's commands on a 32-byte descriptor (parameters from byte
// 16; the opcode tells a set from a get). The family checks first that its
// board carries the unit.
uint16_t SimFwCguRecoveredClock(SimFwCgu *cgu, uint8_t *descriptor);
// 0x0C61: 24 bytes of abilities into the command's buffer.
uint16_t SimFwCguAbilities(uint8_t *descriptor, std::vector<uint8_t> *buffer, uint32_t *answerLength);
uint16_t SimFwCguInfo(uint8_t *descriptor);
uint16_t SimFwCguInput(SimFwCgu *cgu, uint8_t *descriptor);
uint16_t SimFwCguOutput(SimFwCgu *cgu, uint8_t *descriptor);
uint16_t SimFwCguPriority(SimFwCgu *cgu, uint8_t *descriptor);
uint16_t SimFwCguDpllStatus(SimFwCgu *cgu, uint8_t *descriptor);
// 0x0C60: byte 16 bit 0 / bit 1 set switch the two error reports off.
uint16_t SimFwCguErrorReporting(SimFwCgu *cgu, uint8_t *descriptor);

// The receiver's side of an I2C transfer: a read of one of its registers,
// and a write whose bytes (the register byte first) join its input stream;
// with nak the receiver refuses configuration messages.
void SimFwUbxRead(SimFwUbxReceiver *gps, uint8_t reg, uint8_t *out, uint32_t length);
void SimFwUbxWrite(SimFwUbxReceiver *gps, bool nak, const uint8_t *bytes, uint32_t length);
