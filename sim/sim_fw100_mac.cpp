// The MAC address command of the simulated 100-gigabit firmware: the LAN
// address of the function, made from its PCI location so that every
// simulated port has its own.
#include "sim_fw100_i.h"
#include "sim_device.h"
#include "sim_host.h"

namespace {
constexpr uint32_t kEntrySize = 8;
constexpr uint8_t kLanAddressValid = 0x10;
constexpr uint8_t kAddressTypeLan = 0;
// The maker's address block.
constexpr uint8_t kOui[3] = {0x00, 0xA0, 0xC9};
} // namespace

// Read MAC addresses (0x0107): one LAN entry {logical port, type, address};
// descriptor byte 16 carries the valid flag, byte 20 the entry count.
uint16_t SimFw100ManageMacRead(SimFw100Command *command)
{
    if (command->buffer.size() < kEntrySize) {
        return SIM_FW_RC_EINVAL;
    }
    const SimAdapter *adapter = command->device->adapter;
    uint8_t *entry = command->buffer.data();
    entry[0] = adapter->function;
    entry[1] = kAddressTypeLan;
    entry[2] = kOui[0];
    entry[3] = kOui[1];
    entry[4] = kOui[2];
    entry[5] = adapter->bus;
    entry[6] = adapter->device;
    entry[7] = adapter->function;
    command->answerLength = kEntrySize;
    SimFwPut8(command->descriptor, 16, kLanAddressValid);
    SimFwPut8(command->descriptor, 20, 1);
    return SIM_FW_RC_OK;
}
