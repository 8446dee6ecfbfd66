// Resolution of NVM locations against a device or an image, the pointer
// readers and the copy of device NVM into a temporary handle.
#include "vud_nvm_location.h"

#include <cstring>

#include "kepeeprom.h"
#include "kepflash.h"
#include "kepoffload.h"
#include "kepos_memory.h"
#include "kepstatus.h"
#include "vud_family_image_rules.h"
#include "vud_image_access.h"
#include "vud_nvm_log.h"
#include "vud_status.h"

namespace {

constexpr uint32_t kPointerValueMask = 0x7FFF;
constexpr uint32_t kPointerInSectors = 0x8000;
constexpr uint32_t kPointerAbsent = 0x7FFF;
constexpr uint32_t kSectorWords = 2048;
// Storage kind of an adapter whose NVM is all flash, without a separate
// EEPROM (KEP_EEPROM_INFO.Kind).
constexpr uint32_t kEepromKindFlashOnly = 3;
// Words of a pair-sum location: the module header lies three words before.
constexpr uint32_t kPairSumHeaderWords = 3;

// Whether the pointer words of the adapter's family may count 4 KB sectors.
bool PointersCountSectors(KEP_ADAPTER_HANDLE Adapter)
{
    const VUD_FAMILY_IMAGE_RULES *rules = _VudFindImageRules(Adapter);
    return rules != nullptr && rules->PointersCountSectors;
}

// Where the words of a walk come from: the device or an image.
struct WordSource {
    KEP_ADAPTER_HANDLE Adapter;
    const VUD_IMAGE_HANDLE *Image;  // null for the device
};

uint32_t ReadWord(const WordSource &From, uint32_t WordOffset, bool Validate, uint32_t *Value)
{
    if (From.Image == nullptr) {
        uint32_t status = _VudReadNvmPointer(From.Adapter, WordOffset, Validate, Value);
        if (status != VUD_SUCCESS) {
            VUD_PRESERVE_LOG_ERROR("_VudReadNvmPointer", status);
        }
        return status;
    }
    uint32_t status = _VudReadNvmPointerFromBuffer(From.Adapter, From.Image, WordOffset, Validate, Value);
    if (status != VUD_SUCCESS) {
        VUD_PRESERVE_LOG_ERROR("_VudReadNvmPointerFromBuffer", status);
    }
    return status;
}

uint32_t ReadPointer24(const WordSource &From, uint32_t ByteOffset, uint32_t *Value)
{
    if (From.Image != nullptr) {
        uint32_t status = _VudGetImageValue24(From.Image, {VUD_IMAGE_POSITION_PLAIN, ByteOffset}, Value);
        if (status != VUD_SUCCESS) {
            VUD_PRESERVE_LOG_ERROR("_VudGetImageValue24", status);
        }
        return status;
    }
    uint32_t value = 0;
    for (uint32_t i = 0; i < 3; i++) {
        uint8_t byte = 0;
        KEP_STATUS status = KepReadFlash8(From.Adapter, ByteOffset + i, &byte);
        if (status != KEP_SUCCESS) {
            VUD_PRESERVE_LOG_ERROR("KepReadFlash8", status);
            return VUD_NVM_READ_FAILED;
        }
        value = value << 8 | byte;
    }
    *Value = value;
    return VUD_SUCCESS;
}

// Walks the location by its type.
uint32_t Walk(const WordSource &From, const VUD_NVM_LOCATION &Location, VUD_NVM_OFFSET *Offset)
{
    uint32_t status = VUD_SUCCESS;
    uint32_t p1 = 0;
    uint32_t p2 = 0;
    uint32_t p3 = 0;
    uint32_t v = 0;
    uint32_t w = 0;
    Offset->Type = VUD_OFFSET_WORD;
    switch (Location.Type) {
    case VUD_LOCATION_WORD:
        Offset->Offset = Location.Offset1;
        return VUD_SUCCESS;
    case VUD_LOCATION_POINTER:
        if ((status = ReadWord(From, Location.Offset1, true, &p1)) == VUD_SUCCESS) {
            Offset->Offset = p1 + Location.Offset2;
        }
        return status;
    case VUD_LOCATION_SUBMODULE:
    case VUD_LOCATION_SUBSUBMODULE: {
        if ((status = ReadWord(From, Location.Offset1, true, &p1)) != VUD_SUCCESS) {
            return status;
        }
        uint32_t a = p1 + Location.Offset2;
        if ((status = ReadWord(From, a, true, &p2)) != VUD_SUCCESS) {
            return status;
        }
        uint32_t b = a + p2 + Location.Offset3;
        if (Location.Type == VUD_LOCATION_SUBMODULE) {
            Offset->Offset = b;
            return VUD_SUCCESS;
        }
        if ((status = ReadWord(From, b, true, &p3)) == VUD_SUCCESS) {
            Offset->Offset = b + p3 + Location.Offset4;
        }
        return status;
    }
    case VUD_LOCATION_PAIR_SUM:
    case VUD_LOCATION_PAIR_SUM_HEADER:
    case VUD_LOCATION_PAIR_SUM_DISTANCE: {
        if ((status = ReadWord(From, Location.Offset1, true, &p1)) != VUD_SUCCESS) {
            return status;
        }
        uint32_t a = p1 + Location.Offset2;
        if ((status = ReadWord(From, a, false, &v)) != VUD_SUCCESS ||
            (status = ReadWord(From, a + 1, false, &w)) != VUD_SUCCESS) {
            return status;
        }
        uint32_t sum = v + w;
        Offset->Offset = Location.Type == VUD_LOCATION_PAIR_SUM          ? sum
                         : Location.Type == VUD_LOCATION_PAIR_SUM_HEADER ? sum - kPairSumHeaderWords
                                                                         : sum + Location.Offset3;
        return VUD_SUCCESS;
    }
    case VUD_LOCATION_FLASH_BYTE:
        Offset->Type = VUD_OFFSET_BYTE;
        Offset->Offset = Location.Offset1;
        return VUD_SUCCESS;
    case VUD_LOCATION_FLASH_POINTER24:
        Offset->Type = VUD_OFFSET_BYTE;
        if ((status = ReadPointer24(From, Location.Offset1, &v)) == VUD_SUCCESS) {
            Offset->Offset = v + Location.Offset2;
        }
        return status;
    default:
        VUD_PRESERVE_LOG_ERROR("VUD_NVM_LOCATION.Type", Location.Type);
        return VUD_INVALID_PARAMETER;
    }
}

// Stores the walk's result, then checks it against the bound in bytes.
uint32_t Resolve(const WordSource &From, uint64_t BoundBytes, VUD_NVM_OFFSET *Offset, VUD_NVM_LOCATION Location)
{
    uint32_t status = Walk(From, Location, Offset);
    if (status != VUD_SUCCESS) {
        return status;
    }
    uint64_t bytes = Offset->Type == VUD_OFFSET_WORD ? 2ull * Offset->Offset : Offset->Offset;
    return bytes > BoundBytes ? VUD_INDEX_OUT_OF_RANGE : VUD_SUCCESS;
}

bool HasSeparateEeprom(KEP_ADAPTER_HANDLE Adapter)
{
    const KEP_EEPROM_INFO *info = KepGetEepromInfoStructure(Adapter);
    return info == nullptr || info->Kind != kEepromKindFlashOnly;
}

// Reads Length flash bytes at Offset into Buffer with flash ownership for
// reading; a "not implemented" answer counts as taken. 8 on failure.
uint32_t ReadFlashBytes(KEP_ADAPTER_HANDLE Adapter, uint32_t Offset, uint32_t Length, uint8_t *Buffer)
{
    KEP_STATUS owned = KepAcquireFlashOwnership(Adapter, false);
    if (owned != KEP_SUCCESS && owned != KEP_STATUS_NOT_IMPLEMENTED) {
        VUD_PRESERVE_LOG_ERROR("KepAcquireFlashOwnership", owned);
        return VUD_DEVICE_ERROR;
    }
    uint32_t result = VUD_SUCCESS;
    for (uint32_t i = 0; i < Length; i++) {
        KEP_STATUS status = KepReadFlash8(Adapter, Offset + i, &Buffer[i]);
        if (status != KEP_SUCCESS) {
            VUD_PRESERVE_LOG_ERROR("KepReadFlash8", status);
            result = VUD_DEVICE_ERROR;
            break;
        }
    }
    KEP_STATUS released = KepReleaseFlashOwnership(Adapter);
    if (released != KEP_SUCCESS && released != KEP_STATUS_NOT_IMPLEMENTED) {
        VUD_PRESERVE_LOG_ERROR("KepReleaseFlashOwnership", released);
    }
    return result;
}

}  // namespace

uint32_t _VudValidateNvmPointer(KEP_ADAPTER_HANDLE Adapter, uint32_t *Value)
{
    if (Value == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    bool sectors = (*Value & kPointerInSectors) != 0 && PointersCountSectors(Adapter);
    *Value &= kPointerValueMask;
    if (*Value == 0 || *Value == kPointerAbsent) {
        VUD_PRESERVE_LOG_ERROR("Invalid pointer", VUD_POINTER_NOT_SET);
        return VUD_POINTER_NOT_SET;
    }
    if (sectors) {
        *Value *= kSectorWords;
    }
    return VUD_SUCCESS;
}

uint32_t _VudReadNvmPointer(KEP_ADAPTER_HANDLE Adapter, uint32_t WordOffset, bool Validate, uint32_t *Value)
{
    if (Value == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint16_t word = 0;
    if (_VudReadDeviceNvmWord(Adapter, WordOffset, &word) != VUD_SUCCESS) {
        return VUD_NVM_READ_FAILED;
    }
    *Value = word;
    return Validate ? _VudValidateNvmPointer(Adapter, Value) : VUD_SUCCESS;
}

uint32_t _VudReadNvmPointerFromBuffer(KEP_ADAPTER_HANDLE Adapter, const VUD_IMAGE_HANDLE *Image, uint32_t WordIndex,
                                      bool Validate, uint32_t *Value)
{
    if (Value == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint16_t word = 0;
    uint32_t status = _VudGetImageValue16(Image, WordIndex, &word);
    if (status != VUD_SUCCESS) {
        VUD_PRESERVE_LOG_ERROR("_VudGetImageValue16", status);
        return status;
    }
    *Value = word;
    return Validate ? _VudValidateNvmPointer(Adapter, Value) : VUD_SUCCESS;
}

uint32_t _VudGetNvmLocation(KEP_ADAPTER_HANDLE Adapter, VUD_NVM_OFFSET *Offset, VUD_NVM_LOCATION Location)
{
    if (Offset == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t size = 0;
    uint64_t bound = 0;
    KEP_STATUS status = KEP_SUCCESS;
    const KEP_EEPROM_INFO *info = KepGetEepromInfoStructure(Adapter);
    if (info != nullptr && (info->Kind == KEP_EEPROM_KIND_SHADOW_RAM || info->Kind == kEepromKindFlashOnly)) {
        if ((status = KepGetFlashSize(Adapter, &size)) != KEP_SUCCESS) {
            VUD_PRESERVE_LOG_ERROR("KepGetFlashSize", status);
            return VUD_NVM_READ_FAILED;
        }
        bound = size;
    } else {
        if ((status = KepGetEepromSize(Adapter, &size)) != KEP_SUCCESS) {
            VUD_PRESERVE_LOG_ERROR("KepGetEepromSize", status);
            return VUD_NVM_READ_FAILED;
        }
        bound = 2ull * size;
    }
    return Resolve({Adapter, nullptr}, bound, Offset, Location);
}

uint32_t _VudGetNvmLocationFromBuffer(KEP_ADAPTER_HANDLE Adapter, const VUD_IMAGE_HANDLE *Image,
                                      VUD_NVM_OFFSET *Offset, VUD_NVM_LOCATION Location)
{
    if (Image == nullptr || Offset == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint64_t bound = 0;
    if (Image->Kind == VUD_IMAGE_EEPROM) {
        bound = 2ull * Image->DataSize;
    } else if (Image->Kind >= VUD_IMAGE_SHADOW_RAM && Image->Kind <= VUD_IMAGE_BANKED_NVM) {
        bound = Image->DataSize;
    } else {
        VUD_PRESERVE_LOG_ERROR("Image kind", Image->Kind);
        return VUD_IMAGE_NOT_USABLE;
    }
    return Resolve({Adapter, Image}, bound, Offset, Location);
}

uint32_t _VudReadNvmBuffer(KEP_ADAPTER_HANDLE Adapter, VUD_NVM_OFFSET Offset, uint32_t Count, VUD_IMAGE_HANDLE *Image)
{
    if (Image == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    std::memset(Image, 0, sizeof(*Image));
    uint64_t flashOffset = 0;
    uint64_t length = 0;
    if (HasSeparateEeprom(Adapter)) {
        if (Offset.Type != VUD_OFFSET_WORD) {
            VUD_PRESERVE_LOG_ERROR("Offset.Type", Offset.Type);
            return VUD_INVALID_PARAMETER;
        }
        uint32_t eepromWords = 0;
        KEP_STATUS status = KepGetEepromSize(Adapter, &eepromWords);
        if (status != KEP_SUCCESS) {
            VUD_PRESERVE_LOG_ERROR("KepGetEepromSize", status);
            return VUD_DEVICE_ERROR;
        }
        if (Offset.Offset < eepromWords) {
            auto *words = static_cast<uint16_t *>(KEP_ALLOCATE(Count == 0 ? 2 : 2ull * Count));
            if (words == nullptr) {
                VUD_PRESERVE_LOG_ERROR("KepAllocateMemory", VUD_OUT_OF_MEMORY);
                return VUD_OUT_OF_MEMORY;
            }
            if ((status = KepReadEepromBuffer16(Adapter, Offset.Offset, Count, words)) != KEP_SUCCESS) {
                VUD_PRESERVE_LOG_ERROR("KepReadEepromBuffer16", status);
                KEP_FREE(words);
                return VUD_DEVICE_ERROR;
            }
            Image->Kind = VUD_IMAGE_EEPROM;
            Image->Buffer = reinterpret_cast<uint8_t *>(words);
            Image->Data = Image->Buffer;
            Image->BufferSize = Image->DataSize = Count;
            return VUD_SUCCESS;
        }
        flashOffset = 2ull * Offset.Offset;
        length = 2ull * Count;
    } else if (Offset.Type == VUD_OFFSET_BYTE) {
        flashOffset = Offset.Offset;
        length = Count;
    } else if (Offset.Type == VUD_OFFSET_WORD) {
        flashOffset = 2ull * Offset.Offset;
        length = 2ull * Count;
    } else {
        VUD_PRESERVE_LOG_ERROR("Offset.Type", Offset.Type);
        return VUD_INVALID_PARAMETER;
    }
    if (flashOffset + length > 0xFFFFFFFFull) {
        return VUD_INDEX_OUT_OF_RANGE;
    }
    auto *bytes = static_cast<uint8_t *>(KEP_ALLOCATE(length == 0 ? 1 : length));
    if (bytes == nullptr) {
        VUD_PRESERVE_LOG_ERROR("KepAllocateMemory", VUD_OUT_OF_MEMORY);
        return VUD_OUT_OF_MEMORY;
    }
    Image->Kind = VUD_IMAGE_FLASH;
    Image->Buffer = bytes;
    Image->Data = bytes;
    Image->BufferSize = Image->DataSize = static_cast<uint32_t>(length);
    return ReadFlashBytes(Adapter, static_cast<uint32_t>(flashOffset), static_cast<uint32_t>(length), bytes);
}

void _VudFreeNvmBuffer(VUD_IMAGE_HANDLE *Image)
{
    if (Image == nullptr) {
        return;
    }
    KEP_FREE(Image->Buffer);
    Image->Buffer = nullptr;
}
