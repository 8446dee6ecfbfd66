// The 10-gigabit family's small entries for its older generations: the
// image's ETrack ID and NVM version, the device's NVM version text (MAC type
// 0x30002), the PBA, option-ROM support, debug mode, the reset queries, the
// PHY grouping of MAC type 0x30005, the minimum security revisions of MAC
// type 0x30004 and the recovery-mode readers of the secure area.
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "kepeeprom.h"
#include "kepflash.h"
#include "kepmactypes.h"
#include "kepoffload.h"
#include "kepregister.h"
#include "vud_family_ops.h"
#include "vud_file.h"
#include "vud_gen_device.h"
#include "vud_image_access.h"
#include "vud_log.h"
#include "vud_nvm_location.h"
#include "vud_orom.h"
#include "vud_recovery.h"
#include "vud_reset.h"
#include "vud_tdi.h"
#include "vud_tesk_device.h"
#include "wyxflash.h"

namespace {

constexpr uint32_t kETrackLowWord = 0x2D;
constexpr uint32_t kETrackHighWord = 0x2E;
constexpr uint32_t kPbaWord = 0x15;
constexpr uint32_t kNvmVersionWord = 0x18;
constexpr uint32_t kOromSupportWord = 0x10;
constexpr uint32_t kNvmVersionTextSize = 64;
constexpr uint32_t kMajorDigits = 2;
constexpr int kHexadecimal = 16;
// Debug mode: bit 6 of the flash access register clear. The register sits
// at 0x1001C, but J47EM_a moved it with the other EEPROM and flash
// registers; reading the old address there would find no secure bit and
// refuse every update of the device as non-secure.
constexpr uint32_t kDebugModeRegister = 0x1001C;
constexpr uint32_t kMovedDebugModeRegister = 0x15F68;
constexpr uint32_t kSecureModeBit = 0x40;
// The flash module whose support makes a PHY reset possible.
constexpr uint32_t kPhyFlashModule = 9;
// Secure-area words of a device in recovery mode.
constexpr uint32_t kSecureETrackWord = 0x25;
constexpr uint32_t kSecureLanMacPointer = 0x37;
constexpr uint32_t kSecureMacWords = 3;

// Shadow-RAM words of each flash module's minimum security revision.
constexpr VUD_MIN_SREV_WORDS kMinSrevWords[] = {
    {7, 0x48, 0x49},
    {9, 0x46, 0x47},
    {21, 0x4A, 0x4B},
};

KEP_ADAPTER_HANDLE DeviceHandle(VUD_DEVICE *Device, const char *Routine)
{
    return _VudFamilyDeviceHandle(Device, VUD_TESK_LOG_TAG, Routine);
}

// A hexadecimal number at the start of Text; false when there is none.
bool ParseHex(const char *Text, uint32_t *Value)
{
    char *end = nullptr;
    const unsigned long value = std::strtoul(Text, &end, kHexadecimal);
    if (end == Text) {
        return false;
    }
    *Value = static_cast<uint32_t>(value);
    return true;
}

}  // namespace

uint32_t _VudTeskGetETrackIdFromBuffer(VUD_IMAGE_HANDLE *Image, uint32_t *ETrackId)
{
    return _VudFamilyGetETrackIdFromBuffer(Image, kETrackLowWord, kETrackHighWord, ETrackId, VUD_TESK_LOG_TAG,
                                           __func__);
}

uint32_t _VudTeskGetNvmVersion(VUD_DEVICE *Device)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t *version = Device->Eeprom.Versions.DeviceNvmVersion;
    KEP_ADAPTER_HANDLE handle = DeviceHandle(Device, __func__);
    char text[kNvmVersionTextSize] = {};
    KEP_STATUS read = handle != nullptr ? KepGetNvmVersionString(handle, text) : KEP_INVALID_PARAMETER;
    if (read != KEP_SUCCESS) {
        VUD_TESK_LOG_ERROR("KepGetNvmVersionString", read);
        version[0] = 0;
        version[1] = 0;
        return VUD_DEVICE_ERROR;
    }
    text[kNvmVersionTextSize - 1] = '\0';
    // The minor number starts at the third character; the major number is
    // what the first two characters hold.
    if (std::strlen(text) < kMajorDigits || !ParseHex(text + kMajorDigits, &version[1])) {
        return VUD_DEVICE_ERROR;
    }
    text[kMajorDigits] = '\0';
    if (!ParseHex(text, &version[0])) {
        return VUD_DEVICE_ERROR;
    }
    return VUD_SUCCESS;
}

uint32_t _VudTeskGetNvmVersionFromImage(VUD_DEVICE *Device, uint32_t, uint32_t *Version)
{
    return _VudFamilyGetNvmVersionFromImage(Device, kNvmVersionWord, Version);
}

uint32_t _VudTeskReadPbaFromDevice(VUD_DEVICE *Device) { return _VudFamilyReadPbaFromWord(Device, kPbaWord); }

uint32_t _VudTeskIsOromSupported(VUD_DEVICE *Device, bool *Supported)
{
    return _VudFamilyIsOromSupported(Device, Supported, kOromSupportWord, VUD_TESK_LOG_TAG, __func__);
}

bool _VudTeskIsDebugModeEnabled(VUD_DEVICE *Device)
{
    KEP_ADAPTER_HANDLE handle = Device != nullptr ? DeviceHandle(Device, __func__) : nullptr;
    if (handle == nullptr) {
        return false;
    }
    const uint32_t reg =
        KepGetMacType(handle) == KEP_MAC_TYPE_10G_J47EM_A ? kMovedDebugModeRegister : kDebugModeRegister;
    uint32_t value = 0;
    KEP_STATUS status = KepReadMacRegister32(handle, reg, &value);
    if (status != KEP_SUCCESS) {
        VUD_TESK_LOG_ERROR("KepReadMacRegister32", status);
        return false;
    }
    return (value & kSecureModeBit) == 0;
}

bool _VudTeskIsSecureModeRequired(VUD_DEVICE *) { return true; }

bool _VudTeskIsResetSupported(VUD_FUNCTION *Function, uint32_t ResetKinds)
{
    if (Function == nullptr) {
        return false;
    }
    KEP_ADAPTER_HANDLE handle = VudGetKepAdapterHandle(Function->AdapterNode);
    bool supported = false;
    if ((ResetKinds & VUD_RESET_FLAG_PHY) != 0) {
        if (handle == nullptr) {
            return false;
        }
        supported = KepIsFlashModuleSupported(handle, kPhyFlashModule) || _VudIsPhyNvmSupported(Function);
    }
    if ((ResetKinds & VUD_RESET_FLAG_HICR) != 0) {
        if (handle == nullptr) {
            return supported;
        }
        // J47 allows the HICR reset only in debug mode.
        if (KepGetMacType(handle) != KEP_MAC_TYPE_10G_J47 ||
            (Function->Device != nullptr && _VudIsDebugModeEnabled(Function->Device))) {
            return true;
        }
        VudDebugPrint("This device works in secure mode therefore HICR reset is not allowed.\n");
    }
    if ((ResetKinds & (VUD_RESET_FLAG_BMC | VUD_RESET_FLAG_REBOOT | VUD_RESET_FLAG_POWER)) != 0) {
        supported = true;
    }
    return supported;
}

uint32_t _VudTeskGetRollbackRequiredReset(VUD_DEVICE *Device, uint32_t *ResetKinds)
{
    if (Device == nullptr || ResetKinds == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    *ResetKinds = 0;
    if (_VudIsModuleUpdated(Device, VUD_MODULE_NVM)) {
        *ResetKinds |= VUD_RESET_FLAG_POWER | VUD_RESET_FLAG_PHY;
    }
    if (_VudIsModuleUpdated(Device, VUD_MODULE_EEPROM)) {
        *ResetKinds |= VUD_RESET_FLAG_REBOOT;
    }
    if (_VudIsResetSupported(Device->DefaultFunction, VUD_RESET_FLAG_PHY)) {
        *ResetKinds |= VUD_RESET_FLAG_PHY;
    }
    return VUD_SUCCESS;
}

uint32_t _VudTeskIsSamePhy(VUD_FUNCTION *Function, VUD_FUNCTION *, bool *NewPhy)
{
    if (NewPhy != nullptr) {
        *NewPhy = false;
    }
    if (Function == nullptr || NewPhy == nullptr || Function->AdapterNode == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    const uint32_t function = KepLocationFunction(&Function->AdapterNode->DeviceLocation);
    *NewPhy = _VudCheckNumberOfPhys(Function) != 1 && function % 2 == 0;
    return VUD_SUCCESS;
}

uint32_t _VudTeskReadMinSrev(VUD_DEVICE *Device, uint32_t Module, uint8_t *Supported, uint32_t *Value)
{
    return _VudFamilyReadMinSrev(Device, Module, Supported, Value, kMinSrevWords, std::size(kMinSrevWords),
                                 VUD_TESK_LOG_TAG, __func__);
}

uint32_t _VudTeskReadETrackIdFromSecureArea(VUD_DEVICE *Device)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    VUD_NVM_LOCATION location = {};
    location.Type = VUD_LOCATION_WORD;
    location.Offset1 = kSecureETrackWord;
    const uint32_t status = _VudGenReadETrackIdFromSecureArea(Device, location);
    if (status != VUD_SUCCESS) {
        VUD_TESK_RECOVERY_LOG_ERROR("_VudGenReadETrackIdFromSecureArea", status);
    }
    return status;
}

uint32_t _VudTeskReadMacAddressFromSecureArea(VUD_FUNCTION *Function)
{
    if (Function == nullptr || Function->AdapterNode == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    VUD_NVM_LOCATION location = {};
    location.Type = VUD_LOCATION_POINTER;
    location.Offset1 = kSecureLanMacPointer;
    location.Offset2 = kSecureMacWords * KepLocationFunction(&Function->AdapterNode->DeviceLocation);
    return _VudGenReadMacAddressFromSecureArea(Function, location);
}

VUD_IMAGE_IDENTITY _VudTeskReadImageIdentity(VUD_DEVICE *Device, const VUD_IMAGE_HANDLE *Image)
{
    if (Image == nullptr) {
        return _VudNoImageIdentity();
    }
    // The offset is read from the image's pointer word; nothing is changed.
    uint32_t offset = 0;
    if (_VudGetOromOffset(Device, const_cast<VUD_IMAGE_HANDLE *>(Image), &offset) != VUD_SUCCESS || offset == 0) {
        return _VudNoImageIdentity();
    }
    return _VudReadOromImageIdentity(Image->Data, Image->DataSize, offset);
}
