// Word and byte access to image handles, and byte order of word buffers.
#include "vud_image_access.h"

#include <cstring>

#include "kepbytes.h"
#include "vud_log.h"
#include "vud_status.h"

namespace {

// The largest kind any accessor knows.
constexpr uint32_t kLastKind = VUD_IMAGE_PFA;

bool IsHostOrderKind(uint32_t Kind)
{
    return Kind == VUD_IMAGE_EEPROM || Kind == VUD_IMAGE_IDEEPROM || Kind == VUD_IMAGE_PFA;
}

bool IsLittleEndianKind(uint32_t Kind)
{
    return Kind == VUD_IMAGE_SHADOW_RAM || Kind == VUD_IMAGE_FLASH || Kind == VUD_IMAGE_BANKED_NVM;
}

// The byte address of a 16-bit word, or 101/109 by the kind's rules.
uint32_t LocateWord(const VUD_IMAGE_HANDLE *Handle, uint32_t Index, uint8_t **At)
{
    if (Handle == nullptr || Handle->Kind > kLastKind ||
        (!IsHostOrderKind(Handle->Kind) && !IsLittleEndianKind(Handle->Kind))) {
        return VUD_INVALID_PARAMETER;
    }
    if (Handle->Kind == VUD_IMAGE_BANKED_NVM) {
        uint32_t bankWords = Handle->ActiveBankOffset / 2;
        if (bankWords != 0 && Index < bankWords) {
            Index += bankWords;
        }
    }
    if (Handle->Data == nullptr || Index >= _VudGetImageWordCount(Handle)) {
        return VUD_INDEX_OUT_OF_RANGE;
    }
    *At = Handle->Data + 2 * static_cast<uint64_t>(Index);
    return VUD_SUCCESS;
}

// The byte address of Width bytes at the position, or 109.
uint32_t LocateBytes(const VUD_IMAGE_HANDLE *Handle, VUD_IMAGE_POSITION Position, uint32_t Width, uint8_t **At)
{
    if (Position.Type != VUD_IMAGE_POSITION_PLAIN || Handle->Data == nullptr ||
        static_cast<uint64_t>(Position.Offset) + Width > Handle->DataSize) {
        return VUD_INDEX_OUT_OF_RANGE;
    }
    *At = Handle->Data + Position.Offset;
    return VUD_SUCCESS;
}

}  // namespace

uint32_t _VudGetImageWordCount(const VUD_IMAGE_HANDLE *Handle)
{
    return Handle->Kind == VUD_IMAGE_EEPROM ? Handle->DataSize : Handle->DataSize / 2;
}

uint32_t _VudGetImageValue16(const VUD_IMAGE_HANDLE *Handle, uint32_t WordIndex, uint16_t *Value)
{
    uint8_t *at = nullptr;
    if (Value == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t status = LocateWord(Handle, WordIndex, &at);
    if (status != VUD_SUCCESS) {
        return status;
    }
    if (IsHostOrderKind(Handle->Kind)) {
        std::memcpy(Value, at, sizeof(*Value));
    } else {
        *Value = KepGetLe16(at);
    }
    return VUD_SUCCESS;
}

uint32_t _VudSetImageValue16(VUD_IMAGE_HANDLE *Handle, uint32_t WordIndex, uint16_t Value)
{
    uint8_t *at = nullptr;
    uint32_t status = LocateWord(Handle, WordIndex, &at);
    if (status != VUD_SUCCESS) {
        return status;
    }
    if (IsHostOrderKind(Handle->Kind)) {
        std::memcpy(at, &Value, sizeof(Value));
    } else {
        KepPutLe16(at, Value);
    }
    return VUD_SUCCESS;
}

uint32_t _VudGetImageValue8(const VUD_IMAGE_HANDLE *Handle, VUD_IMAGE_POSITION Position, uint8_t *Value)
{
    uint8_t *at = nullptr;
    if (Handle == nullptr || Value == nullptr ||
        (Handle->Kind != VUD_IMAGE_FLASH && Handle->Kind != VUD_IMAGE_IDEEPROM)) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t status = LocateBytes(Handle, Position, 1, &at);
    if (status == VUD_SUCCESS) {
        *Value = *at;
    }
    return status;
}

uint32_t _VudSetImageValue8(VUD_IMAGE_HANDLE *Handle, VUD_IMAGE_POSITION Position, uint8_t Value)
{
    uint8_t *at = nullptr;
    if (Handle == nullptr || Handle->Kind != VUD_IMAGE_FLASH) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t status = LocateBytes(Handle, Position, 1, &at);
    if (status == VUD_SUCCESS) {
        *at = Value;
    }
    return status;
}

uint32_t _VudGetImageValue24(const VUD_IMAGE_HANDLE *Handle, VUD_IMAGE_POSITION Position, uint32_t *Value)
{
    uint8_t *at = nullptr;
    if (Handle == nullptr || Value == nullptr || Handle->Kind != VUD_IMAGE_FLASH) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t status = LocateBytes(Handle, Position, 3, &at);
    if (status == VUD_SUCCESS) {
        *Value = static_cast<uint32_t>(at[0]) << 16 | static_cast<uint32_t>(at[1]) << 8 | at[2];
    }
    return status;
}

uint32_t _VudGetImageBuffer8(const VUD_IMAGE_HANDLE *Handle, uint32_t Offset, uint32_t Count, uint8_t *Buffer)
{
    if (Handle == nullptr || Buffer == nullptr || Count == 0) {
        return VUD_INVALID_PARAMETER;
    }
    for (uint32_t i = 0; i < Count; i++) {
        uint32_t status = _VudGetImageValue8(Handle, {VUD_IMAGE_POSITION_PLAIN, Offset + i}, &Buffer[i]);
        if (status != VUD_SUCCESS) {
            VudDebugPrint("_VudGetImageValue8 error: 0x%X, iteration: %d\n", status, (int)i);
            return status;
        }
    }
    return VUD_SUCCESS;
}

uint32_t _VudGetImageBuffer16(const VUD_IMAGE_HANDLE *Handle, uint32_t WordIndex, uint32_t Count, uint16_t *Buffer)
{
    if (Handle == nullptr || Buffer == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    for (uint32_t i = 0; i < Count; i++) {
        uint32_t status = _VudGetImageValue16(Handle, WordIndex + i, &Buffer[i]);
        if (status != VUD_SUCCESS) {
            VudDebugPrint("_VudGetImageValue16 error: 0x%X, iteration: %d\n", status, (int)i);
            return status;
        }
    }
    return VUD_SUCCESS;
}

void _VudConvertWordsFromLittleEndian(uint16_t *Buffer, uint32_t WordCount)
{
    for (uint32_t i = 0; Buffer != nullptr && i < WordCount; i++) {
        uint8_t bytes[2];
        std::memcpy(bytes, &Buffer[i], sizeof(bytes));
        Buffer[i] = KepGetLe16(bytes);
    }
}

void _VudConvertWordsToCpuOrder(uint16_t *Buffer, uint32_t LengthInBytes)
{
    _VudConvertWordsFromLittleEndian(Buffer, LengthInBytes / 2);
}

uint16_t *_VudConvertWordsToCpuOrderInPlace(uint16_t *Buffer, uint32_t LengthInBytes)
{
    _VudConvertWordsToCpuOrder(Buffer, LengthInBytes);
    return Buffer;
}

void _VudConvertWordsToLittleEndian(uint16_t *Buffer, uint32_t WordCount)
{
    for (uint32_t i = 0; Buffer != nullptr && i < WordCount; i++) {
        uint8_t bytes[2];
        KepPutLe16(bytes, Buffer[i]);
        std::memcpy(&Buffer[i], bytes, sizeof(bytes));
    }
}
