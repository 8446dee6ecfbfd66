// The preservation engine: applies an array of preserve records to an
// image, the plain masked copy of one record, the resolve-only run of the
// verification, and the questions other steps ask about preserved words.
#include <algorithm>
#include <cstring>

#include "kepeeprom.h"
#include "kepflash.h"
#include "kepos_memory.h"
#include "kepstatus.h"
#include "vud_image_access.h"
#include "vud_nvm_excluded.h"
#include "vud_nvm_location.h"
#include "vud_nvm_log.h"
#include "vud_preserve.h"
#include "vud_status.h"
#include "wyxvpd.h"

namespace {

constexpr uint16_t kPbaPointerFormat = 0xFAFA;

bool IsResolveOnly(const VUD_PRESERVE_RECORD *Record)
{
    return (Record->Attribute & VUD_PRESERVE_ATTRIBUTE_RESOLVE_ONLY) != 0;
}

bool IsByteOffset(const VUD_NVM_OFFSET &Offset) { return Offset.Type == VUD_OFFSET_BYTE; }

// Copies Count units of the device buffer into the image at Offset, each
// unit (Mask & device) | (~Mask & image). The whole image range is checked
// before the first write, so a copy that would run past the image writes
// nothing.
uint32_t MaskedCopy(VUD_IMAGE_HANDLE *Image, const VUD_NVM_OFFSET &Offset, const VUD_IMAGE_HANDLE &DeviceBuffer,
                    uint32_t Count, uint16_t Mask)
{
    uint32_t status = VUD_SUCCESS;
    if (Count == 0) {
        return VUD_SUCCESS;
    }
    if (IsByteOffset(Offset)) {
        uint8_t last = 0;
        if ((status = _VudGetImageValue8(Image, {VUD_IMAGE_POSITION_PLAIN, Offset.Offset + Count - 1}, &last)) !=
            VUD_SUCCESS) {
            VUD_PRESERVE_LOG_ERROR("_VudGetImageValue8", status);
            return status;
        }
        for (uint32_t i = 0; i < Count; i++) {
            uint8_t device = 0;
            uint8_t image = 0;
            VUD_IMAGE_POSITION at = {VUD_IMAGE_POSITION_PLAIN, Offset.Offset + i};
            if ((status = _VudGetImageValue8(&DeviceBuffer, {VUD_IMAGE_POSITION_PLAIN, i}, &device)) != VUD_SUCCESS ||
                (status = _VudGetImageValue8(Image, at, &image)) != VUD_SUCCESS) {
                VUD_PRESERVE_LOG_ERROR("_VudGetImageValue8", status);
                return status;
            }
            uint8_t mask = static_cast<uint8_t>(Mask);
            if ((status = _VudSetImageValue8(Image, at, static_cast<uint8_t>((mask & device) | (~mask & image)))) !=
                VUD_SUCCESS) {
                VUD_PRESERVE_LOG_ERROR("_VudSetImageValue8", status);
                return status;
            }
        }
        return VUD_SUCCESS;
    }
    uint16_t last = 0;
    if ((status = _VudGetImageValue16(Image, Offset.Offset + Count - 1, &last)) != VUD_SUCCESS) {
        VUD_PRESERVE_LOG_ERROR("_VudGetImageValue16", status);
        return status;
    }
    for (uint32_t i = 0; i < Count; i++) {
        uint16_t device = 0;
        uint16_t image = 0;
        if ((status = _VudGetImageValue16(&DeviceBuffer, i, &device)) != VUD_SUCCESS ||
            (status = _VudGetImageValue16(Image, Offset.Offset + i, &image)) != VUD_SUCCESS) {
            VUD_PRESERVE_LOG_ERROR("_VudGetImageValue16", status);
            return status;
        }
        if ((status = _VudSetImageValue16(Image, Offset.Offset + i,
                                          static_cast<uint16_t>((Mask & device) | (~Mask & image)))) != VUD_SUCCESS) {
            VUD_PRESERVE_LOG_ERROR("_VudSetImageValue16", status);
            return status;
        }
    }
    return VUD_SUCCESS;
}

// A plain array of words seen as an EEPROM image handle, for resolving
// locations in it.
VUD_IMAGE_HANDLE WordArrayHandle(const uint16_t *Words, uint32_t WordCount)
{
    VUD_IMAGE_HANDLE handle = {};
    handle.Kind = VUD_IMAGE_EEPROM;
    handle.Buffer = handle.Data = reinterpret_cast<uint8_t *>(const_cast<uint16_t *>(Words));
    handle.BufferSize = handle.DataSize = WordCount;
    return handle;
}

bool ResolveInWords(KEP_ADAPTER_HANDLE Adapter, const VUD_IMAGE_HANDLE &Words, const VUD_PRESERVE_RECORD &Record,
                    uint32_t *Start)
{
    VUD_NVM_OFFSET offset = {};
    if (_VudGetNvmLocationFromBuffer(Adapter, &Words, &offset, Record.Location) != VUD_SUCCESS ||
        offset.Type != VUD_OFFSET_WORD) {
        return false;
    }
    *Start = offset.Offset;
    return true;
}

bool _VudIsPreservedOffsetIscsi(KEP_ADAPTER_HANDLE Adapter, uint32_t Address, const VUD_IMAGE_HANDLE &Words,
                                const VUD_PRESERVE_RECORD &Record)
{
    uint32_t start = 0;
    if (!ResolveInWords(Adapter, Words, Record, &start)) {
        return false;
    }
    const auto *words = reinterpret_cast<const uint16_t *>(Words.Data);
    if (start + 1 >= Words.DataSize) {
        VudDebugPrint("IscsiBlock offset exceeds image size\n");
        return false;
    }
    return Address >= start && Address < start + words[start + 1];
}

bool _VudIsPreservedOffsetPba(uint32_t Address, const VUD_IMAGE_HANDLE &Words, const VUD_PRESERVE_RECORD &Record)
{
    const auto *words = reinterpret_cast<const uint16_t *>(Words.Data);
    uint32_t start = Record.Location.Offset1;
    if (start >= Words.DataSize) {
        VudDebugPrint("PBA offset exceeds EEPROM size\n");
        return false;
    }
    if (words[start] != kPbaPointerFormat) {
        return Address >= start && Address < start + Record.Size;
    }
    if (start + 1 >= Words.DataSize) {
        return false;
    }
    uint32_t block = words[start + 1];
    if (block >= Words.DataSize) {
        return false;
    }
    return Address >= block && Address < block + words[block];
}

bool _VudIsPreservedOffsetVpd(KEP_ADAPTER_HANDLE Adapter, uint32_t Address, const VUD_IMAGE_HANDLE &Words,
                              const VUD_PRESERVE_RECORD &Record)
{
    uint32_t start = 0;
    if (!ResolveInWords(Adapter, Words, Record, &start) || start >= Words.DataSize) {
        return false;
    }
    auto *vpd = static_cast<VPD_IMAGE *>(KEP_ALLOCATE(sizeof(VPD_IMAGE)));
    if (vpd == nullptr) {
        return false;
    }
    std::memset(vpd, 0, sizeof(*vpd));
    const auto *words = reinterpret_cast<const uint16_t *>(Words.Data);
    uint32_t count = std::min<uint32_t>(VPD_MAX_WORDS, Words.DataSize - start);
    bool covered = false;
    if (LoadVPDFromBuffer(words + start, count, vpd) == VPD_SUCCESS) {
        uint32_t length = (vpd->End + 1u) / 2u;
        covered = Address >= start && Address < start + length;
    }
    KEP_FREE(vpd);
    return covered;
}

}  // namespace

bool _VudIsResolveOnlyPair(const VUD_PRESERVE_RECORD *ImageRecord, const VUD_PRESERVE_RECORD *DeviceRecord)
{
    return IsResolveOnly(ImageRecord) && IsResolveOnly(DeviceRecord);
}

uint32_t _VudReadDeviceNvmWord(KEP_ADAPTER_HANDLE Adapter, uint32_t WordOffset, uint16_t *Value)
{
    if (Value == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t eepromWords = 0;
    KEP_STATUS status = KepGetEepromSize(Adapter, &eepromWords);
    if (status != KEP_SUCCESS) {
        VUD_PRESERVE_LOG_ERROR("KepGetEepromSize", status);
        return VUD_UPDATE_ERROR;
    }
    if (WordOffset < eepromWords) {
        if ((status = KepReadEeprom16(Adapter, WordOffset, Value)) != KEP_SUCCESS) {
            VUD_PRESERVE_LOG_ERROR("KepReadEeprom16", status);
            return VUD_UPDATE_ERROR;
        }
        return VUD_SUCCESS;
    }
    return _VudReadDeviceFlashWord(Adapter, WordOffset, Value);
}

uint32_t _VudReadDeviceFlashWord(KEP_ADAPTER_HANDLE Adapter, uint32_t WordOffset, uint16_t *Value)
{
    if (Value == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint8_t low = 0;
    uint8_t high = 0;
    KEP_STATUS status = KepReadFlash8(Adapter, 2 * WordOffset, &low);
    if (status == KEP_SUCCESS) {
        status = KepReadFlash8(Adapter, 2 * WordOffset + 1, &high);
    }
    if (status != KEP_SUCCESS) {
        VUD_PRESERVE_LOG_ERROR("KepReadFlash8", status);
        return VUD_NVM_READ_FAILED;
    }
    *Value = static_cast<uint16_t>(high << 8 | low);
    return VUD_SUCCESS;
}

uint32_t _VudReadImageWord(const VUD_IMAGE_HANDLE *Image, uint32_t WordOffset, uint16_t *Value)
{
    uint32_t status = _VudGetImageValue16(Image, WordOffset, Value);
    if (status != VUD_SUCCESS) {
        VUD_PRESERVE_LOG_ERROR("_VudGetImageValue16", status);
    }
    return status;
}

uint32_t _VudPreserveNvm(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image, VUD_PRESERVE_RECORD *ImageRecords,
                         uint32_t ImageCount, VUD_PRESERVE_RECORD *DeviceRecords, uint32_t DeviceCount)
{
    if (Image == nullptr || Image->Buffer == nullptr || Image->BufferSize == 0) {
        VudDebugPrint("Invalid parameters.\n");
        return VUD_INVALID_PARAMETER;
    }
    if (ImageRecords == nullptr) {
        VudDebugPrint("No ImagePreserveArray specified.\n");
        return VUD_SUCCESS;
    }
    uint32_t result = VUD_SUCCESS;
    for (uint32_t i = 0; i < ImageCount; i++) {
        VUD_PRESERVE_RECORD *image = &ImageRecords[i];
        if ((image->Attribute & VUD_PRESERVE_ATTRIBUTE_SKIP) != 0) {
            VudDebugPrint("Do not preserve: Id=%d, Offset1=0x%X, Offset2=0x%X, Offset3=0x%X, Size=%d\n", image->Id,
                          image->Location.Offset1, image->Location.Offset2, image->Location.Offset3, image->Size);
            continue;
        }
        VUD_PRESERVE_RECORD *device = DeviceRecords == nullptr ? image : nullptr;
        for (uint32_t j = 0; device == nullptr && j < DeviceCount; j++) {
            if (DeviceRecords[j].Id == image->Id && DeviceRecords[j].Size == image->Size) {
                device = &DeviceRecords[j];
            }
        }
        if (device == nullptr) {
            VudDebugPrint("Not found Preserve Record: Id=%d, Offset1=0x%X, Offset2=0x%X, Offset3=0x%X, Size=%d\n",
                          image->Id, image->Location.Offset1, image->Location.Offset2, image->Location.Offset3,
                          image->Size);
            continue;
        }
        uint32_t status = VUD_SUCCESS;
        if (image->Function != nullptr) {
            status = image->Function(Adapter, Image, image, device);
            if (status == VUD_SIZE_MISMATCH) {
                VudDebugPrint("Skipping module preservation (Module Id: %d). Module size for buffer and device "
                              "differ.\n",
                              image->Id);
            } else if (status == VUD_PRESERVE_SKIP) {
                VudDebugPrint("Skipping module preservation (Module Id: %d).\n", image->Id);
            } else if (status != VUD_SUCCESS) {
                VUD_PRESERVE_LOG_ERROR("PreservedWords.Function", status);
                result = status;
            }
        } else if ((status = _VudPreserveNvmRecord(Adapter, Image, image, device)) != VUD_SUCCESS) {
            VUD_PRESERVE_LOG_ERROR("_VudPreserveNvmRecord", status);
            result = status;
        }
    }
    return result;
}

uint32_t _VudPreserveNvmRecord(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image, VUD_PRESERVE_RECORD *ImageRecord,
                               VUD_PRESERVE_RECORD *DeviceRecord)
{
    if (Adapter == nullptr || Image == nullptr || ImageRecord == nullptr || DeviceRecord == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    VUD_NVM_OFFSET imageOffset = {};
    VUD_NVM_OFFSET deviceOffset = {};
    uint32_t status = _VudGetNvmLocationFromBuffer(Adapter, Image, &imageOffset, ImageRecord->Location);
    if (status == VUD_POINTER_NOT_SET) {
        VudDebugPrint("Image NVM location (%d: 0x%04X 0x%04X 0x%04X) is not used. Skipping.\n",
                      ImageRecord->Location.Type, ImageRecord->Location.Offset1, ImageRecord->Location.Offset2,
                      ImageRecord->Location.Offset3);
        return VUD_SUCCESS;
    }
    if (status != VUD_SUCCESS) {
        VUD_PRESERVE_LOG_ERROR("_VudGetNvmLocationFromBuffer", status);
        return status;
    }
    status = _VudGetNvmLocation(Adapter, &deviceOffset, DeviceRecord->Location);
    if (status == VUD_POINTER_NOT_SET) {
        VudDebugPrint("Device NVM location (0x%X 0x%X 0x%X) is not used. Skipping.\n", DeviceRecord->Location.Offset1,
                      DeviceRecord->Location.Offset2, DeviceRecord->Location.Offset3);
        return VUD_SUCCESS;
    }
    if (status != VUD_SUCCESS) {
        VUD_PRESERVE_LOG_ERROR("_VudGetNvmLocation", status);
        return status;
    }
    if (DeviceRecord->Size == 0) {
        VudDebugPrint("Skipping preserve:: Id: %d, Device: Offset=0x%X, Size=%d [0x%X]; Buffer: Offset=0x%X, "
                      "Size=%d [0x%X]\n",
                      DeviceRecord->Id, deviceOffset.Offset, DeviceRecord->Size, DeviceRecord->Size, imageOffset.Offset,
                      ImageRecord->Size, ImageRecord->Size);
        return VUD_SUCCESS;
    }
    // The last unit must lie on the device too: a range running past the
    // device's NVM is refused before anything is read.
    VUD_NVM_LOCATION last = {IsByteOffset(deviceOffset) ? VUD_LOCATION_FLASH_BYTE : VUD_LOCATION_WORD,
                             deviceOffset.Offset + DeviceRecord->Size - 1, 0, 0, 0};
    VUD_NVM_OFFSET lastOffset = {};
    if ((status = _VudGetNvmLocation(Adapter, &lastOffset, last)) != VUD_SUCCESS) {
        VUD_PRESERVE_LOG_ERROR("_VudGetNvmLocation", status);
        return status;
    }
    VUD_IMAGE_HANDLE device = {};
    if ((status = _VudReadNvmBuffer(Adapter, deviceOffset, DeviceRecord->Size, &device)) != VUD_SUCCESS) {
        VUD_PRESERVE_LOG_ERROR("_VudReadNvmBuffer", status);
        _VudFreeNvmBuffer(&device);
        return status;
    }
    if (_VudIsResolveOnlyPair(ImageRecord, DeviceRecord)) {
        ImageRecord->Location = {VUD_LOCATION_WORD, imageOffset.Offset, 0, 0, 0};
        DeviceRecord->Location = {VUD_LOCATION_WORD, deviceOffset.Offset, 0, 0, 0};
        _VudFreeNvmBuffer(&device);
        return VUD_SUCCESS;
    }
    VudDebugPrint("Preserve:: Id: %d, Device: Offset=0x%X, Size=%d [0x%X]; Buffer: Offset=0x%X, Size=%d [0x%X]\n",
                  DeviceRecord->Id, deviceOffset.Offset, DeviceRecord->Size, DeviceRecord->Size, imageOffset.Offset,
                  ImageRecord->Size, ImageRecord->Size);
    if (IsByteOffset(imageOffset) != IsByteOffset(deviceOffset)) {
        VudDebugPrint("Passed incorrect image alignment - error\n");
        _VudFreeNvmBuffer(&device);
        return VUD_INVALID_PARAMETER;
    }
    status = MaskedCopy(Image, imageOffset, device, std::min(DeviceRecord->Size, ImageRecord->Size), ImageRecord->Mask);
    _VudFreeNvmBuffer(&device);
    return status;
}

uint32_t _VudGetModulesVerificationParameters(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image,
                                              VUD_PRESERVE_RECORD *DeviceRecords, VUD_PRESERVE_RECORD *ImageRecords,
                                              uint32_t Count)
{
    if (Image == nullptr || Image->Buffer == nullptr) {
        VudDebugPrint("Invalid parameters.\n");
        return VUD_INVALID_PARAMETER;
    }
    if (DeviceRecords == nullptr || Count == 0) {
        VudDebugPrint("ExcludedArray is empty.\n");
        return VUD_SUCCESS;
    }
    for (uint32_t i = 0; i < Count; i++) {
        VUD_PRESERVE_RECORD *device = &DeviceRecords[i];
        VUD_PRESERVE_RECORD *image =
            ImageRecords != nullptr && IsResolveOnly(&ImageRecords[i]) ? &ImageRecords[i] : device;
        uint32_t status = VUD_SUCCESS;
        if (device->Function != nullptr) {
            status = device->Function(Adapter, Image, image, device);
            if (status != VUD_SUCCESS && status != VUD_SIZE_MISMATCH) {
                VUD_PRESERVE_LOG_ERROR("PreservedWords.Function", status);
                return status;
            }
        } else if ((status = _VudPreserveNvmRecord(Adapter, Image, image, device)) != VUD_SUCCESS) {
            VUD_PRESERVE_LOG_ERROR("_VudPreserveNvmRecord", status);
            return status;
        }
    }
    return VUD_SUCCESS;
}

uint32_t _VudPrepareExcludedWordsArrays(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image,
                                        VUD_PRESERVE_RECORD *ImageRecords, VUD_PRESERVE_RECORD *DeviceRecords,
                                        uint32_t Count)
{
    if (Count == 0 || DeviceRecords == nullptr) {
        VudDebugPrint("ExcludedArray is empty.\n");
        return VUD_SUCCESS;
    }
    for (uint32_t i = 0; i < Count; i++) {
        DeviceRecords[i].Attribute |= VUD_PRESERVE_ATTRIBUTE_RESOLVE_ONLY;
        if (ImageRecords != nullptr) {
            ImageRecords[i].Attribute |= VUD_PRESERVE_ATTRIBUTE_RESOLVE_ONLY;
        }
    }
    uint32_t status = _VudGetModulesVerificationParameters(Adapter, Image, DeviceRecords, ImageRecords, Count);
    if (status == VUD_SUCCESS) {
        return VUD_SUCCESS;
    }
    VUD_PRESERVE_LOG_ERROR("_VudGetModulesVerificationParameters", status);
    return status == VUD_INDEX_OUT_OF_RANGE ? VUD_INDEX_OUT_OF_RANGE : VUD_DIFFERENCE_FOUND;
}

bool _VudIsEepromAddressPreserved(KEP_ADAPTER_HANDLE Adapter, uint32_t WordAddress, const uint16_t *Words,
                                  uint32_t WordCount, const VUD_PRESERVE_RECORD *Records, uint32_t RecordCount)
{
    if (Words == nullptr || Records == nullptr) {
        return false;
    }
    VUD_IMAGE_HANDLE words = WordArrayHandle(Words, WordCount);
    for (uint32_t i = 0; i < RecordCount; i++) {
        const VUD_PRESERVE_RECORD &record = Records[i];
        bool covered = false;
        uint32_t start = 0;
        switch (record.Id) {
        case VUD_PRESERVE_ID_ISCSI:
            covered = _VudIsPreservedOffsetIscsi(Adapter, WordAddress, words, record);
            break;
        case VUD_PRESERVE_ID_PBA:
            covered = _VudIsPreservedOffsetPba(WordAddress, words, record);
            break;
        case VUD_PRESERVE_ID_VPD:
            covered = _VudIsPreservedOffsetVpd(Adapter, WordAddress, words, record);
            break;
        default:
            covered = ResolveInWords(Adapter, words, record, &start) && WordAddress >= start &&
                      WordAddress - start < record.Size;
            break;
        }
        if (covered) {
            return true;
        }
    }
    return false;
}

uint32_t _VudRemoveEepromOffsets(KEP_ADAPTER_HANDLE Adapter, VUD_PRESERVE_RECORD *Records, uint32_t *Count)
{
    if (Adapter == nullptr || Count == nullptr || (Records == nullptr && *Count != 0)) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t eepromWords = 0;
    KEP_STATUS size = KepGetEepromSize(Adapter, &eepromWords);
    if (size != KEP_SUCCESS) {
        VUD_PRESERVE_LOG_ERROR("KepGetEepromSize", size);
        *Count = 0;
        return VUD_DEVICE_ERROR;
    }
    uint32_t kept = 0;
    for (uint32_t i = 0; i < *Count; i++) {
        VUD_NVM_OFFSET offset = {};
        uint32_t status = _VudGetNvmLocation(Adapter, &offset, Records[i].Location);
        if (status == VUD_POINTER_NOT_SET) {
            continue;
        }
        if (status != VUD_SUCCESS) {
            VUD_PRESERVE_LOG_ERROR("_VudGetNvmLocation", status);
            *Count = kept;
            return status;
        }
        uint32_t word = IsByteOffset(offset) ? offset.Offset / 2 : offset.Offset;
        if (word > eepromWords && Records[i].Id != VUD_PRESERVE_ID_ANVM) {
            Records[kept++] = Records[i];
        }
    }
    *Count = kept;
    return VUD_SUCCESS;
}
