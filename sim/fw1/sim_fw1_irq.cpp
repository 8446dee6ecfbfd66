// The interrupt cause, set and mask registers and the MSI message
// (sim_fw1_irq.h).
#include "sim_fw1_irq.h"

#include "kepbytes.h"
#include "sim_device.h"
#include "sim_fw1_i.h"
#include "sim_fw_common.h"
#include "sim_moxdriver.h"

namespace {

constexpr uint32_t kCapabilityPointer = 0x34;
constexpr uint8_t kCapabilityMsi = 0x05;
constexpr uint32_t kMsiEnable = 0x00010000u;
constexpr uint32_t kCapabilityWalkLimit = 48;

// The configuration image's offset of the MSI capability, 0 without one.
uint32_t MsiCapability(const SimFw1 *fw)
{
    uint32_t dword = 0;
    if (!SimFw1ReadConfigImage(fw->device, kCapabilityPointer, &dword)) {
        return 0;
    }
    uint32_t at = dword & 0xFCu;
    for (uint32_t steps = 0; at != 0 && steps < kCapabilityWalkLimit; steps++) {
        if (!SimFw1ReadConfigImage(fw->device, at, &dword)) {
            return 0;
        }
        if ((dword & 0xFFu) == kCapabilityMsi) {
            return at;
        }
        at = (dword >> 8) & 0xFCu;
    }
    return 0;
}

// Writes the MSI message when MSI is on: the 16-bit data at the 64-bit address.
void DeliverMsi(SimFw1 *fw)
{
    if (SimFwFaultSet(fw->device, "msi_lost")) {
        return;
    }
    const uint32_t at = MsiCapability(fw);
    uint32_t control = 0, low = 0, high = 0, data = 0;
    if (at == 0 || !SimFw1ReadConfigImage(fw->device, at, &control) || (control & kMsiEnable) == 0 ||
        !SimFw1ReadConfigImage(fw->device, at + 4, &low) || !SimFw1ReadConfigImage(fw->device, at + 8, &high) ||
        !SimFw1ReadConfigImage(fw->device, at + 12, &data)) {
        return;
    }
    const uint64_t address = static_cast<uint64_t>(high) << 32 | low;
    uint8_t *target = SimMoxResolveMemory(address, sizeof(uint16_t));
    if (target != nullptr) {
        KepPutLe16(target, static_cast<uint16_t>(data));
    }
}

void Raise(SimFw1 *fw, uint32_t causes)
{
    const uint64_t dead = SimFwFaultNumber(fw->device, "irq_cause_dead", UINT64_MAX);
    if (dead < 32) {
        causes &= ~(1u << dead);
    }
    SimDevice *device = fw->device;
    const uint32_t pending = SimDeviceStoredRegister(device, SIM_FW1_ICR);
    (void)SimDeviceStoreRegister(device, SIM_FW1_ICR, pending | causes);
    if ((causes & SimDeviceStoredRegister(device, SIM_FW1_IMS)) != 0) {
        DeliverMsi(fw);
    }
}

} // namespace

bool SimFw1IrqRead(SimFw1 *fw, uint32_t offset, uint32_t *value)
{
    if (offset == SIM_FW1_ICR) {
        *value = SimDeviceStoredRegister(fw->device, SIM_FW1_ICR);
        (void)SimDeviceStoreRegister(fw->device, SIM_FW1_ICR, 0);
        return true;
    }
    if (offset == SIM_FW1_IMC) {
        *value = 0; // write only
        return true;
    }
    return false;
}

bool SimFw1IrqWrite(SimFw1 *fw, uint32_t offset, uint32_t value)
{
    SimDevice *device = fw->device;
    switch (offset) {
    case SIM_FW1_ICS:
        Raise(fw, value);
        return true;
    case SIM_FW1_IMS:
        return SimDeviceStoreRegister(device, SIM_FW1_IMS, SimDeviceStoredRegister(device, SIM_FW1_IMS) | value);
    case SIM_FW1_IMC:
        return SimDeviceStoreRegister(device, SIM_FW1_IMS, SimDeviceStoredRegister(device, SIM_FW1_IMS) & ~value);
    case SIM_FW1_ICR:
        // Writing ones clears those causes.
        return SimDeviceStoreRegister(device, SIM_FW1_ICR, SimDeviceStoredRegister(device, SIM_FW1_ICR) & ~value);
    default:
        return false;
    }
}
