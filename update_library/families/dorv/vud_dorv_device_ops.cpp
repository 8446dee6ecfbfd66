// The 40-gigabit family's small entries: the image's ETrack ID and NVM
// version, the PBA, the minimum security revisions and the extended
// security modules, the reset queries, option-ROM support, NPar status,
// the PHY grouping of MAC type 0x50003, function support and the valid
// bank offset.
#include <cstdio>
#include <iterator>

#include "kepadminq.h"
#include "kepeeprom.h"
#include "kepmactypes.h"
#include "kepoffload.h"
#include "vud_dorv_device.h"
#include "vud_family_ops.h"
#include "vud_file.h"
#include "vud_gen_device.h"
#include "vud_image_access.h"
#include "vud_log.h"
#include "vud_nvm_location.h"
#include "vud_orom.h"
#include "vud_reset.h"
#include "vud_tdi.h"
#include "wyxflash.h"

namespace {

constexpr uint32_t kETrackLowWord = 0x2D;
constexpr uint32_t kETrackHighWord = 0x2E;
constexpr uint16_t kETrackMark = 0x8;
constexpr uint32_t kPbaWord = 0x15;
constexpr uint32_t kNvmVersionWord = 0x18;
constexpr uint32_t kOromSupportWord = 0x10;
constexpr uint32_t kFirmwareVersionSize = 64;
// The API version from which modules 16-19 carry an extended revision.
constexpr unsigned kExtendedApiMajor = 1;
constexpr unsigned kExtendedApiMinor = 12;
// PCI devices whose PHY can be reset.
constexpr uint16_t kPhyResetDevices[] = {0x1586, 0x1589, 0x37D2, 0x37D3};
constexpr uint16_t kUnsupportedDevice = 0x37CC;
// NPar configuration word and its bits.
constexpr VUD_NVM_LOCATION kNParLocation = {VUD_LOCATION_POINTER, 0x48, 4, 0, 0};
constexpr uint16_t kNParEnabled = 0x4;
constexpr uint16_t kNParExtended = 0x40;
constexpr uint8_t kNParNone = 0;
constexpr uint8_t kNParOn = 1;
constexpr uint8_t kNParOnExtended = 2;
// Bank selection of shadow-RAM word 0 and the two bank offsets.
constexpr uint16_t kSecondBank = 0x20;
constexpr uint32_t kSecondBankOffset = 0xFC800;
constexpr uint32_t kFirstBankOffset = 0x10000;

// Shadow-RAM words of each flash module's minimum security revision.
constexpr VUD_MIN_SREV_WORDS kMinSrevWords[] = {
    {1, 0x60, 0x61}, {2, 0x62, 0x63}, {7, 0x64, 0x65}, {8, 0x62, 0x63}, {16, 0x68, 0x69},
    {17, 0x6A, 0x6B}, {18, 0x6C, 0x6D}, {19, 0x6E, 0x6F}, {21, 0x66, 0x67},
};

uint64_t ModuleBit(uint32_t Module) { return uint64_t{1} << Module; }

}  // namespace

KEP_ADAPTER_HANDLE _VudDorvDeviceHandle(VUD_DEVICE *Device, const char *Routine)
{
    return _VudFamilyDeviceHandle(Device, VUD_DORV_LOG_TAG, Routine);
}

bool _VudDorvReadFirmwareApiVersion(KEP_ADAPTER_HANDLE Handle, unsigned short *Major, unsigned short *Minor)
{
    char text[kFirmwareVersionSize] = {};
    if (Handle == nullptr || KepGetFirmwareVersion(Handle, text) != KEP_SUCCESS) {
        return false;
    }
    text[kFirmwareVersionSize - 1] = '\0';
    return std::sscanf(text, "FW:%*d.%*d API:%hu.%hu", Major, Minor) == 2;
}

uint32_t _VudDorvGetETrackIdFromBuffer(VUD_IMAGE_HANDLE *Image, uint32_t *ETrackId)
{
    if (Image == nullptr || ETrackId == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint16_t low = 0;
    uint16_t high = 0;
    uint32_t status = _VudGetImageValue16(Image, kETrackLowWord, &low);
    if (status == VUD_SUCCESS) {
        status = _VudGetImageValue16(Image, kETrackHighWord, &high);
    }
    if (status != VUD_SUCCESS) {
        VUD_DORV_LOG_ERROR("_VudGetImageValue16", status);
        return status;
    }
    if ((high >> 12) != kETrackMark) {
        return VUD_VALUE_FORMAT_ERROR;
    }
    *ETrackId = static_cast<uint32_t>(high) << 16 | low;
    return VUD_SUCCESS;
}

uint32_t _VudDorvGetNvmVersionFromImage(VUD_DEVICE *Device, uint32_t, uint32_t *Version)
{
    return _VudFamilyGetNvmVersionFromImage(Device, kNvmVersionWord, Version);
}

uint32_t _VudDorvReadPbaFromDevice(VUD_DEVICE *Device) { return _VudFamilyReadPbaFromWord(Device, kPbaWord); }

uint32_t _VudDorvReadMinSrev(VUD_DEVICE *Device, uint32_t Module, uint8_t *Supported, uint32_t *Value)
{
    return _VudFamilyReadMinSrev(Device, Module, Supported, Value, kMinSrevWords, std::size(kMinSrevWords),
                                 VUD_DORV_LOG_TAG, __func__);
}

uint64_t _VudDorvGetMaskForExtendedSecurityModule(VUD_DEVICE *, uint32_t Module)
{
    return Module == 1 || Module == 2 || Module == 7 || Module == 21 ? ModuleBit(Module) : 0;
}

uint64_t _VudYthGetMaskForExtendedSecurityModule(VUD_DEVICE *Device, uint32_t Module)
{
    KEP_ADAPTER_HANDLE handle = Device != nullptr ? _VudGetDeviceAdapterHandle(Device) : nullptr;
    if (handle == nullptr) {
        return 0;
    }
    if (Module == 7 || Module == 8 || Module == 21) {
        return ModuleBit(Module);
    }
    if (Module < 16 || Module > 19) {
        return 0;
    }
    unsigned short major = 0;
    unsigned short minor = 0;
    if (!_VudDorvReadFirmwareApiVersion(handle, &major, &minor)) {
        return 0;
    }
    VudDebugPrint("API: %hu.%hu\n", major, minor);
    const bool extended = major > kExtendedApiMajor || (major == kExtendedApiMajor && minor >= kExtendedApiMinor);
    return extended ? ModuleBit(Module) : 0;
}

bool _VudDorvIsResetSupported(VUD_FUNCTION *Function, uint32_t ResetKinds)
{
    if (Function == nullptr) {
        return false;
    }
    if ((ResetKinds & (VUD_RESET_FLAG_BMC | VUD_RESET_FLAG_REBOOT | VUD_RESET_FLAG_POWER)) != 0) {
        return true;
    }
    if ((ResetKinds & VUD_RESET_FLAG_PHY) == 0 || Function->AdapterNode == nullptr) {
        return false;
    }
    const uint16_t deviceId = Function->AdapterNode->PciDevice.DeviceId;
    for (uint16_t candidate : kPhyResetDevices) {
        if (candidate == deviceId) {
            return true;
        }
    }
    return false;
}

uint32_t _VudDorvGetRollbackRequiredReset(VUD_DEVICE *Device, uint32_t *ResetKinds)
{
    if (Device == nullptr || ResetKinds == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    *ResetKinds = 0;
    if (_VudIsModuleUpdated(Device, VUD_MODULE_NVM)) {
        *ResetKinds |= VUD_RESET_FLAG_REBOOT;
    }
    if (_VudIsResetSupported(Device->DefaultFunction, VUD_RESET_FLAG_PHY)) {
        *ResetKinds |= VUD_RESET_FLAG_PHY;
    }
    if (_VudIsModuleUpdated(Device, VUD_MODULE_RO)) {
        *ResetKinds |= VUD_RESET_FLAG_REBOOT;
    }
    return VUD_SUCCESS;
}

uint32_t _VudDorvIsOromSupported(VUD_DEVICE *Device, bool *Supported)
{
    return _VudFamilyIsOromSupported(Device, Supported, kOromSupportWord, VUD_DORV_LOG_TAG, __func__);
}

uint32_t _VudDorvGetNParStatus(VUD_FUNCTION *Function, uint8_t *Status)
{
    if (Function == nullptr || Status == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    *Status = kNParNone;
    if ((Function->Flags & VUD_FLAG_INIT_FAILED) != 0 || Function->AdapterNode == nullptr) {
        return VUD_SUCCESS;
    }
    KEP_ADAPTER_HANDLE handle = Function->AdapterNode->AdapterHandle;
    if (handle == nullptr) {
        if (Function->Device != nullptr && _VudIsDevlinkDevice(Function->Device)) {
            return VUD_SUCCESS;
        }
        VUD_DORV_LOG_ERROR("VudGetKepAdapterHandle", VUD_DEVICE_ERROR);
        return VUD_DEVICE_ERROR;
    }
    if (KepGetMacType(handle) != KEP_MAC_TYPE_40G_GENERATION_1) {
        return VUD_SUCCESS;
    }
    uint32_t structure = 0;
    uint32_t status = _VudGetNvmStruct(handle, &structure);
    if (status != VUD_SUCCESS) {
        VUD_DORV_LOG_ERROR("_VudGetNvmStruct", status);
        return status;
    }
    VUD_NVM_OFFSET offset = {};
    if ((status = _VudGetNvmLocation(handle, &offset, kNParLocation)) != VUD_SUCCESS) {
        VUD_DORV_LOG_ERROR("_VudGetNvmLocation", status);
        return status;
    }
    uint16_t word = 0;
    KEP_STATUS read = KepReadEeprom16(handle, offset.Offset, &word);
    if (read != KEP_SUCCESS) {
        VUD_DORV_LOG_ERROR("KepReadEeprom16", read);
        return VUD_DEVICE_ERROR;
    }
    if ((word & kNParEnabled) != 0) {
        *Status = (word & kNParExtended) != 0 ? kNParOnExtended : kNParOn;
    }
    return VUD_SUCCESS;
}

bool _VudDorvIsRoModuleSupported(VUD_DEVICE *) { return true; }

uint32_t _VudYthIsSamePhy(VUD_FUNCTION *Function, VUD_FUNCTION *Previous, bool *NewPhy)
{
    if (NewPhy != nullptr) {
        *NewPhy = false;
    }
    if (Function == nullptr || Previous == nullptr || NewPhy == nullptr || Function->AdapterNode == nullptr ||
        Previous->AdapterNode == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    if (_VudCheckNumberOfPhys(Function) == 1) {
        return VUD_SUCCESS;
    }
    const uint32_t function = KepLocationFunction(&Function->AdapterNode->DeviceLocation);
    *NewPhy = Function->AdapterNode->PciDevice.DeviceId != Previous->AdapterNode->PciDevice.DeviceId ||
              function % 2 == 0;
    return VUD_SUCCESS;
}

bool _VudDorvIsFunctionSupported(BROX_ADAPTER_NODE *Node)
{
    return Node != nullptr && Node->PciDevice.DeviceId != kUnsupportedDevice;
}

uint32_t _VudDorvGetValidNvmBankOffset(KEP_ADAPTER_HANDLE Adapter, uint32_t *Offset)
{
    if (Offset == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint16_t word = 0;
    KEP_STATUS read = KepReadEeprom16(Adapter, 0, &word);
    if (read != KEP_SUCCESS) {
        VUD_DORV_LOG_ERROR("KepReadEeprom16", read);
        return VUD_DEVICE_ERROR;
    }
    *Offset = (word & kSecondBank) != 0 ? kSecondBankOffset : kFirstBankOffset;
    return VUD_SUCCESS;
}
