// The time-sync board parts of a simulated 100-gigabit adapter as its
// firmware reaches them (see sim_fw100_timing.h). With "cgu = yes" the
// link topology carries the clock chip (node type 9, part 0x24) and, on
// devices 0x1592 and 0x1593, the I/O expander behind its parent node (node
// type 10, part 0x47; pin context 0x4A to the expander's node, type 1 index
// 1 or 2, part 0x21); the firmware answers the clock unit's commands
// 0x0C60-0x0C6A. With "gps = present" or "unplugged" it also carries the
// satellite receiver (node type 11, part 0x48), an I2C device at bus
// address 0x42 behind context 0x50 index 2, whose presence line is bit 4 of
// the expander's register 0. The expander's GPIO pins 11-15 carry the SMA
// control lines: a pin drives its latched value once its bit (pin - 8) of
// the I/O map (register 9, all inputs at power-on) is cleared, and reads 1
// (pulled up) while it is an input.
#include "sim_device.h"
#include "sim_fw100.h"
#include "sim_fw_common.h"
#include "sim_host.h"

namespace {

constexpr uint8_t kNodeClockChip = 9;
constexpr uint8_t kNodeExpanderParent = 10;
constexpr uint8_t kNodeGps = 11;
constexpr uint8_t kNodeExpander = 1;
constexpr uint8_t kPartClockChip = 0x24;
constexpr uint8_t kPartExpanderParent = 0x47;
constexpr uint8_t kPartGps = 0x48;
constexpr uint8_t kPartExpander = 0x21;
constexpr uint16_t kClockChipHandle = 0x0920;
constexpr uint16_t kExpanderParentHandle = 0x0A10;
constexpr uint16_t kExpanderPinHandle = 0x0A4A;
constexpr uint16_t kGpsHandle = 0x0B30;
constexpr uint8_t kPinContext = 0x4A;
constexpr uint8_t kPinSelector = 0x74;
constexpr uint8_t kI2cByHandle = 0x40;
constexpr uint8_t kGpsContext = 0x50;
constexpr uint8_t kGpsIndex = 2;
constexpr uint8_t kPresenceLine = 0x10;
constexpr uint8_t kFirstSmaPin = 11;
constexpr uint8_t kLastSmaPin = 15;
constexpr uint16_t kDeviceA = 0x1592;
constexpr uint16_t kDeviceB = 0x1593;
constexpr uint32_t kParam = 16;
constexpr uint8_t kReadI2c = 0xE2;
constexpr uint16_t kSetGpio = 0x06EC;

const SimAdapter &AdapterOf(SimFw100Command *command) { return *command->device->adapter; }
SimFw100Timing &TimingOf(SimFw100Command *command) { return command->firmware->timing; }
bool HasGps(const SimAdapter &a) { return a.gps != "none"; }

// The expander's node index on this device (0: none).
uint8_t ExpanderIndex(const SimAdapter &a)
{
    if (!a.cgu) {
        return 0;
    }
    return a.deviceId == kDeviceA ? 1 : a.deviceId == kDeviceB ? 2 : 0;
}

bool Answer(uint8_t *d, uint16_t handle, uint8_t part)
{
    SimFwPut16(d, 20, handle);
    d[22] = part;
    return true;
}

} // namespace

bool SimFw100TimingTopology(SimFw100Command *command, uint16_t *rc)
{
    const SimAdapter &a = AdapterOf(command);
    uint8_t *d = command->descriptor;
    const uint8_t type = d[18];
    const uint8_t index = d[19];
    *rc = SIM_FW_RC_OK;
    if (type == kNodeClockChip && index == 0 && a.cgu) {
        return Answer(d, kClockChipHandle, kPartClockChip);
    }
    if (type == kNodeExpanderParent && index == 0 && ExpanderIndex(a) != 0) {
        return Answer(d, kExpanderParentHandle, kPartExpanderParent);
    }
    if (type == kNodeGps && index == 0 && HasGps(a)) {
        return Answer(d, kGpsHandle, kPartGps);
    }
    if (type == kNodeExpander && ExpanderIndex(a) != 0 && SimFwGet16(d, 20) == kExpanderPinHandle) {
        if (index != ExpanderIndex(a)) {
            *rc = SIM_FW_RC_ENOENT;
            return true;
        }
        return Answer(d, SIM_FW100_EXPANDER_HANDLE, kPartExpander);
    }
    return false;
}

bool SimFw100TimingPin(SimFw100Command *command, uint16_t *rc)
{
    uint8_t *d = command->descriptor;
    if (d[18] != kPinContext || SimFwGet16(d, 20) != kExpanderParentHandle || ExpanderIndex(AdapterOf(command)) == 0) {
        return false;
    }
    *rc = d[22] == kPinSelector ? SIM_FW_RC_OK : SIM_FW_RC_ENORES;
    if (*rc == SIM_FW_RC_OK) {
        SimFwPut16(d, 20, kExpanderPinHandle);
    }
    return true;
}

bool SimFw100TimingGpio(SimFw100Command *command, uint16_t *rc)
{
    uint8_t *d = command->descriptor;
    if (ExpanderIndex(AdapterOf(command)) == 0 || SimFwGet16(d, 16) != SIM_FW100_EXPANDER_HANDLE) {
        return false;
    }
    const uint8_t pin = d[18];
    if (pin < kFirstSmaPin || pin > kLastSmaPin) {
        *rc = SIM_FW_RC_EINVAL;
        return true;
    }
    SimFw100Expander &expander = TimingOf(command).expander;
    const bool input = (expander.registers[SIM_FW100_EXPANDER_IO_MAP] & (1u << (pin - 8))) != 0;
    if (SimFwDescOpcode(d) == kSetGpio) {
        expander.pins[pin] = d[19] != 0;
    } else {
        d[19] = input || expander.pins[pin] ? 1 : 0;
    }
    *rc = SIM_FW_RC_OK;
    return true;
}

bool SimFw100TimingI2c(SimFw100Command *command, uint16_t *rc)
{
    const SimAdapter &a = AdapterOf(command);
    uint8_t *d = command->descriptor;
    const bool read = (SimFwDescOpcode(d) & 0xFF) == kReadI2c;
    const uint32_t length = d[24] & 0x0Fu;
    const uint16_t reg = SimFwGet16(d, 22);
    SimFw100Timing &timing = TimingOf(command);
    if (d[18] == kI2cByHandle && SimFwGet16(d, 20) == SIM_FW100_EXPANDER_HANDLE && ExpanderIndex(a) != 0) {
        if (length != 1 || reg >= SIM_FW100_EXPANDER_REGISTERS) {
            *rc = SIM_FW_RC_EINVAL;
            return true;
        }
        SimFw100Expander &expander = timing.expander;
        if (!read) {
            if (reg != SIM_FW100_EXPANDER_INPUTS) { // the input port takes no writes
                expander.registers[reg] = d[28];
            }
        } else if (reg == SIM_FW100_EXPANDER_INPUTS) {
            d[kParam] = HasGps(a) && a.gps != "present" ? kPresenceLine : 0;
        } else {
            d[kParam] = expander.registers[reg];
        }
        *rc = SIM_FW_RC_OK;
        return true;
    }
    if (d[18] == kGpsContext && d[19] == kGpsIndex && SimFwGet16(d, 26) == SIM_FW100_GPS_BUS_ADDRESS) {
        if (!HasGps(a) || length == 0 || (read ? length > 15 : length > 4)) {
            *rc = HasGps(a) ? SIM_FW_RC_EINVAL : SIM_FW_RC_ENOENT;
            return true;
        }
        if (read) {
            SimFwUbxRead(&timing.gps, static_cast<uint8_t>(reg), &d[kParam], length);
        } else {
            uint8_t bytes[5] = {static_cast<uint8_t>(reg)};
            for (uint32_t i = 0; i < length; i++) {
                bytes[1 + i] = d[28 + i];
            }
            SimFwUbxWrite(&timing.gps, SimFwFaultValue(command->device, "gps_nak") == "yes", bytes, length + 1);
        }
        *rc = SIM_FW_RC_OK;
        return true;
    }
    return false;
}

uint16_t SimFw100RecoveredClock(SimFw100Command *command)
{
    return SimFwCguRecoveredClock(&TimingOf(command).cgu, command->descriptor);
}

uint16_t SimFw100CguErrorReporting(SimFw100Command *command)
{
    return AdapterOf(command).cgu ? SimFwCguErrorReporting(&TimingOf(command).cgu, command->descriptor)
                                  : SIM_FW_RC_NOT_SUPPORTED;
}

uint16_t SimFw100CguAbilities(SimFw100Command *command)
{
    return AdapterOf(command).cgu ? SimFwCguAbilities(command->descriptor, &command->buffer, &command->answerLength)
                                  : SIM_FW_RC_NOT_SUPPORTED;
}

uint16_t SimFw100CguInfo(SimFw100Command *command)
{
    return AdapterOf(command).cgu ? SimFwCguInfo(command->descriptor) : SIM_FW_RC_NOT_SUPPORTED;
}

uint16_t SimFw100CguInput(SimFw100Command *command)
{
    return AdapterOf(command).cgu ? SimFwCguInput(&TimingOf(command).cgu, command->descriptor)
                                  : SIM_FW_RC_NOT_SUPPORTED;
}

uint16_t SimFw100CguOutput(SimFw100Command *command)
{
    return AdapterOf(command).cgu ? SimFwCguOutput(&TimingOf(command).cgu, command->descriptor)
                                  : SIM_FW_RC_NOT_SUPPORTED;
}

uint16_t SimFw100CguPriority(SimFw100Command *command)
{
    return AdapterOf(command).cgu ? SimFwCguPriority(&TimingOf(command).cgu, command->descriptor)
                                  : SIM_FW_RC_NOT_SUPPORTED;
}

uint16_t SimFw100CguDpllStatus(SimFw100Command *command)
{
    return AdapterOf(command).cgu ? SimFwCguDpllStatus(&TimingOf(command).cgu, command->descriptor)
                                  : SIM_FW_RC_NOT_SUPPORTED;
}
