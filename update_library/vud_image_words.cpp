// Word and byte reads of image handles.
#include "vud_image_words.h"

#include <cstring>

#include "kepbytes.h"
#include "vud_status.h"

uint32_t _VudReadImageWord16(const VUD_IMAGE_HANDLE *Image, uint32_t Index, uint16_t *Value)
{
    if (Image == nullptr || Value == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    bool hostOrder = Image->Kind == 1 || Image->Kind == 6 || Image->Kind == 10;
    bool lowByteFirst = Image->Kind >= 2 && Image->Kind <= 4;
    if (!hostOrder && !lowByteFirst) {
        return VUD_INVALID_PARAMETER;
    }
    if (Image->Kind == 4) {
        uint32_t bankWords = Image->ActiveBankOffset / 2;
        if (bankWords != 0 && Index < bankWords) {
            Index += bankWords;
        }
    }
    uint32_t words = Image->Kind == 1 ? Image->DataSize : Image->DataSize / 2;
    if (Image->Data == nullptr || Index >= words) {
        return VUD_INDEX_OUT_OF_RANGE;
    }
    const uint8_t *at = Image->Data + 2 * static_cast<uint64_t>(Index);
    if (hostOrder) {
        std::memcpy(Value, at, sizeof(*Value));
    } else {
        *Value = KepGetLe16(at);
    }
    return VUD_SUCCESS;
}

uint32_t _VudReadImageByte(const VUD_IMAGE_HANDLE *Image, uint32_t Offset, uint8_t *Value)
{
    if (Image == nullptr || Value == nullptr || (Image->Kind != 3 && Image->Kind != 6)) {
        return VUD_INVALID_PARAMETER;
    }
    if (Image->Data == nullptr || Offset >= Image->DataSize) {
        return VUD_INDEX_OUT_OF_RANGE;
    }
    *Value = Image->Data[Offset];
    return VUD_SUCCESS;
}
