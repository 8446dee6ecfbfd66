// The simulated 1-gigabit controller's flash registers around its serial
// flash chip: FLA with its pins, erase, busy and size bits, the flash
// configuration register and the Q70/Q71 flash ID register.
#include "sim_fw1_flash.h"

#include "fumo_mac_type.h"
#include "sim_device.h"
#include "sim_fw1_i.h"
#include "sim_fw_common.h"
#include "sim_host.h"
#include "sim_spi_flash.h"
#include "sim_spi_flash_i.h"

namespace {
const char *const kProtectionOff = "flash_protection_off";

constexpr uint32_t kSizeUnit = 0x10000;
constexpr uint32_t kMaxExponent = 7;

bool IsQ7x(uint32_t macType)
{
    return macType == fumo_Q70 || macType == fumo_Q70_flashless || macType == fumo_Q71;
}

uint32_t ConfigRegisterOf(uint32_t macType)
{
    if (macType == fumo_Q64) {
        return SIM_FW1_FLASH_CONFIG_Q64;
    }
    if (macType == fumo_Q73 || macType == fumo_Q74 || IsQ7x(macType)) {
        return SIM_FW1_FLASH_CONFIG;
    }
    return 0;
}

// The chip's layout when the adapter names one (not Q71's flash copy).
bool ChipLayout(const SimFw1 &fw, SimFlashLayout *layout)
{
    const SimAdapter &adapter = *fw.device->adapter;
    return (adapter.flashJedec != 0 || adapter.flashLegacyId != 0) && SimFlashLayoutOf(adapter, layout);
}

bool EraseStuck(const SimFw1 &fw) { return SimHostFault(fw.device->adapter->name, "fla_erase_stuck") == "yes"; }

uint32_t FlashIdValue(const SimAdapter &adapter)
{
    if (adapter.flashJedec != 0) {
        const uint32_t manufacturer = (adapter.flashJedec >> 16) & 0xFFu;
        const uint32_t type = (adapter.flashJedec >> 8) & 0xFFu;
        const uint32_t capacity = adapter.flashJedec & 0xFFu;
        return capacity << 24 | type << 16 | manufacturer << 8;
    }
    const uint32_t manufacturer = (adapter.flashLegacyId >> 8) & 0xFFu;
    const uint32_t device = adapter.flashLegacyId & 0xFFu;
    return manufacturer == 0xBFu ? (device << 24 | manufacturer << 8) : (device << 16 | manufacturer << 8);
}

} // namespace

uint32_t SimFw1FlashPinRegister(uint32_t macType) { return IsQ7x(macType) ? SIM_FW1_Q7X_FLASH_PINS : SIM_FW1_FLA; }

uint32_t SimFw1FlashSizeExponent(uint32_t chipBytes)
{
    uint32_t exponent = 0;
    while (exponent < kMaxExponent && (kSizeUnit << (exponent + 1)) <= chipBytes) {
        exponent++;
    }
    return exponent;
}

namespace {
// A register of the chip's, when the adapter names one.
bool ChipRead(SimFw1 *fw, uint32_t offset, uint32_t *value)
{
    SimFlashLayout layout;
    if (!ChipLayout(*fw, &layout)) {
        return false;
    }
    const uint32_t pins = SimFw1FlashPinRegister(fw->macType);
    if (offset == SIM_FW1_FLA) {
        uint32_t lines = 0;
        if (pins == SIM_FW1_FLA) {
            (void)SimFlashPinsRead(fw->device, &lines);
        }
        const uint32_t stored = SimDeviceStoredRegister(fw->device, SIM_FW1_FLA);
        *value = (pins == SIM_FW1_FLA ? (stored & ~SIM_FW1_FLA_PINS) | (lines & SIM_FW1_FLA_PINS) : stored) &
                 ~(SIM_FW1_FLA_ERASE | SIM_FW1_FLA_BUSY | (7u << SIM_FW1_FLA_SIZE_SHIFT));
        *value |= SimFw1FlashSizeExponent(layout.size) << SIM_FW1_FLA_SIZE_SHIFT;
        *value |= fw->flaEraseStuck ? SIM_FW1_FLA_BUSY : 0;
        return true;
    }
    if (offset == pins) {
        return SimFlashPinsRead(fw->device, value);
    }
    if (offset == ConfigRegisterOf(fw->macType) && offset != 0) {
        *value = SIM_FW1_FLASH_CONFIG_BIT13 | SimFw1FlashSizeExponent(layout.size) << SIM_FW1_FLASH_CONFIG_SIZE_SHIFT;
        return true;
    }
    if (offset == SIM_FW1_FLASH_ID && IsQ7x(fw->macType)) {
        *value = FlashIdValue(*fw->device->adapter);
        return true;
    }
    return false;
}

} // namespace

bool SimFw1FlashRead(SimFw1 *fw, uint32_t offset, uint32_t *value)
{
    // The firmware that keeps software away from the flash shows it in FLA
    // bit 6, with or without a chip named and whatever software wrote there.
    const bool protectedFlash =
        offset == SIM_FW1_FLA && IsQ7x(fw->macType) && fw->device->adapter->flashAccessDisabled;
    if (!ChipRead(fw, offset, value)) {
        if (!protectedFlash) {
            return false;
        }
        *value = SimDeviceStoredRegister(fw->device, SIM_FW1_FLA);
    }
    if (protectedFlash) {
        *value = SimFwFaultSet(fw->device, kProtectionOff) ? *value & ~SIM_FW1_FLA_ACCESS_DISABLED
                                                            : *value | SIM_FW1_FLA_ACCESS_DISABLED;
    }
    return true;
}

bool SimFw1FlashWrite(SimFw1 *fw, uint32_t offset, uint32_t value)
{
    SimFlashLayout layout;
    if (!ChipLayout(*fw, &layout)) {
        return false;
    }
    const uint32_t pins = SimFw1FlashPinRegister(fw->macType);
    if (offset == SIM_FW1_FLA) {
        if (pins == SIM_FW1_FLA) {
            (void)SimFlashPinsWrite(fw->device, value & SIM_FW1_FLA_PINS);
        }
        if ((value & SIM_FW1_FLA_ERASE) != 0) {
            if (EraseStuck(*fw)) {
                fw->flaEraseStuck = true;
            } else {
                SimFlashEraseRange(fw->device, 0, layout.size);
            }
        }
        // The pins live in the chip's latch; only the other bits are stored.
        const uint32_t kept = value & ~(SIM_FW1_FLA_ERASE | SIM_FW1_FLA_BUSY | (7u << SIM_FW1_FLA_SIZE_SHIFT) |
                                        (pins == SIM_FW1_FLA ? SIM_FW1_FLA_PINS : 0u));
        (void)SimDeviceStoreRegister(fw->device, SIM_FW1_FLA, kept);
        return true;
    }
    if (offset == pins) {
        return SimFlashPinsWrite(fw->device, value);
    }
    // The configuration and ID registers are read-only.
    return (offset == ConfigRegisterOf(fw->macType) && offset != 0) ||
           (offset == SIM_FW1_FLASH_ID && IsQ7x(fw->macType));
}
