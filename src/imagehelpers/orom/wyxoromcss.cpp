// The "$CSS" signing structure that ends a signed option ROM: its size,
// finding it, copying it out and placing it at the end of a built image.
#include <cstring>

#include "wyxorom.h"
#include "wyxorom_i.h"
#include "wyxstatus.h"

namespace {

// Offset of the header length in 32-bit words, which gives the size.
#define WYX_CSS_HEADER_LENGTH 32u

// Offset (from the structure's end) of the signed length in 16-bit words.
#define WYX_CSS_SIGNED_LENGTH_FROM_END 10u

uint16_t CssSizeOfWord(uint32_t Word)
{
    switch (Word) {
    case 0xA1: return WYX_CSS_SIZE_SMALL;
    case 0xE1: return WYX_CSS_SIZE_MEDIUM;
    case 0x1A1: return WYX_CSS_SIZE_LARGE;
    default: return 0;
    }
}

}  // namespace

uint16_t WyxGetCssSize(const void *Structure)
{
    if (Structure == nullptr) {
        return 0;
    }
    return CssSizeOfWord(KepGetLe32(static_cast<const uint8_t *>(Structure) + WYX_CSS_HEADER_LENGTH));
}

KEP_STATUS WyxFindCssHeader(const uint8_t *Chain, uint32_t Length, uint32_t *Offset)
{
    if (Chain == nullptr || Offset == nullptr) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    for (uint32_t at = 0; _WyxFits(Length, at, 4); at += 2) {
        if (_WyxHasText(Chain, Length, at, "$CSS", 4)) {
            *Offset = at;
            return KEP_SUCCESS;
        }
    }
    return WyxMakeStatus(WYX_CODE_INVALID_FIRMWARE_IMAGE);
}

KEP_STATUS WyxGetCssFromOpRom(const uint8_t *Chain, uint32_t Length, uint8_t *Destination)
{
    if (Chain == nullptr || Length == 0 || Destination == nullptr) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    uint32_t offset = 0;
    KEP_STATUS status = WyxFindCssHeader(Chain, Length, &offset);
    if (status != KEP_SUCCESS) {
        return status;
    }
    // The size word and the whole structure must lie inside the chain.
    if (!_WyxFits(Length, offset, WYX_CSS_HEADER_LENGTH + 4)) {
        return WyxMakeStatus(WYX_CODE_INVALID_FIRMWARE_IMAGE);
    }
    uint16_t size = WyxGetCssSize(Chain + offset);
    if (size == 0 || !_WyxFits(Length, offset, size)) {
        return WyxMakeStatus(WYX_CODE_INVALID_FIRMWARE_IMAGE);
    }
    memcpy(Destination, Chain + offset, size);
    return KEP_SUCCESS;
}

KEP_STATUS WyxPlaceCssInOprom(uint8_t *Image, uint32_t Capacity, uint32_t *FillLength, const uint8_t *Structure)
{
    if (Image == nullptr || FillLength == nullptr || Structure == nullptr) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    uint16_t size = WyxGetCssSize(Structure);
    if (size == 0) {
        return WyxMakeStatus(WYX_CODE_INVALID_FIRMWARE_IMAGE);
    }
    uint64_t end = 2ull * KepGetLe32(Structure + size - WYX_CSS_SIGNED_LENGTH_FROM_END);
    if (end > Capacity || *FillLength > end) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    // A signed length shorter than the structure itself would place it
    // before the image's start.
    if (end < size) {
        return WyxMakeStatus(WYX_CODE_INVALID_FIRMWARE_IMAGE);
    }
    memset(Image + *FillLength, 0, (size_t)(end - *FillLength));
    *FillLength = (uint32_t)end;
    memcpy(Image + end - size, Structure, size);
    return KEP_SUCCESS;
}
