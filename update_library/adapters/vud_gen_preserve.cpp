// Preservation handlers of the 1-gigabit and 10-gigabit families.
#include "vud_gen_preserve.h"

#include "kepeeprom.h"
#include "kepoffload.h"
#include "kepstatus.h"
#include "vud_device_runflags.h"
#include "vud_image_access.h"
#include "vud_nvm_log.h"
#include "vud_status.h"

namespace {

constexpr uint32_t kSetupControlWord = 0x33;
constexpr uint16_t kSetupKeptBit = 0x2000;
constexpr uint16_t kLesmSubsystemVendor = 0x103C;
constexpr uint16_t kLesmSubsystemDevice = 0x18D0;
constexpr uint32_t kLesmMapVersionWord = 0x29;
constexpr uint16_t kLesmMinimumMapVersion = 0x4040;
constexpr uint32_t kLesmMinimumETrackId = 0x800008F0u;
constexpr uint32_t kETrackLowWord = 0x2D;
constexpr uint32_t kETrackHighWord = 0x2E;

// The image's ETrack ID from its words 0x2D and 0x2E; 101 for a word 0x2E
// of another format with bit 15 set.
uint32_t ImageETrackId(const VUD_IMAGE_HANDLE *Image, uint32_t *ETrackId)
{
    uint16_t low = 0;
    uint16_t high = 0;
    uint32_t status = _VudReadImageWord(Image, kETrackLowWord, &low);
    if (status == VUD_SUCCESS) {
        status = _VudReadImageWord(Image, kETrackHighWord, &high);
    }
    if (status != VUD_SUCCESS) {
        return status;
    }
    if ((high >> 12) == 0x8) {
        *ETrackId = static_cast<uint32_t>(high) << 16 | low;
    } else if ((high & 0x8000) != 0) {
        VUD_GEN_LOG_ERROR("Image ETrack ID format", VUD_INVALID_PARAMETER);
        return VUD_INVALID_PARAMETER;
    } else {
        *ETrackId = static_cast<uint32_t>(low) << 16 | high;
    }
    return VUD_SUCCESS;
}

}  // namespace

uint32_t _VudQ73PreserveSetup(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image, VUD_PRESERVE_RECORD *ImageRecord,
                              VUD_PRESERVE_RECORD *DeviceRecord)
{
    if (Adapter == nullptr || Image == nullptr || ImageRecord == nullptr || DeviceRecord == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    bool oem = VudIsFlagSet(VUD_RUN_OEM_FLOW3);
    uint16_t before = 0;
    uint32_t status = VUD_SUCCESS;
    if (oem && (status = _VudReadImageWord(Image, kSetupControlWord, &before)) != VUD_SUCCESS) {
        return status;
    }
    if ((status = _VudPreserveNvmRecord(Adapter, Image, ImageRecord, DeviceRecord)) != VUD_SUCCESS) {
        VUD_GEN_LOG_ERROR("_VudPreserveNvmRecord", status);
        return status;
    }
    if (!oem) {
        return VUD_SUCCESS;
    }
    uint16_t after = 0;
    if ((status = _VudReadImageWord(Image, kSetupControlWord, &after)) != VUD_SUCCESS) {
        return status;
    }
    after = static_cast<uint16_t>((after & ~kSetupKeptBit) | (before & kSetupKeptBit));
    if ((status = _VudSetImageValue16(Image, kSetupControlWord, after)) != VUD_SUCCESS) {
        VUD_GEN_LOG_ERROR("_VudSetImageValue16", status);
    }
    return status;
}

uint32_t _VudTeskPreserveLesm(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image, VUD_PRESERVE_RECORD *ImageRecord,
                              VUD_PRESERVE_RECORD *DeviceRecord)
{
    if (Adapter == nullptr || Image == nullptr || ImageRecord == nullptr || DeviceRecord == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    KEP_VENDOR_INFORMATION identity = {};
    KEP_STATUS read = KepGetAdapterVendorInformation(Adapter, &identity);
    if (read != KEP_SUCCESS) {
        VUD_GEN_LOG_ERROR("KepGetAdapterVendorInformation", read);
        return VUD_DEVICE_ERROR;
    }
    if (identity.SubsystemVendorId != kLesmSubsystemVendor || identity.SubsystemId != kLesmSubsystemDevice) {
        return VUD_SUCCESS;
    }
    uint16_t deviceMap = 0;
    uint16_t imageMap = 0;
    if ((read = KepReadEeprom16(Adapter, kLesmMapVersionWord, &deviceMap)) != KEP_SUCCESS) {
        VUD_GEN_LOG_ERROR("KepReadEeprom16", read);
        return VUD_DEVICE_ERROR;
    }
    uint32_t status = _VudReadImageWord(Image, kLesmMapVersionWord, &imageMap);
    if (status != VUD_SUCCESS) {
        return status;
    }
    if (deviceMap < kLesmMinimumMapVersion || imageMap < kLesmMinimumMapVersion) {
        return VUD_SUCCESS;
    }
    uint32_t deviceETrack = 0;
    if ((read = KepReadETrackId(Adapter, &deviceETrack)) != KEP_SUCCESS) {
        VUD_GEN_LOG_ERROR("KepReadETrackId", read);
        return VUD_DEVICE_ERROR;
    }
    if (deviceETrack < kLesmMinimumETrackId) {
        return VUD_SUCCESS;
    }
    uint32_t imageETrack = 0;
    if ((status = ImageETrackId(Image, &imageETrack)) != VUD_SUCCESS) {
        return status;
    }
    if (imageETrack < kLesmMinimumETrackId) {
        return VUD_SUCCESS;
    }
    if ((status = _VudPreserveNvmRecord(Adapter, Image, ImageRecord, DeviceRecord)) != VUD_SUCCESS) {
        VUD_GEN_LOG_ERROR("_VudPreserveNvmRecord", status);
    }
    return status;
}

uint32_t _VudTeskPrepareCalculatedNvmCrc(uint8_t Crc, uint16_t OldWord, uint16_t *NewWord)
{
    if (NewWord == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    *NewWord = static_cast<uint16_t>(Crc << 8 | (OldWord & 0x00FFu));
    return VUD_SUCCESS;
}
