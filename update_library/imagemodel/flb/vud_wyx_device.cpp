// Device facts the image helpers need: the option-ROM signature at the
// option-ROM offset and whether the NVM carries an option ROM.
#include "kepbytes.h"
#include "kepeeprom.h"
#include "kepflash.h"
#include "kepmactypes.h"
#include "kepmodule.h"
#include "kepoffload.h"
#include "vud_family_image_rules.h"
#include "vud_image_access.h"
#include "vud_pfa_log.h"
#include "vud_wyx.h"

namespace {

constexpr uint16_t kOromSignature = 0xAA55;
// The NVM word whose bit 11, when clear, says an option ROM is present
// (unless the device's family names another word).
constexpr uint32_t kOromControlWord = 0x10;
constexpr uint16_t kOromDisabledBit = 0x800;
constexpr uint16_t kBlankWord = 0xFFFF;

}  // namespace

uint32_t VudCheckOromIdentifier(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image, bool *Present)
{
    if (Device == nullptr || Present == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t offset = 0;
    uint32_t status = _VudGetOromOffset(Device, Image, &offset);
    if (status != VUD_SUCCESS) {
        VUD_VPD_LOG_ERROR("_VudGetOromOffset", status);
        return status;
    }
    if (offset == 0) {
        return VUD_IMAGE_NOT_USABLE;
    }
    uint16_t word = 0;
    if (Image != nullptr && Image->Data != nullptr) {
        if (static_cast<uint64_t>(offset) + 2 > Image->DataSize) {
            return VUD_INDEX_OUT_OF_RANGE;
        }
        word = KepGetLe16(Image->Data + offset);
    } else {
        KEP_ADAPTER_HANDLE adapter = _VudGetDeviceAdapterHandle(Device);
        uint8_t bytes[2] = {};
        for (uint32_t i = 0; i < 2; i++) {
            if (KEP_STATUS kep = KepReadFlash8(adapter, offset + i, &bytes[i]); kep != 0) {
                VUD_VPD_LOG_ERROR("KepReadFlash8", kep);
                return VUD_DEVICE_ERROR;
            }
        }
        word = KepGetLe16(bytes);
    }
    if (word == kOromSignature) {
        *Present = true;
    }
    return VUD_SUCCESS;
}

uint32_t VudIsOromModulePresent(VUD_DEVICE *Device, bool *Present)
{
    if (Device == nullptr || Present == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE adapter = _VudGetDeviceAdapterHandle(Device);
    KEP_DEVICE_LOCATION location = {};
    if (KEP_STATUS kep = KepGetAdapterLocation(adapter, &location); kep != 0) {
        VUD_VPD_LOG_ERROR("KepGetAdapterLocation", kep);
        return VUD_DEVICE_ERROR;
    }
    KEP_MODULE_ID module = KepGetModuleIdFromDeviceLocation(&location);
    uint16_t word = 0;
    const VUD_FAMILY_IMAGE_RULES *rules = _VudFindImageRulesOfModule(module);
    uint32_t wordOffset = rules != nullptr && rules->OromControlWord != 0 ? rules->OromControlWord : kOromControlWord;
    if (KEP_STATUS kep = KepReadEeprom16(adapter, wordOffset, &word); kep != 0) {
        VUD_VPD_LOG_ERROR("KepReadEeprom16", kep);
        return VUD_DEVICE_ERROR;
    }
    *Present = (word & kOromDisabledBit) == 0 ||
               (rules != nullptr && rules->BlankOromControlMeansPresent && word == kBlankWord);
    return VUD_SUCCESS;
}
