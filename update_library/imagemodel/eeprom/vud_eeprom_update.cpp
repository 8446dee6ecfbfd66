// The EEPROM write and its verification: the new image is built with the
// device's words preserved, written over the device's current content, and
// compared with the device outside the words that are meant to differ.
#include "kepeeprom.h"
#include "kepflash.h"
#include "kepoffload.h"
#include "kepos_memory.h"
#include "vud_device_image.h"
#include "vud_device_runflags.h"
#include "vud_eepmap_file.h"
#include "vud_eeprom.h"
#include "vud_eeprom_integrity.h"
#include "vud_family_image_rules.h"
#include "vud_file.h"
#include "vud_image_access.h"
#include "vud_preserve.h"
#include "vud_reset_flags.h"
#include "vud_status.h"
#include "vud_vpd.h"

namespace {

// The reset masks below which a changed EEPROM size asks for a reboot.
constexpr uint32_t kResetMaskLimit = 7;
// KepWriteEepromImage: write the whole image.
constexpr uint8_t kWriteWholeImage = 1;

// The exclude-array flags of an EEPROM comparison, with and without the
// reset of the user's settings.
uint32_t ExcludeFlags()
{
    return VudIsFlagSet(VUD_RUN_RESET_DEFAULTS) ? VUD_EXCLUDE_MINIMAL | VUD_EXCLUDE_DEFAULT : VUD_EXCLUDE_DEFAULT;
}

// What the update step holds until it ends.
struct EEPROM_UPDATE {
    VUD_LIST MapList;
    VUD_IMAGE_HANDLE Image = {};
    uint16_t *Current = nullptr;
    VUD_PRESERVE_RECORD *Excluded = nullptr;

    EEPROM_UPDATE() { VudListInitialize(&MapList); }
    ~EEPROM_UPDATE()
    {
        _VudFreeImageHandle(&Image);
        _VudFreeNvmMapList(&MapList);
        KEP_FREE(Current);
        KEP_FREE(Excluded);
    }
};

uint32_t VerifyWritten(VUD_DEVICE *Device, KEP_ADAPTER_HANDLE Handle, EEPROM_UPDATE &U)
{
    const bool shown = _VudIsEepromModuleSupported(Device);
    if (VudIsFlagSet(VUD_RUN_SKIP_VERIFY)) {
        _VudLogModuleOperation(VUD_LOG_INFO, "EEPROM", "verification", "skipped", shown);
        return VUD_SUCCESS;
    }
    _VudLogModuleOperation(VUD_LOG_INFO, "EEPROM", "verification", "started", shown);
    uint32_t count = 0;
    uint32_t status = _VudGetNvmExcludeArray(Handle, &U.Image, &U.MapList, &U.Excluded, &count, ExcludeFlags());
    if (status != VUD_SUCCESS) {
        VUD_EEPROM_LOG_ERROR("_VudGetNvmExcludeArray", status);
    } else if ((status = _VudCompareEeprom(Handle, U.Excluded, count, VudShowProgress, &U.Image)) != VUD_SUCCESS) {
        VUD_EEPROM_LOG_ERROR("_VudCompareEeprom", status);
    }
    _VudLogModuleOperation(VUD_LOG_INFO, "EEPROM", "verification", "finished", shown);
    return status;
}

// An image longer than the device's EEPROM must carry 0xFFFF in every word
// from the device's size up to its last word, or its verification fails.
// Checked before the write, so that such an image is refused with the
// EEPROM untouched instead of being written and then found different.
bool PaddedAboveDevice(const VUD_IMAGE_HANDLE &Image, uint32_t DeviceWords)
{
    constexpr uint16_t kPadding = 0xFFFF;
    const auto *words = reinterpret_cast<const uint16_t *>(Image.Data);
    for (uint32_t i = DeviceWords; i + 1 < Image.DataSize; i++) {
        if (words[i] != kPadding) {
            return false;
        }
    }
    return true;
}

// The identity words of an EEPROM layout that has them, naming the PCI
// device the image is made for, and the value of a word never written.
constexpr uint32_t kDeviceIdWord = 0x0D;
constexpr uint32_t kVendorIdWord = 0x0E;
constexpr uint16_t kBlankWord = 0xFFFF;

// Whether the device's family keeps an EEPROM layout whose identity words
// an image must match.
bool HasIdentityWords(KEP_ADAPTER_HANDLE Handle)
{
    const VUD_FAMILY_IMAGE_RULES *rules = _VudFindImageRules(Handle);
    return rules != nullptr && rules->ImageMatchesIdentityWords;
}

// An image shorter than the device's EEPROM would leave the words above its
// end as they are, under a checksum and pointers that no longer describe
// them: refused before the write like a longer image without its padding.
bool CoversDevice(const VUD_IMAGE_HANDLE &Image, uint32_t DeviceWords) { return Image.DataSize >= DeviceWords; }

// An image made for another device (its device or vendor ID word differs
// from the device's own) is refused before the write. A blank word on the
// device names no device and is not compared.
uint32_t CheckImageIdentity(const VUD_IMAGE_HANDLE &Image, const uint16_t *Current)
{
    const uint32_t words[] = {kDeviceIdWord, kVendorIdWord};
    uint16_t image[2] = {};
    bool compatible = true;
    for (uint32_t i = 0; i < 2; i++) {
        if (_VudGetImageValue16(&Image, words[i], &image[i]) != VUD_SUCCESS) {
            return VUD_NVM_IMAGE_NOT_COMPATIBLE;
        }
        compatible = compatible && (Current[words[i]] == kBlankWord || Current[words[i]] == image[i]);
    }
    if (!compatible) {
        VudLogMessage(VUD_LOG_ERROR,
                      "EEPROM image is for another device (Device: device ID 0x%04X, vendor ID 0x%04X; "
                      "Image: device ID 0x%04X, vendor ID 0x%04X).\n",
                      Current[kDeviceIdWord], Current[kVendorIdWord], image[0], image[1]);
        return VUD_NVM_IMAGE_NOT_COMPATIBLE;
    }
    return VUD_SUCCESS;
}

uint32_t WriteEeprom(VUD_DEVICE *Device, EEPROM_UPDATE &U)
{
    KEP_ADAPTER_HANDLE handle = _VudGetDeviceAdapterHandle(Device);
    if (handle == nullptr) {
        VUD_EEPROM_LOG_ERROR("VudGetKepAdapterHandle", VUD_DEVICE_ERROR);
        return VUD_DEVICE_ERROR;
    }
    const uint32_t sizeBefore = KepGetEepromFlashSize(handle);
    uint32_t status = _VudCreateEepromImage(Device, &U.MapList, &U.Image);
    if (status != VUD_SUCCESS) {
        VUD_EEPROM_LOG_ERROR("_VudCreateEepromImage", status);
        return status;
    }
    uint32_t words = 0;
    KEP_STATUS kepStatus = KepGetEepromSize(handle, &words);
    if (kepStatus != KEP_SUCCESS) {
        VUD_EEPROM_LOG_ERROR("KepGetEepromSize", kepStatus);
        return VUD_DEVICE_ERROR;
    }
    const bool identity = HasIdentityWords(handle);
    if (identity && !CoversDevice(U.Image, words)) {
        VudLogMessage(VUD_LOG_ERROR,
                      "Verification failed: Buffer is smaller than Device EEPROM size (Device=%u, Buffer=%u).\n", words,
                      U.Image.DataSize);
        return VUD_UPDATE_ERROR;
    }
    if (!PaddedAboveDevice(U.Image, words)) {
        VudLogMessage(VUD_LOG_ERROR, "Verification failed: Buffer isn't padded with 0xFF's above Device EEPROM size.\n");
        return VUD_UPDATE_ERROR;
    }
    U.Current = static_cast<uint16_t *>(KEP_ALLOCATE((words == 0 ? 1 : words) * sizeof(uint16_t)));
    if (U.Current == nullptr) {
        VUD_EEPROM_LOG_ERROR("KepAllocateMemory", VUD_OUT_OF_MEMORY);
        return VUD_OUT_OF_MEMORY;
    }
    if ((kepStatus = KepManuallyDetectEeprom(handle)) != KEP_SUCCESS) {
        VUD_EEPROM_LOG_ERROR("KepManuallyDetectEeprom", kepStatus);
        return VUD_DEVICE_ERROR;
    }
    if ((kepStatus = KepReadEepromBuffer16(handle, 0, words, U.Current)) != KEP_SUCCESS) {
        VUD_EEPROM_LOG_ERROR("KepReadEepromBuffer16", kepStatus);
        return VUD_UPDATE_ERROR;
    }
    if (identity && words > kVendorIdWord && (status = CheckImageIdentity(U.Image, U.Current)) != VUD_SUCCESS) {
        return status;
    }
    // An image for this device whose own checksum or CRCs are wrong is
    // damaged: refused before the write, after the refusal of another
    // device's image, which would fail them too.
    if ((status = _VudCheckEepromImageFileIntegrity(Device, handle)) != VUD_SUCCESS) {
        return status;
    }
    if (VudIsFlagSet(VUD_RUN_SAVE_IMAGE)) {
        uint32_t saved = _VudSaveImage("romsmith_eeprom.bin", U.Image.Data, U.Image.DataSize * sizeof(uint16_t));
        if (saved != VUD_SUCCESS) {
            VUD_EEPROM_LOG_ERROR("_VudSaveImage", saved);
        }
    }
    uint32_t result = _VudCheckVpdIntegrity(Device, &U.Image);
    if (result != VUD_SUCCESS && result != VUD_NOT_SUPPORTED) {
        VudLogMessage(VUD_LOG_WARNING, "\tVPD corrupted.\n");
    } else {
        result = VUD_SUCCESS;
    }
    _VudConvertWordsFromLittleEndian(reinterpret_cast<uint16_t *>(U.Image.Data), U.Image.DataSize);
    kepStatus = KepWriteEepromImage(handle, reinterpret_cast<uint16_t *>(U.Image.Data), U.Image.DataSize,
                                    kWriteWholeImage, U.Current);
    if (kepStatus != KEP_SUCCESS) {
        VUD_EEPROM_LOG_ERROR("KepWriteEepromImage", kepStatus);
        return VUD_UPDATE_ERROR;
    }
    if ((status = VerifyWritten(Device, handle, U)) != VUD_SUCCESS) {
        result = status;
    }
    if (KepGetEepromFlashSize(handle) != sizeBefore && Device->ResetType <= kResetMaskLimit) {
        VudSetResetFlag(&Device->ResetType, VUD_RESET_FLAG_REBOOT);
    }
    return result;
}

}  // namespace

uint32_t _VudVerifyEeprom(VUD_DEVICE *Device, VUD_LIST *MapList, VUD_IMAGE_HANDLE *Image)
{
    if (Device == nullptr || MapList == nullptr || Image == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = _VudGetDeviceAdapterHandle(Device);
    if (handle == nullptr) {
        VUD_EEPROM_LOG_ERROR("VudGetKepAdapterHandle", VUD_DEVICE_ERROR);
        return VUD_DEVICE_ERROR;
    }
    const bool shadowRam = _VudIsShadowRamSupported(Device);
    const char *module = shadowRam ? "Shadow RAM" : "EEPROM";
    const char *label = shadowRam ? "NVM" : "EEPROM";
    VUD_MODULE_ACTION &action = Device->Eeprom.Action;
    VUD_PRESERVE_RECORD *excluded = nullptr;
    uint32_t count = 0;
    uint32_t status = _VudGetNvmExcludeArray(handle, Image, MapList, &excluded, &count, ExcludeFlags());
    if (status != VUD_SUCCESS) {
        VUD_EEPROM_LOG_ERROR("_VudGetNvmExcludeArray", status);
        return status;
    }
    uint32_t vpd = _VudVerifyVpd(Device, MapList, Image);
    if (vpd == VUD_VPD_DIFFERENCE) {
        VUD_EEPROM_LOG_ERROR("_VudVerifyVpd", vpd);
        action.Action = VUD_ACTION_UPDATE_REQUIRED;
    } else if (vpd != VUD_SUCCESS) {
        VUD_EEPROM_LOG_ERROR("_VudVerifyVpd", vpd);
        VudLogMessage(VUD_LOG_INFO, "\t%s update is required.\n", label);
        action.Action = VUD_ACTION_UPDATE_REQUIRED;
    } else {
        const bool shown = _VudIsEepromModuleSupported(Device);
        _VudLogModuleOperation(VUD_LOG_INFO, module, "verification", "started", shown);
        status = _VudCompareEeprom(handle, excluded, count, VudShowProgress, Image);
        _VudLogModuleOperation(VUD_LOG_INFO, module, "verification", "finished", shown);
        if (status != VUD_SUCCESS) {
            VUD_EEPROM_LOG_ERROR("_VudCompareEeprom", status);
            action.Action = VUD_ACTION_UPDATE_REQUIRED;
        } else {
            VudLogMessage(VUD_LOG_INFO, "\t%s is up to date.\n", module);
            action.Action = VUD_ACTION_SKIP;
            action.ActionComment = VUD_COMMENT_SAME_IMAGE;
        }
    }
    if (shadowRam) {
        Device->Nvm.Action = action;
        action = {};
    }
    KEP_FREE(excluded);
    return status;
}

uint32_t _VudUpdateEeprom(VUD_DEVICE *Device)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    EEPROM_UPDATE update;
    if (Device->NvmMapPath[0] != '\0') {
        uint32_t status = _VudReadNvmMapFile(Device->NvmMapPath, &update.MapList);
        if (status != VUD_SUCCESS) {
            VudLogMessage(VUD_LOG_ERROR, "\tEEPROM map read incorrectly. Skipping update.");
            return status;
        }
    }
    Device->Eeprom.Action.Action = VUD_ACTION_IN_PROGRESS;
    uint32_t status = WriteEeprom(Device, update);
    Device->Eeprom.Action.Action = VUD_ACTION_DONE;
    uint32_t result = VudStatusToErrorCode(status, VUD_UPDATE_ERROR);
    Device->Eeprom.Action.Result = result;
    if (result != VUD_SUCCESS) {
        Device->UpdateError = result;
    }
    return result;
}
