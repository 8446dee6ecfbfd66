// The PFA after a two-bank NVM write: the package's version string, the
// option-ROM versions of the new image and the EEPROM map's TLV and VPD
// changes.
#include <cstring>

#include "kepflash.h"
#include "kepos_memory.h"
#include "vud_dbd.h"
#include "vud_dbd_log.h"
#include "vud_device_image.h"
#include "vud_eepmap_file.h"
#include "vud_gen_device_handle.h"
#include "vud_orom.h"
#include "vud_pfa.h"
#include "wyxcivd.h"
#include "wyxorom.h"

namespace {

constexpr uint16_t kPackageVersionTlvType = 0x127;
constexpr uint32_t kPackageVersionMaxSize = 32;
constexpr uint32_t kOromBufferSize = 0x138000;

// The EEPROM map's changes applied to the device's PFA, with the new image
// as their source.
uint32_t ApplyNvmMap(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image)
{
    VUD_LIST map;
    VudListInitialize(&map);
    uint32_t status = _VudReadNvmMapFile(Device->NvmMapPath, &map);
    if (status != VUD_SUCCESS) {
        VudLogMessage(VUD_LOG_ERROR, "EEPROM map read incorrectly. Skipping update.\n");
        _VudFreeNvmMapList(&map);
        return status;
    }
    const uint32_t words = Device->Pfa.Length;
    auto *buffer = static_cast<uint8_t *>(KEP_ALLOCATE(words == 0 ? 2 : 2 * words));
    if (buffer == nullptr) {
        _VudFreeNvmMapList(&map);
        return VUD_OUT_OF_MEMORY;
    }
    VUD_IMAGE_HANDLE pfa = {};
    status = _VudReadPfaData(Device, reinterpret_cast<uint16_t *>(buffer));
    if (status != VUD_SUCCESS) {
        VUD_DBD_LOG_ERROR("_VudReadPfaData", status);
        KEP_FREE(buffer);
    } else if ((status = _VudInitializeImageHandle(Device, VUD_IMAGE_PFA, buffer, 2 * words, &pfa)) != VUD_SUCCESS) {
        VUD_DBD_LOG_ERROR("_VudInitializeImageHandle", status);
    } else if ((status = _VudModifyVpdFlat(Device, &map, &pfa, Image, &pfa)) != VUD_SUCCESS) {
        VUD_DBD_LOG_ERROR("_VudModifyVpdFlat", status);
    } else if ((status = _VudModifyPfa(Device, &map, &pfa, Image, &pfa)) != VUD_SUCCESS) {
        VUD_DBD_LOG_ERROR("_VudModifyPfa", status);
    }
    _VudFreeImageHandle(&pfa);
    _VudFreeNvmMapList(&map);
    return status;
}

// The length of the package's version string: 0, or Unreadable when the
// package gives none, TooLong when it is longer than the PFA keeps.
uint32_t PackageVersionLength(const VUD_IMAGE_HANDLE *Image, uint32_t Unreadable, uint32_t TooLong,
                              uint32_t *Length)
{
    *Length = 0;
    if (pldm_get_component_image_set_version_string(Image->PldmHeader, Image->PldmPackageSize, nullptr, Length) !=
        PLDM_SUCCESS) {
        VUD_DBD_LOG_ERROR("pldm_get_component_image_set_version_string", Unreadable);
        return Unreadable;
    }
    if (*Length > kPackageVersionMaxSize) {
        VudDebugPrint("Package Version String is too long.\n");
        return TooLong;
    }
    return VUD_SUCCESS;
}

}  // namespace

uint32_t _VudPldmCheckComponentVersionString(KEP_ADAPTER_HANDLE Handle, const VUD_IMAGE_HANDLE *Image)
{
    if (Image == nullptr || !_VudIsPldmImage(Image)) {
        return VUD_SUCCESS;
    }
    bool unified = false;
    if (KEP_STATUS kep = KepIsNvmUnifiedUpdateSupported(Handle, &unified); kep != KEP_SUCCESS) {
        VUD_DBD_LOG_ERROR("KepIsNvmUnifiedUpdateSupported", kep);
        return VUD_DEVICE_ERROR;
    }
    if (unified) {
        return VUD_SUCCESS;
    }
    uint32_t length = 0;
    return PackageVersionLength(Image, VUD_FLASH_BAD_IMAGE, VUD_FLASH_BAD_IMAGE, &length);
}

uint32_t _VudPldmUpdateComponentVersionString(VUD_DEVICE *Device)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    VUD_IMAGE_HANDLE image = {};
    uint32_t status = _VudGetNvmImage(Device, &image);
    if (status != VUD_SUCCESS) {
        VUD_DBD_LOG_ERROR("_VudGetNvmImage", status);
        return status;
    }
    uint8_t text[kPackageVersionMaxSize] = {};
    uint32_t length = 0;
    status = PackageVersionLength(&image, VUD_FILE_ACCESS_FAILED, VUD_NO_OPERATION_TABLE, &length);
    if (status != VUD_SUCCESS) {
        return status;
    }
    uint32_t copied = kPackageVersionMaxSize;
    if (length != 0 && pldm_get_component_image_set_version_string(image.PldmHeader, image.PldmPackageSize, text,
                                                                   &copied) != PLDM_SUCCESS) {
        VUD_DBD_LOG_ERROR("pldm_get_component_image_set_version_string", VUD_FILE_ACCESS_FAILED);
        return VUD_FILE_ACCESS_FAILED;
    }
    uint16_t words[kPackageVersionMaxSize / 2] = {};
    for (uint32_t i = 0; i < kPackageVersionMaxSize / 2; i++) {
        words[i] = static_cast<uint16_t>(text[2 * i] | text[2 * i + 1] << 8);
    }
    const VUD_TLV tlv = {kPackageVersionTlvType, length / 2, words};
    status = _VudWriteTlv(Device, Device->Pfa.Offset + 1, Device->Pfa.Offset + Device->Pfa.Length - 1, &tlv);
    if (status != VUD_SUCCESS) {
        VUD_DBD_LOG_ERROR("_VudWriteTlv", status);
    }
    return status;
}

uint32_t _VudDoubleBankDeviceUpdateOromVersions(VUD_DEVICE *Device)
{
    KEP_ADAPTER_HANDLE handle = nullptr;
    uint32_t status = _VudGenTakeDeviceHandle(Device, true, __func__, &handle);
    if (status != VUD_SUCCESS) {
        return status;
    }
    auto *orom = static_cast<uint8_t *>(KEP_ALLOCATE(kOromBufferSize));
    if (orom == nullptr) {
        return VUD_OUT_OF_MEMORY;
    }
    uint32_t length = kOromBufferSize;
    WYX_COMBO_VERSIONS versions = {};
    WYX_IMAGE_TYPE_LIST types = {};
    uint16_t capabilities = 0;
    if ((status = _VudGetOromFromNvmImage(Device, orom, &length)) != VUD_SUCCESS) {
        VUD_DBD_LOG_ERROR("_VudGetOromFromNvmImage", status);
    } else if (KEP_STATUS kep = WyxGetAdapterFlashFirmwareVersions(handle, &versions, &capabilities); kep != 0) {
        VUD_DBD_LOG_ERROR("WyxGetAdapterFlashFirmwareVersions", kep);
        status = VUD_UPDATE_ERROR;
    } else if ((kep = WyxGetImageTypeFromOprom(orom, length, &types)) != 0) {
        VUD_DBD_LOG_ERROR("WyxGetImageTypeFromOprom", kep);
        status = VUD_FILE_ACCESS_FAILED;
    } else if ((status = _VudOromPostUpdateActions(Device, &versions, orom, length, &types)) != VUD_SUCCESS) {
        VUD_DBD_LOG_ERROR("_VudOromPostUpdateActions", status);
    }
    KEP_FREE(orom);
    return status;
}

uint32_t _VudDoubleBankDeviceUpdatePfa(VUD_DEVICE *Device, uint32_t UpdateFlags, VUD_IMAGE_HANDLE *Image)
{
    KEP_ADAPTER_HANDLE handle = nullptr;
    uint32_t status = _VudGenTakeDeviceHandle(Device, Image != nullptr, __func__, &handle);
    if (status != VUD_SUCCESS) {
        return status;
    }
    bool unified = false;
    if (_VudIsPldmImage(Image)) {
        if (KEP_STATUS kep = KepIsNvmUnifiedUpdateSupported(handle, &unified); kep != KEP_SUCCESS) {
            VUD_DBD_LOG_ERROR("KepIsNvmUnifiedUpdateSupported", kep);
            return VUD_DEVICE_ERROR;
        }
        if (!unified && (status = _VudPldmUpdateComponentVersionString(Device)) != VUD_SUCCESS) {
            VUD_DBD_LOG_ERROR("_VudPldmUpdateComponentVersionString", status);
            return status;
        }
    }
    if (!unified && (UpdateFlags & VUD_DBD_UPDATE_SKIP_OROM) == 0 &&
        (status = _VudDoubleBankDeviceUpdateOromVersions(Device)) != VUD_SUCCESS) {
        VUD_DBD_LOG_ERROR("_VudDoubleBankDeviceUpdateOromVersions", status);
        return status;
    }
    return Device->NvmMapPath[0] == '\0' ? VUD_SUCCESS : ApplyNvmMap(Device, Image);
}
