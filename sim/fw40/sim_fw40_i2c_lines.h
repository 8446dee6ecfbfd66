// The clock and data lines of the 40-gigabit adapter's per-port I2C
// parameter registers in bit-bang mode, and the device on them: a register
// protocol with 15-bit registers, 16-bit values and a checksum byte per
// transaction, answered by the adapter's I2C PHY (sim_phy.h).
#pragma once

#include <cstdint>
#include <vector>

struct SimFw40;
struct SimDevice;

// One port's lines and the device's place in a transaction.
struct SimFw40I2cLines {
    uint32_t parameter = 0x2800u;   // the register as last written (lines released)
    bool clock = true;              // line levels after the last write
    bool data = true;
    bool deviceHoldsData = false;   // the device pulls the data line low
    int phase = 0;                  // SimFw40I2cPhase of sim_fw40_i2c_lines.cpp
    uint32_t shift = 0;
    uint32_t bits = 0;
    bool masterAcked = false;
    std::vector<uint8_t> frame;     // bytes since the last start, address first
    std::vector<uint8_t> request;   // the frame before the repeated start
    std::vector<uint8_t> reply;
    uint32_t replyIndex = 0;
};

#define SIM_FW40_I2C_PORTS 4u

// The parameter registers (0x881AC + 4 x port): true when the offset is one.
bool SimFw40I2cLinesRead(SimFw40 *fw, uint32_t offset, uint32_t *value);
bool SimFw40I2cLinesWrite(SimFw40 *fw, uint32_t offset, uint32_t value);
// The bytes of the last request the device took on a port (address, register
// high and low, data for a write, checksum), for tests.
std::vector<uint8_t> SimFw40I2cLastRequest(SimDevice *device, uint32_t port);
