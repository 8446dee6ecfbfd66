// The PF's "other causes" interrupt of a 40-gigabit function: a write to
// its dynamic control register (0x38480) that enables the interrupt and
// triggers it in software (bits 0 and 2) raises the interrupt event and the
// software cause in the cause register (0x38780, bits 0 and 31; cleared by
// reading it) and, with MSI enabled in the configuration space, writes the
// MSI message (its data dword at its 64-bit address). The hardware clears
// the control register once it took the trigger. Under msi_lost nothing is
// raised and nothing written.
#include <cstring>

#include "kepbytes.h"
#include "sim_device.h"
#include "sim_fw40_i.h"
#include "sim_fw_common.h"
#include "sim_moxdriver.h"

namespace {
constexpr uint32_t kDynamicControl = 0x38480;
constexpr uint32_t kCause = 0x38780;
constexpr uint32_t kEnable = 0x1;
constexpr uint32_t kSoftwareTrigger = 0x4;
constexpr uint32_t kInterruptEvent = 0x1;
constexpr uint32_t kSoftwareCause = 0x80000000u;

// The MSI capability of the configuration space (sim_config_space.cpp): its
// control word's enable bit, the 64-bit address and the data.
constexpr uint32_t kMsiCapability = 0x40;
constexpr uint32_t kMsiCapabilityBytes = 16;
constexpr uint16_t kMsiEnable = 0x1;

void SendMsi(SimFw40 *fw)
{
    uint8_t capability[kMsiCapabilityBytes] = {};
    if (!SimDeviceReadConfig(fw->device, kMsiCapability, capability, sizeof capability) ||
        (KepGetLe16(capability + 2) & kMsiEnable) == 0) {
        return;
    }
    const uint64_t address = KepGetLe32(capability + 4) | static_cast<uint64_t>(KepGetLe32(capability + 8)) << 32;
    uint8_t *message = SimMoxResolveMemory(address, sizeof(uint32_t));
    if (message != nullptr) {
        std::memcpy(message, capability + 12, sizeof(uint32_t));
    }
}
} // namespace

bool SimFw40InterruptReadRegister(SimFw40 *fw, uint32_t offset, uint32_t *value)
{
    if (offset != kCause) {
        return false;
    }
    *value = SimDeviceStoredRegister(fw->device, kCause);
    if (*value != 0) {
        (void)SimDeviceStoreRegister(fw->device, kCause, 0);
    }
    return true;
}

bool SimFw40InterruptWriteRegister(SimFw40 *fw, uint32_t offset, uint32_t value)
{
    if (offset != kDynamicControl) {
        return false;
    }
    const bool triggered = (value & (kEnable | kSoftwareTrigger)) == (kEnable | kSoftwareTrigger);
    if (!triggered) {
        return SimDeviceStoreRegister(fw->device, offset, value);
    }
    if (!SimFwFaultSet(fw->device, "msi_lost")) {
        (void)SimDeviceStoreRegister(fw->device, kCause,
                                     SimDeviceStoredRegister(fw->device, kCause) | kInterruptEvent | kSoftwareCause);
        SendMsi(fw);
    }
    return SimDeviceStoreRegister(fw->device, offset, 0);
}
