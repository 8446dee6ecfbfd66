// Generic inventories after an update (slots 4, 7, 12): the ETrack ID and
// NVM version with the VPD, the option-ROM components, and the VPD with the
// family version.
#include <cstring>

#include "vud_device_image.h"
#include "vud_gen_device.h"
#include "vud_gen_device_handle.h"
#include "vud_log.h"
#include "vud_nvm_log.h"
#include "vud_orom.h"
#include "wyxflash.h"
#include "wyxstatus.h"
#include "wyxvpd.h"

namespace {

constexpr uint32_t kActiveBank = 0;
// The first two flags of an option-ROM component record: found on the
// device, found in the image.
constexpr uint32_t kComponentFoundFlags = 0x3;
constexpr uint32_t kComponentFlagsOffset = 20;  // in the 28-byte record
constexpr uint32_t kOptionRomSizeStart = 0x138000;
// Answers of the VPD library.
constexpr uint16_t kVpdLoaded = 0;
constexpr uint16_t kVpdNotFound = 3;
constexpr uint16_t kVpdBlank = 13;

bool IsRecovery(const VUD_DEVICE *Device) { return (Device->Flags & VUD_FLAG_RECOVERY_MODE) != 0; }

}  // namespace

uint32_t _VudGenInventoryEepromPostUpdate(VUD_DEVICE *Device)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t etrack = _VudReadETrackId(Device, kActiveBank);
    if (etrack != VUD_SUCCESS) {
        VUD_GEN_LOG_ERROR("_VudReadETrackId", etrack);
        Device->Eeprom.Versions.DeviceETrackId = 0;
    }
    uint32_t version = _VudGetNvmVersion(Device);
    if (version != VUD_SUCCESS) {
        VUD_GEN_LOG_ERROR("_VudGetNvmVersion", version);
    }
    uint32_t result = version != VUD_SUCCESS ? version : etrack;
    uint32_t vpd = _VudInventoryVpdPostUpdate(Device);
    if (vpd != VUD_SUCCESS) {
        VUD_GEN_LOG_ERROR("_VudInventoryVpdPostUpdate", vpd);
        return VUD_INVENTORY_ERROR;
    }
    return result;
}

uint32_t _VudGenInventoryOromPostUpdate(VUD_DEVICE *Device)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    if (IsRecovery(Device) && (Device->Nvm.Action.Result != VUD_SUCCESS || Device->Orom.Action.Result != VUD_SUCCESS)) {
        return VUD_SUCCESS;
    }
    KEP_ADAPTER_HANDLE handle = _VudGenDeviceHandle(Device, __func__);
    if (handle == nullptr) {
        return VUD_DEVICE_ERROR;
    }
    bool supported = false;
    KEP_STATUS status = WyxGetFlashSupportInformation(handle, &supported);
    if (status != KEP_SUCCESS || !supported) {
        VUD_GEN_LOG_TEXT(__func__, "WyxGetFlashSupportInformation unsupported flash", status);
        VudLogMessage(VUD_LOG_INFO, "\tOROM is disabled or not supported on this adapter.\n");
        return VUD_SUCCESS;
    }
    uint32_t size = kOptionRomSizeStart;
    if ((status = WyxGetMaximumOpRomSize(handle, &size)) != KEP_SUCCESS) {
        VUD_GEN_LOG_ERROR("WyxGetMaximumOpRomSize", status);
        if (status == WYX_STATUS_OPROM_AREA_UNSUPPORTED) {
            VudLogMessage(VUD_LOG_INFO, "\tNo Option ROM.\n");
        }
        return VUD_SUCCESS;
    }
    for (VUD_LIST_NODE *node = VudListGetHead(&Device->Orom.Components); node != nullptr;
         node = VudListGetNext(node)) {
        auto *record = static_cast<uint8_t *>(VudListGetItemData(node));
        uint32_t flags = 0;
        std::memcpy(&flags, record + kComponentFlagsOffset, sizeof(flags));
        flags &= ~kComponentFoundFlags;
        std::memcpy(record + kComponentFlagsOffset, &flags, sizeof(flags));
    }
    uint32_t result = _VudInventoryDeviceOrom(Device);
    if (result == VUD_SUCCESS || result == VUD_NOT_SUPPORTED) {
        return result;
    }
    VUD_GEN_LOG_ERROR("_VudInventoryDeviceOrom", result);
    return VUD_INVENTORY_ERROR;
}

uint32_t _VudGenInventoryVpdPostUpdate(VUD_DEVICE *Device)
{
    KEP_ADAPTER_HANDLE handle = nullptr;
    uint32_t ready = _VudGenTakeDeviceHandle(Device, true, __func__, &handle);
    if (ready != VUD_SUCCESS) {
        return ready;
    }
    uint16_t code = LoadVPD(handle, &Device->Eeprom.Vpd);
    if (code == kVpdLoaded) {
        uint32_t status = _VudReadFamilyVersion(&Device->Eeprom);
        if (status != VUD_SUCCESS) {
            VUD_GEN_LOG_ERROR("_VudReadFamilyVersion", status);
        }
        return status;
    }
    if (code == kVpdNotFound || code == kVpdBlank) {
        VUD_GEN_LOG_TEXT(__func__, "LoadVPD warning", code);
        return VUD_SUCCESS;
    }
    VUD_GEN_LOG_ERROR("LoadVPD", code);
    VudLogMessage(VUD_LOG_WARNING, "\tVPD area not valid.\n");
    return VUD_INVENTORY_ERROR;
}
