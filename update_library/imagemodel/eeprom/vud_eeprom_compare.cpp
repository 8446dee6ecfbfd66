// The word comparison of a device's EEPROM (or shadow RAM) with an image:
// the words an update keeps are first carried from the device into a
// private copy of the image, or, in the debug verification modes, turned
// into excluded ranges that a difference may fall into. An image longer
// than the device must be padded with 0xFFFF.
#include <cstring>

#include "kepeeprom.h"
#include "kepflash.h"
#include "kepos_memory.h"
#include "vud_device_runflags.h"
#include "vud_eeprom.h"
#include "vud_image_access.h"
#include "vud_module.h"
#include "vud_nvm_excluded.h"

namespace {

constexpr uint16_t kPadding = 0xFFFF;
constexpr uint32_t kDebugVerifyFlags = VUD_RUN_SKIP_DEVICE_EXCLUDED | VUD_RUN_SKIP_ALL_EXCLUDED | VUD_RUN_FULL_VERIFY;

bool AnyFlagSet(uint32_t Mask)
{
    for (uint32_t bit = 1; bit != 0; bit <<= 1) {
        if ((Mask & bit) != 0 && VudIsFlagSet(bit)) {
            return true;
        }
    }
    return false;
}

// A buffer of the access layer's allocator, freed when it goes.
struct OWNED_BUFFER {
    void *Pointer = nullptr;
    ~OWNED_BUFFER() { KEP_FREE(Pointer); }
};

// The image words to compare, in a private copy: a word image as it is, a
// shadow-RAM image as its bytes, any other image as its NVM module 0.
uint32_t CopyWords(KEP_ADAPTER_HANDLE Handle, const VUD_IMAGE_HANDLE &Image, VUD_IMAGE_HANDLE *Copy,
                   OWNED_BUFFER *Owner)
{
    const uint8_t *source = Image.Data;
    uint32_t bytes = Image.Kind == VUD_IMAGE_EEPROM ? Image.DataSize * 2u : Image.DataSize;
    uint32_t kind = Image.Kind == VUD_IMAGE_EEPROM ? VUD_IMAGE_EEPROM : VUD_IMAGE_SHADOW_RAM;
    if (Image.Kind != VUD_IMAGE_EEPROM && Image.Kind != VUD_IMAGE_SHADOW_RAM) {
        void *module = nullptr;
        KEP_STATUS found = KepGetModuleFromComboImage(Handle, VUD_FLASH_MODULE_SHADOW_RAM, Image.Data, Image.DataSize,
                                                      &module, &bytes);
        if (found != KEP_SUCCESS) {
            VUD_EEPROM_LOG_ERROR("KepGetModuleFromComboImage", found);
            return VUD_DEVICE_ERROR;
        }
        source = static_cast<const uint8_t *>(module);
    }
    Owner->Pointer = KEP_ALLOCATE(bytes == 0 ? 1 : bytes);
    if (Owner->Pointer == nullptr) {
        VUD_EEPROM_LOG_ERROR("KepAllocateMemory", VUD_OUT_OF_MEMORY);
        return VUD_OUT_OF_MEMORY;
    }
    std::memcpy(Owner->Pointer, source, bytes);
    *Copy = {};
    Copy->Kind = kind;
    Copy->Buffer = static_cast<uint8_t *>(Owner->Pointer);
    Copy->BufferSize = bytes;
    Copy->Data = Copy->Buffer;
    Copy->DataSize = kind == VUD_IMAGE_EEPROM ? bytes / 2u : bytes;
    return VUD_SUCCESS;
}

uint16_t WordAt(const VUD_IMAGE_HANDLE &Copy, uint32_t Index)
{
    uint16_t word = 0;
    (void)_VudGetImageValue16(&Copy, Index, &word);  // the index lies inside the copy
    return word;
}

// A records array copied into its own buffer.
uint32_t CopyRecords(const VUD_PRESERVE_RECORD *Records, uint32_t Count, OWNED_BUFFER *Owner)
{
    Owner->Pointer = KEP_ALLOCATE(Count == 0 ? sizeof(VUD_PRESERVE_RECORD) : Count * sizeof(VUD_PRESERVE_RECORD));
    if (Owner->Pointer == nullptr) {
        VUD_EEPROM_LOG_ERROR("KepAllocateMemory", VUD_OUT_OF_MEMORY);
        return VUD_OUT_OF_MEMORY;
    }
    if (Count != 0) {
        std::memcpy(Owner->Pointer, Records, Count * sizeof(VUD_PRESERVE_RECORD));
    }
    return VUD_SUCCESS;
}

void ReportDifference(uint32_t Offset, uint16_t Device, uint16_t Buffer, const char *Label)
{
    VudLogMessage(VUD_LOG_INFO, "\n");
    VudLogMessage(VUD_LOG_INFO, "Difference found at offset 0x%X [Device=0x%X, Buffer=0x%X] - update required.\n",
                  Offset, Device, Buffer);
    VudLogMessage(VUD_LOG_INFO, "\t%s update is required.\n", Label);
}

void ReportArea(uint32_t Start, uint32_t End)
{
    VudLogMessage(VUD_LOG_INFO, "\n");
    VudLogMessage(VUD_LOG_INFO, "Image difference area starts at offset 0x%X [size=0x%X].\n", Start, End - Start);
}

void ShowProgress(KEP_PROGRESS_CALLBACK Progress, uint32_t Index, uint32_t Count, uint32_t *Shown)
{
    if (Progress == nullptr || Count == 0) {
        return;
    }
    uint32_t percent = static_cast<uint32_t>(100ull * Index / Count);
    if (percent != *Shown) {
        *Shown = percent;
        Progress(percent);
    }
}

}  // namespace

uint32_t _VudCompareEeprom(KEP_ADAPTER_HANDLE Handle, VUD_PRESERVE_RECORD *Records, uint32_t Count,
                           KEP_PROGRESS_CALLBACK Progress, VUD_IMAGE_HANDLE *Image)
{
    if (Handle == nullptr || Image == nullptr || Image->Data == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    const KEP_EEPROM_INFO *info = KepGetEepromInfoStructure(Handle);
    const char *label = info != nullptr && info->Kind == KEP_EEPROM_KIND_SHADOW_RAM ? "NVM" : "EEPROM";
    OWNED_BUFFER copyBuffer;
    VUD_IMAGE_HANDLE copy = {};
    uint32_t status = CopyWords(Handle, *Image, &copy, &copyBuffer);
    if (status != VUD_SUCCESS) {
        return status;
    }

    uint32_t result = VUD_SUCCESS;
    const bool debugVerify = AnyFlagSet(kDebugVerifyFlags);
    const bool fullVerify = VudIsFlagSet(VUD_RUN_FULL_VERIFY);
    OWNED_BUFFER excluded;
    OWNED_BUFFER secondExcluded;
    if (!debugVerify) {
        // Preserved words compare equal; with no records there is nothing to carry.
        status = Count == 0 ? VUD_SUCCESS : _VudPreserveNvm(Handle, &copy, Records, Count, nullptr, 0);
        if (status == VUD_INDEX_OUT_OF_RANGE) {
            VUD_EEPROM_LOG_ERROR("_VudPreserveNvm", status);
            result = status;
        } else if (status != VUD_SUCCESS) {
            VUD_EEPROM_LOG_ERROR("_VudPreserveNvm", status);
            return status;
        }
    } else {
        if ((status = CopyRecords(Records, Count, &excluded)) != VUD_SUCCESS) {
            return status;
        }
        if (AnyFlagSet(VUD_RUN_SKIP_ALL_EXCLUDED | VUD_RUN_FULL_VERIFY) &&
            (status = CopyRecords(Records, Count, &secondExcluded)) != VUD_SUCCESS) {
            return status;
        }
        status = _VudPrepareExcludedWordsArrays(Handle, &copy, static_cast<VUD_PRESERVE_RECORD *>(secondExcluded.Pointer),
                                                static_cast<VUD_PRESERVE_RECORD *>(excluded.Pointer), Count);
        if (status == VUD_DIFFERENCE_FOUND) {
            VUD_EEPROM_LOG_ERROR("_VudPrepareExcludedWordsArrays", status);
            return status;
        }
    }

    uint32_t deviceWords = 0;
    KEP_STATUS kepStatus = KepGetEepromSize(Handle, &deviceWords);
    if (kepStatus != KEP_SUCCESS) {
        VUD_EEPROM_LOG_ERROR("ReadEepromSize", kepStatus);
        return VUD_DEVICE_ERROR;
    }
    OWNED_BUFFER deviceBuffer;
    deviceBuffer.Pointer = KEP_ALLOCATE(deviceWords == 0 ? sizeof(uint16_t) : deviceWords * sizeof(uint16_t));
    if (deviceBuffer.Pointer == nullptr) {
        VUD_EEPROM_LOG_ERROR("KepAllocateMemory", VUD_OUT_OF_MEMORY);
        return VUD_OUT_OF_MEMORY;
    }
    auto *device = static_cast<uint16_t *>(deviceBuffer.Pointer);
    if ((kepStatus = KepReadEepromBuffer16(Handle, 0, deviceWords, device)) != KEP_SUCCESS) {
        VUD_EEPROM_LOG_ERROR("KepReadEepromBuffer16", kepStatus);
        return VUD_DEVICE_ERROR;
    }

    const uint32_t imageWords = _VudGetImageWordCount(&copy);
    uint32_t compared = imageWords;
    if (imageWords > deviceWords) {
        VudLogMessage(VUD_LOG_INFO,
                      "EEPROM image size is bigger than physical EEPROM size (Device=%d, Buffer=%d), FF's padding "
                      "used for comparison.\n",
                      static_cast<int>(deviceWords), static_cast<int>(imageWords));
        for (uint32_t i = deviceWords; i + 1 < imageWords; i++) {
            if (WordAt(copy, i) != kPadding) {
                VudLogMessage(VUD_LOG_ERROR,
                              "Verification failed: Buffer isn't padded with 0xFF's above Device EEPROM size.\n");
                return VUD_DIFFERENCE_FOUND;
            }
        }
        compared = deviceWords;
        if (result == VUD_INDEX_OUT_OF_RANGE) {
            result = VUD_SUCCESS;
        }
    } else if (imageWords < deviceWords) {
        VudLogMessage(VUD_LOG_INFO, "EEPROM image size is smaller than physical EEPROM size (Device=%d, Buffer=%d).\n",
                      static_cast<int>(deviceWords), static_cast<int>(imageWords));
        if (result == VUD_INDEX_OUT_OF_RANGE) {
            return result;
        }
    }

    const auto *excludedRecords = static_cast<const VUD_PRESERVE_RECORD *>(excluded.Pointer);
    const auto *secondRecords = static_cast<const VUD_PRESERVE_RECORD *>(secondExcluded.Pointer);
    bool areaOpen = false;
    uint32_t areaStart = 0;
    uint32_t shown = 0;
    for (uint32_t i = 0; i < compared; i++) {
        ShowProgress(Progress, i, compared, &shown);
        const uint16_t buffer = WordAt(copy, i);
        if (device[i] == buffer) {
            if (areaOpen) {
                ReportArea(areaStart, i);
                areaOpen = false;
            }
            continue;
        }
        if (!debugVerify) {
            ReportDifference(i, device[i], buffer, label);
            return VUD_DIFFERENCE_FOUND;
        }
        uint32_t offset = i;
        if (_VudSkipExcludedRecordsFromVerification(device[i], excludedRecords, secondRecords, &offset, buffer,
                                                    Count) == VUD_SUCCESS) {
            i = offset;
            continue;
        }
        if (!fullVerify) {
            ReportDifference(i, device[i], buffer, label);
            return VUD_DIFFERENCE_FOUND;
        }
        if (!areaOpen) {
            areaOpen = true;
            areaStart = i;
        }
        result = VUD_DIFFERENCE_FOUND;
    }
    if (areaOpen) {
        ReportArea(areaStart, compared);
    }
    if (Progress != nullptr) {
        Progress(100);
    }
    if (fullVerify && result != VUD_SUCCESS) {
        VudLogMessage(VUD_LOG_INFO, "\t%s update is required.\n", label);
    }
    return result;
}
