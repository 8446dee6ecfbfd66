// The device reset of a 10-gigabit physical function (CTRL bit 26): the MAC
// registers of the reset domain go back to their power-on values, so that
// what the host set before the reset is gone and what its driver writes
// after it shows. A reset held by the reset_stuck switch never happens.
// Like the power-up, the reset loads receive address 0 (0x5400/0x5404 and,
// after J21, 0xA200/0xA204) with the port's LAN address from the NVM (the
// LAN block of the port's LAN ID, address at its words 1-3), valid; on the
// J63 its firmware loads the function's LAN address of its NVM.
#include "sim_device.h"
#include "sim_fw10_i.h"
#include "sim_fw10_queues.h"
#include "sim_fw10_j63.h"
#include "sim_fw_cable.h"
#include "tesk_devids.h"

namespace {
// One run of registers the reset puts back (4 bytes apart, first to last).
struct ResetRange {
    uint32_t first;
    uint32_t last;
    uint32_t powerOn;
};
const ResetRange kResetDomain[] = {
    {SIM_FW10_RX_CONTROL, SIM_FW10_RX_CONTROL, 0}, // receive off
    {SIM_FW10_RX_PACKET_BUFFER, SIM_FW10_RX_PACKET_BUFFER_LAST, SIM_FW10_RX_PACKET_BUFFER_POWER_ON},
    {SIM_FW10_MACC, SIM_FW10_MACC, 0}, // no link forced up
    {SIM_FW10_EICR, SIM_FW10_EICR, 0}, // no cause raised
    {SIM_FW10_EIMS, SIM_FW10_EIMS, 0}, // every cause masked
};
constexpr uint32_t kReceiveAddressLow = 0xA200, kReceiveAddressAlias = 0x5400, kAddressValid = 0x80000000u;
constexpr uint16_t kNoPointer = 0xFFFF;

bool NvmWord(SimFw10 *fw, uint32_t word, uint16_t *value)
{
    uint8_t bytes[2] = {};
    if (!SimDeviceReadNvm(fw->device, 2 * word, bytes, 2)) {
        return false;
    }
    *value = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
    return true;
}

// The J21 has its first 16 entries at 0x5400 only (0xA200 is its VLAN pool table).
void StoreReceiveAddress0(SimFw10 *fw, uint32_t low, uint32_t high)
{
    (void)SimDeviceStoreRegister(fw->device, kReceiveAddressAlias, low);
    (void)SimDeviceStoreRegister(fw->device, kReceiveAddressAlias + 4, high);
    if (fw->facts->macType != tesk_mac_J21) {
        (void)SimDeviceStoreRegister(fw->device, kReceiveAddressLow, low);
        (void)SimDeviceStoreRegister(fw->device, kReceiveAddressLow + 4, high);
    }
}
} // namespace

void SimFw10LoadReceiveAddress0(SimFw10 *fw)
{
    const SimAdapter &adapter = *fw->device->adapter;
    if (fw->facts->nvmFacts) {
        uint8_t mac[6] = {};
        SimFw10J63LanMac(adapter, adapter.function, mac);
        StoreReceiveAddress0(fw,
                             mac[0] | static_cast<uint32_t>(mac[1]) << 8 | static_cast<uint32_t>(mac[2]) << 16 |
                                 static_cast<uint32_t>(mac[3]) << 24,
                             mac[4] | static_cast<uint32_t>(mac[5]) << 8 | kAddressValid);
        return;
    }
    const uint32_t port = adapter.function & 1u;
    uint16_t block = 0;
    if (!NvmWord(fw, SIM_FW10_NVM_LAN0_WORD + port, &block) || block == 0 || block == kNoPointer) {
        return;
    }
    uint16_t words[3] = {};
    for (uint32_t i = 0; i < 3; i++) {
        if (!NvmWord(fw, block + 1u + i, &words[i])) {
            return;
        }
    }
    const uint32_t low = words[0] | static_cast<uint32_t>(words[1]) << 16;
    const uint32_t high = words[2] | kAddressValid;
    if (low == 0 && words[2] == 0) {
        return;  // no address in the NVM
    }
    StoreReceiveAddress0(fw, low, high);
}

void SimFw10DeviceReset(SimFw10 *fw)
{
    SimFwCableReset(fw->device); // the link goes down on both ends of a cable
    for (const ResetRange &range : kResetDomain) {
        for (uint32_t offset = range.first; offset <= range.last; offset += 4) {
            (void)SimDeviceStoreRegister(fw->device, offset, range.powerOn);
        }
    }
    SimFw10LoadReceiveAddress0(fw);
}
