// Generic option-ROM write (slot 25) with its post-update NVM words
// (slot 29) and the signature check of the new option ROM (slot 50).
#include "kepeeprom.h"
#include "kepflash.h"
#include "kepos_memory.h"
#include "vud_device_runflags.h"
#include "vud_device_update.h"
#include "vud_file.h"
#include "vud_gen_device.h"
#include "vud_gen_device_handle.h"
#include "vud_nvm_log.h"
#include "vud_orom.h"
#include "wyxcivd.h"
#include "wyxflash.h"
#include "wyxorom.h"
#include "wyxpreboot.h"
#include "wyxstatus.h"

namespace {

constexpr uint32_t kOromFlashModule = 7;
constexpr uint32_t kOromWriteFlags = 8192;
constexpr uint32_t kBuildCapacity = 0x138000;

struct Buffer {
    uint8_t *Data = nullptr;
    ~Buffer()
    {
        if (Data != nullptr) {
            KEP_FREE(Data);
        }
    }
};

}  // namespace

uint32_t _VudGenBuildOromImage(VUD_DEVICE *Device, uint32_t Capacity, uint8_t **Image, uint32_t *Size)
{
    if (Device == nullptr || Image == nullptr || Size == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    *Image = static_cast<uint8_t *>(KEP_ALLOCATE(Capacity == 0 ? 1 : Capacity));
    *Size = Capacity;
    if (*Image == nullptr) {
        return VUD_OUT_OF_MEMORY;
    }
    uint32_t status = VUD_SUCCESS;
    if (Device->Orom.ImagePath[0] != '\0') {
        Buffer flb;
        uint32_t flbSize = 0;
        status = _VudReadOromFile(Device, Device->Orom.ImagePath, &flb.Data, &flbSize);
        WYX_IMAGE_TYPE_LIST combo = {};
        if (status != VUD_SUCCESS) {
            VUD_GEN_LOG_ERROR("_VudReadOromFile", status);
        } else if ((status = _VudCreateOromImage(Device, flb.Data, flbSize, *Image, Size, &combo)) != VUD_SUCCESS) {
            VUD_GEN_LOG_ERROR("_VudCreateOromImage", status);
        }
    } else if ((status = _VudGetOromFromNvmImage(Device, *Image, Size)) != VUD_SUCCESS) {
        VUD_GEN_LOG_ERROR("_VudGetOromFromNvmImage", status);
    }
    return status;
}

uint32_t _VudGenUpdateOrom(VUD_DEVICE *Device)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    VUD_MODULE_ACTION &a = Device->Orom.Action;
    a.Action = VUD_ACTION_IN_PROGRESS;
    if (VudIsFlagSet(VUD_RUN_KEEP_OROM) || Device->Orom.Skip != 0) {
        VudLogMessage(VUD_LOG_INFO, "\tSkip OROM update.\n");
        return VUD_SUCCESS;
    }
    KEP_ADAPTER_HANDLE handle = _VudGenDeviceHandle(Device, __func__);
    if (handle == nullptr) {
        return VUD_DEVICE_ERROR;
    }
    bool area = false;
    KEP_STATUS kepStatus = WyxGetFlashSupportInformation(handle, &area);
    if (kepStatus == KEP_SUCCESS && !area) {
        VudLogMessage(VUD_LOG_WARNING, "\tOROM is disabled or not supported on this adapter.\n");
        return VUD_UPDATE_ERROR;
    }
    uint32_t maximum = 0;
    if (kepStatus != KEP_SUCCESS || (kepStatus = WyxGetMaximumOpRomSize(handle, &maximum)) != KEP_SUCCESS) {
        VUD_GEN_LOG_ERROR("WyxGetMaximumOpRomSize", kepStatus);
        if (kepStatus == WYX_STATUS_OPROM_AREA_UNSUPPORTED) {
            VudLogMessage(VUD_LOG_WARNING, "\tNo Option ROM.\n");
        }
        return VUD_UPDATE_ERROR;
    }
    Buffer image;
    uint32_t size = 0;
    uint32_t status = _VudGenBuildOromImage(Device, kBuildCapacity, &image.Data, &size);
    if (status == VUD_SUCCESS && size > maximum) {
        VudLogMessage(VUD_LOG_ERROR, "\tOROM image size exceeds Flash size.\n");
        status = VUD_IMAGE_SIZE_MISMATCH;
    }
    if (status == VUD_SUCCESS && VudIsFlagSet(VUD_RUN_SAVE_IMAGE) &&
        _VudSaveImage("romsmith_orom.NIC", image.Data, size) != VUD_SUCCESS) {
        VUD_GEN_LOG_ERROR("_VudSaveImage", VUD_FILE_ACCESS_FAILED);
    }
    if (status == VUD_SUCCESS) {
        VudStartProgressIndicator();
        kepStatus = WyxWriteFlashImageEx(handle, image.Data, size, kOromWriteFlags, VudShowProgress);
        VudEndProgressLine();
        if (kepStatus != KEP_SUCCESS) {
            VUD_GEN_LOG_ERROR("WyxWriteFlashImageEx", kepStatus);
            VudLogMessage(VUD_LOG_ERROR, "\tWriting OROM image to Flash failed.\n");
            status = kepStatus == WYX_STATUS_FLASH_AUTHENTICATION_FAILED ? VUD_FLASH_AUTHENTICATION_FAILED
                                                                          : VUD_UPDATE_ERROR;
        }
    }
    if (status == VUD_SUCCESS) {
        WYX_COMBO_VERSIONS versions = {};
        uint16_t capabilities = 0;
        WYX_IMAGE_TYPE_LIST combo = {};
        if ((kepStatus = WyxGetAdapterFlashFirmwareVersions(handle, &versions, &capabilities)) != KEP_SUCCESS) {
            VUD_GEN_LOG_ERROR("WyxGetAdapterFlashFirmwareVersions", kepStatus);
            status = VUD_UPDATE_ERROR;
        } else if ((status = WyxGetImageTypeFromOprom(image.Data, size, &combo)) != KEP_SUCCESS ||
                   (status = _VudOromPostUpdateActions(Device, &versions, image.Data, size, &combo)) !=
                       VUD_SUCCESS) {
            VUD_GEN_LOG_ERROR("_VudOromPostUpdateActions", status);
            status = VUD_UPDATE_ERROR;
        } else if ((kepStatus = KepUpdateEepromChecksumAndCrc(handle)) != KEP_SUCCESS) {
            VUD_GEN_LOG_ERROR("KepUpdateEepromChecksumAndCrc", kepStatus);
            status = VUD_UPDATE_ERROR;
        }
    }
    if (status == VUD_SUCCESS) {
        if (VudIsFlagSet(VUD_RUN_SKIP_VERIFY)) {
            VudLogMessage(VUD_LOG_INFO, "\tOROM verification skipped.\n");
        } else {
            status = _VudVerifyOrom(Device, image.Data, size, VudShowProgress);
        }
    }
    a.Action = VUD_ACTION_DONE;
    a.Result = VudStatusToErrorCode(status, VUD_UPDATE_ERROR);
    return status;
}

uint32_t _VudGenOromPostUpdateActions(VUD_DEVICE *Device, void *Versions, const uint8_t *Image, uint32_t Size,
                                      void *Info)
{
    if (Device == nullptr || Versions == nullptr || Image == nullptr || Info == nullptr || Size == 0) {
        return VUD_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = _VudGenDeviceHandle(Device, __func__);
    if (handle == nullptr) {
        return VUD_DEVICE_ERROR;
    }
    auto *combo = static_cast<WYX_IMAGE_TYPE_LIST *>(Info);
    KEP_STATUS status = WyxUpdateEpromPrebootWordsFromCombi(handle, combo);
    if (status != KEP_SUCCESS) {
        VUD_GEN_LOG_ERROR("WyxUpdateEpromPrebootWordsFromCombi", status);
        return VUD_DEVICE_ERROR;
    }
    status = WyxUpdatePrebootVersionInNvm(handle, static_cast<WYX_COMBO_VERSIONS *>(Versions),
                                          Image, Size, combo);
    if (status != KEP_SUCCESS) {
        VUD_GEN_LOG_ERROR("WyxUpdatePrebootVersionInNvm", status);
        return VUD_DEVICE_ERROR;
    }
    return VUD_SUCCESS;
}

uint32_t _VudGenValidateOromSignature(VUD_DEVICE *Device)
{
    if (Device == nullptr || Device->Orom.ImagePath[0] == '\0') {
        return VUD_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = _VudGenDeviceHandle(Device, __func__);
    if (handle == nullptr) {
        return VUD_DEVICE_ERROR;
    }
    Buffer image;
    uint32_t size = 0;
    uint32_t status = _VudGenBuildOromImage(Device, kBuildCapacity, &image.Data, &size);
    if (status != VUD_SUCCESS) {
        VUD_GEN_LOG_ERROR("_VudGenBuildOromImage", status);
        Device->Orom.Action.Action = VUD_ACTION_SKIP;
        return status;
    }
    KEP_STATUS kepStatus = KepValidateModuleForUpdate(handle, kOromFlashModule, 1, image.Data, size);
    if (kepStatus == KEP_STATUS_LOWER_SECURITY_REVISION) {
        VUD_GEN_LOG_ERROR("KepValidateModuleForUpdate", kepStatus);
        return VUD_LOWER_SECURITY_REVISION;
    }
    if (kepStatus != KEP_SUCCESS) {
        VUD_GEN_LOG_ERROR("KepValidateModuleForUpdate", kepStatus);
        return VUD_NO_IMAGE_FILE;
    }
    return VUD_SUCCESS;
}
