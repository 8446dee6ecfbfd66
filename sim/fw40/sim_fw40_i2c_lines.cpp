// The bit-banged I2C lines of the 40-gigabit adapter and the device that
// answers on them. The line levels are the wired AND of what the tool drives
// through the parameter register and what the device pulls low; the device
// sees start and stop conditions and clock edges as the register is written.
// A transaction is a write frame (address, register high with bit 0 = read,
// register low, for a write the value's high and low bytes, then the
// checksum) followed by a repeated start with the read address: a read
// answers the value's two bytes and their checksum, or 0xBADA with 0xBD when
// the request's checksum was wrong; a write answers 0xFF when it took the
// value, else 0x00. The i2c_bad_xsum fault makes the device see that many
// request checksums as wrong.
#include "sim_fw40_i2c_lines.h"

#include "sim_fw40_i.h"
#include "sim_fw_common.h"
#include "sim_phy.h"

namespace {
constexpr uint32_t kParameter = 0x881ACu;
constexpr uint32_t kBitBang = 1u << 8;
constexpr uint32_t kClockOut = 1u << 9;
constexpr uint32_t kDataOut = 1u << 10;
constexpr uint32_t kDataRelease = 1u << 11;
constexpr uint32_t kDataIn = 1u << 12;
constexpr uint32_t kClockRelease = 1u << 13;
constexpr uint32_t kClockIn = 1u << 14;
constexpr uint8_t kReadBit = 0x01;
constexpr uint32_t kReadFrame = 4;  // address, high, low, checksum
constexpr uint32_t kWriteFrame = 6; // address, high, low, data high, data low, checksum

enum SimFw40I2cPhase { kIdle, kReceive, kAckOut, kTransmit, kAckIn };

bool Port(uint32_t offset, uint32_t *port)
{
    if (offset < kParameter || offset >= kParameter + 4 * SIM_FW40_I2C_PORTS || offset % 4 != 0) {
        return false;
    }
    *port = (offset - kParameter) / 4;
    return true;
}

uint8_t Checksum(const uint8_t *bytes, size_t count)
{
    uint32_t sum = 0;
    for (size_t i = 0; i < count; i++) {
        sum += bytes[i];
        sum = (sum & 0xFFu) + (sum >> 8);
    }
    return static_cast<uint8_t>(~sum);
}

bool DrivenClock(uint32_t parameter)
{
    return (parameter & kBitBang) == 0 || (parameter & (kClockRelease | kClockOut)) != 0;
}

bool DrivenData(uint32_t parameter)
{
    return (parameter & kBitBang) == 0 || (parameter & (kDataRelease | kDataOut)) != 0;
}

bool Addressed(SimFw40 *fw, uint8_t address)
{
    const SimAdapter &adapter = *fw->device->adapter;
    return adapter.externalPhy == SIM_PHY_CORTINA_I2C && (address & 0xFEu) == (adapter.phyAddress & 0xFEu);
}

// The answer to the request taken before the repeated start.
void Answer(SimFw40 *fw, SimFw40I2cLines &lines)
{
    const std::vector<uint8_t> &r = lines.request;
    SimPhy *phy = SimPhyOf(*fw->device->adapter);
    bool forRead = r.size() >= 2 && (r[1] & kReadBit) != 0;
    uint32_t reg = r.size() >= 3 ? ((r[1] >> 1) & 0x7Fu) << 8 | r[2] : 0;
    bool good = r.size() == (forRead ? kReadFrame : kWriteFrame) && Checksum(&r[1], r.size() - 2) == r.back() &&
                !SimFwFaultCounted(fw->device, "i2c_bad_xsum");
    lines.reply.clear();
    lines.replyIndex = 0;
    if (forRead) {
        uint16_t value = 0;
        if (good && SimPhyI2cRead(phy, r[0] & 0xFEu, reg, &value)) {
            uint8_t bytes[2] = {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
            lines.reply = {bytes[0], bytes[1], Checksum(bytes, 2)};
        } else {
            lines.reply = {0xBA, 0xDA, 0xBD};
        }
        return;
    }
    bool taken = good && SimPhyI2cWrite(phy, r[0] & 0xFEu, reg, static_cast<uint16_t>(r[3] << 8 | r[4]));
    lines.reply = {static_cast<uint8_t>(taken ? 0xFF : 0x00)};
}

void PutReplyBit(SimFw40I2cLines &lines)
{
    uint8_t byte = lines.reply[lines.replyIndex];
    lines.deviceHoldsData = ((byte >> (7 - lines.bits)) & 1u) == 0;
}

void StartCondition(SimFw40I2cLines &lines)
{
    if (lines.frame.size() > 1) {
        lines.request = lines.frame;
    }
    lines.frame.clear();
    lines.phase = kReceive;
    lines.shift = 0;
    lines.bits = 0;
    lines.deviceHoldsData = false;
}

void ClockRose(SimFw40I2cLines &lines)
{
    if (lines.phase == kReceive) {
        lines.shift = (lines.shift << 1 | (lines.data ? 1u : 0u)) & 0xFFu;
        lines.bits++;
    } else if (lines.phase == kAckIn) {
        lines.masterAcked = !lines.data;
    }
}

void ClockFell(SimFw40 *fw, SimFw40I2cLines &lines)
{
    switch (lines.phase) {
    case kReceive:
        if (lines.bits == 8) {
            lines.frame.push_back(static_cast<uint8_t>(lines.shift));
            if (lines.frame.size() == 1 && !Addressed(fw, lines.frame[0])) {
                lines.phase = kIdle; // not this device: no ACK
                lines.frame.clear();
                return;
            }
            lines.deviceHoldsData = true;
            lines.phase = kAckOut;
        }
        return;
    case kAckOut:
        lines.deviceHoldsData = false;
        lines.shift = 0;
        lines.bits = 0;
        if (lines.frame.size() == 1 && (lines.frame[0] & kReadBit) != 0) {
            Answer(fw, lines);
            lines.phase = kTransmit;
            PutReplyBit(lines);
        } else {
            lines.phase = kReceive;
        }
        return;
    case kTransmit:
        lines.bits++;
        if (lines.bits == 8) {
            lines.deviceHoldsData = false;
            lines.phase = kAckIn;
        } else {
            PutReplyBit(lines);
        }
        return;
    case kAckIn:
        lines.replyIndex++;
        lines.bits = 0;
        if (lines.masterAcked && lines.replyIndex < lines.reply.size()) {
            lines.phase = kTransmit;
            PutReplyBit(lines);
        } else {
            lines.phase = kIdle;
            lines.deviceHoldsData = false;
        }
        return;
    default:
        return;
    }
}
} // namespace

bool SimFw40I2cLinesRead(SimFw40 *fw, uint32_t offset, uint32_t *value)
{
    uint32_t port = 0;
    if (!Port(offset, &port)) {
        return false;
    }
    const SimFw40I2cLines &lines = fw->i2cLines[port];
    *value = (lines.parameter & ~(kDataIn | kClockIn)) | (lines.data ? kDataIn : 0u) | (lines.clock ? kClockIn : 0u);
    return true;
}

bool SimFw40I2cLinesWrite(SimFw40 *fw, uint32_t offset, uint32_t value)
{
    uint32_t port = 0;
    if (!Port(offset, &port)) {
        return false;
    }
    SimFw40I2cLines &lines = fw->i2cLines[port];
    lines.parameter = value & ~(kDataIn | kClockIn);
    bool clock = DrivenClock(lines.parameter);
    // The device changes its data output only while the clock is low, so
    // the level it drives is taken before the tool's edge is seen.
    bool data = DrivenData(lines.parameter) && !lines.deviceHoldsData;
    if (lines.clock && clock && lines.data != data) {
        lines.data = data;
        if (!data) {
            StartCondition(lines);
        } else {
            lines.phase = kIdle; // stop
            lines.frame.clear();
            lines.deviceHoldsData = false;
        }
    } else if (!lines.clock && clock) {
        lines.data = data;
        lines.clock = true;
        ClockRose(lines);
    } else if (lines.clock && !clock) {
        lines.clock = false;
        lines.data = data;
        ClockFell(fw, lines);
    } else {
        lines.data = data;
    }
    lines.clock = clock;
    lines.data = DrivenData(lines.parameter) && !lines.deviceHoldsData;
    return true;
}

std::vector<uint8_t> SimFw40I2cLastRequest(SimDevice *device, uint32_t port)
{
    SimFw40 *fw = SimFw40Of(device);
    return fw == nullptr || port >= SIM_FW40_I2C_PORTS ? std::vector<uint8_t>() : fw->i2cLines[port].request;
}
