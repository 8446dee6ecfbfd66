// Generic PHY queries: whether the device has a PHY NVM (slot 55), how many
// PHYs a function sees (slot 20), PHY registers (slot 22), the PHY NVM
// version and its text (slots 85, 79), and whether another function has a
// PHY of its own (slot 86).
#include <cstdio>

#include "kepphynvm.h"
#include "kepregister.h"
#include "vud_gen_device.h"
#include "vud_gen_device_handle.h"
#include "vud_nvm_log.h"
#include "vud_phy_identity.h"
#include "vud_phy_validate.h"

namespace {

// Answers of KepGetPhyNvmType.
constexpr uint32_t kPhyNvmEeprom = 1;
constexpr uint32_t kPhyNvmFlash = 2;

// PHY types of _VudGetPhyType that the generic reader knows.
constexpr uint32_t kPhyTypeRegisters = VUD_PHY_TYPE_FAMILY;
constexpr uint32_t kPhyTypeFirmwareWord = VUD_PHY_TYPE_DOTTED3;
// MDIO device and registers of the register-read PHY version.
constexpr uint32_t kPhyVersionDevice = 0x1E;
constexpr uint32_t kPhyVersionRegister = 0x20;
constexpr uint32_t kPhyBuildRegister = 0xC885;
constexpr uint32_t kPhyPatchRegister = 0xC88F;

// PHY identifiers by the number of PHYs behind them.
bool IsSinglePhy(uint32_t Id) { return Id == 0x10 || (Id >= 0x1540250 && Id <= 0x1540252); }
bool IsDualPhy(uint32_t Id) { return Id == 0x14 || (Id >= 0x1540240 && Id <= 0x1540242); }

}  // namespace

bool _VudGenIsPhyNvmSupported(VUD_DEVICE *Device)
{
    if (Device == nullptr) {
        return false;
    }
    KEP_ADAPTER_HANDLE handle = _VudGenDeviceHandle(Device, __func__);
    if (handle == nullptr) {
        return false;
    }
    uint32_t type = KepGetPhyNvmType(handle);
    return type == kPhyNvmEeprom || type == kPhyNvmFlash;
}

uint32_t _VudGenCheckNumberOfPhys(VUD_FUNCTION *Function)
{
    if (Function == nullptr || _VudGetPhyType(Function) >= VUD_PHY_TYPE_HEX4) {
        return 0;
    }
    uint32_t id = 0;
    uint32_t status = _VudGetPhyIdentifier(Function, &id);
    if (status != VUD_SUCCESS) {
        VUD_GEN_LOG_ERROR("_VudGetPhyIdentifier", status);
        return 0;
    }
    return IsSinglePhy(id) ? 1u : IsDualPhy(id) ? 2u : 0u;
}

uint32_t _VudGenReadPhyRegister(VUD_FUNCTION *Function, uint32_t Address, uint32_t Register, uint16_t *Value)
{
    if (Function == nullptr || Value == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = _VudGenFunctionHandle(Function, __func__);
    if (handle == nullptr) {
        return VUD_DEVICE_ERROR;
    }
    KEP_STATUS status = KepReadPhyRegister16Ex(handle, Address, Register, Value);
    if (status != KEP_SUCCESS) {
        VUD_GEN_LOG_ERROR("KepReadPhyRegister16Ex", status);
        return VUD_DEVICE_ERROR;
    }
    return VUD_SUCCESS;
}

uint32_t _VudGenReadPhyNvmVersion(VUD_FUNCTION *Function, uint32_t *Version)
{
    if (Function == nullptr || Version == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t type = _VudGetPhyType(Function);
    if (type == kPhyTypeFirmwareWord) {
        KEP_ADAPTER_HANDLE handle = _VudGenFunctionHandle(Function, __func__);
        if (handle == nullptr) {
            return VUD_DEVICE_ERROR;
        }
        uint16_t word = 0;
        KEP_STATUS status = KepGetPhyFirmwareVersion(handle, &word);
        if (status != KEP_SUCCESS) {
            VUD_GEN_LOG_ERROR("KepGetPhyFirmwareVersion", status);
            return VUD_DEVICE_ERROR;
        }
        Version[0] = word >> 12;
        Version[1] = (word >> 8) & 0xFu;
        Version[2] = word & 0xFFu;
        return VUD_SUCCESS;
    }
    if (type != kPhyTypeRegisters) {
        return VUD_SUCCESS;
    }
    uint16_t version = 0;
    uint16_t build = 0;
    uint16_t patch = 0;
    uint32_t status = VUD_SUCCESS;
    if ((status = _VudReadPhyRegister(Function, kPhyVersionDevice, kPhyVersionRegister, &version)) != VUD_SUCCESS ||
        (status = _VudReadPhyRegister(Function, kPhyVersionDevice, kPhyBuildRegister, &build)) != VUD_SUCCESS ||
        (status = _VudReadPhyRegister(Function, kPhyVersionDevice, kPhyPatchRegister, &patch)) != VUD_SUCCESS) {
        VUD_GEN_LOG_ERROR("_VudReadPhyRegister", status);
        return status;
    }
    Version[0] = version >> 8;
    Version[1] = version & 0xFFu;
    Version[2] = (build >> 4) & 0xFu;
    Version[3] = build & 0xFu;
    Version[4] = patch & 0xFFu;
    return VUD_SUCCESS;
}

char *_VudGenFormatPhyNvmVersion(VUD_FUNCTION *Function, const uint32_t *Version, char *Buffer, uint32_t Size)
{
    if (Function != nullptr && Version != nullptr && Buffer != nullptr && Size != 0) {
        std::snprintf(Buffer, Size, "%u.%u.%u.%u.%u", Version[0], Version[1], Version[2], Version[3], Version[4]);
    }
    return Buffer;
}

uint32_t _VudGenIsSamePhy(VUD_FUNCTION *Function, VUD_FUNCTION *Other, bool *Differs)
{
    if (Function == nullptr || Other == nullptr || Differs == nullptr || Function->AdapterNode == nullptr ||
        Other->AdapterNode == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    *Differs = Function->AdapterNode->PciDevice.DeviceId != Other->AdapterNode->PciDevice.DeviceId;
    return VUD_SUCCESS;
}
