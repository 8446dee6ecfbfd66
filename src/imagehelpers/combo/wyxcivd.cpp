// The combo image version descriptor (CIVD): finding it in an option ROM, an
// FLB or the adapter's flash, checking it and placing it into a built image.
#include <cstring>

#include "wyxaccess_i.h"
#include "wyxcivd.h"
#include "wyxflash.h"
#include "wyxflb_i.h"
#include "wyxorom.h"
#include "wyxorom_i.h"
#include "wyxstatus.h"

namespace {

#define WYX_CIVD_ALIGNMENT 512u

bool IsCivdSignature(const uint8_t *Bytes) { return KepGetLe32(Bytes) == WYX_CIVD_SIGNATURE; }

// The first aligned "$CIV" of the buffer, whole or not; false when none.
bool FindSignature(const uint8_t *Image, uint32_t Length, uint32_t *Offset)
{
    for (uint32_t at = 0; _WyxFits(Length, at, 4); at += WYX_CIVD_ALIGNMENT) {
        if (IsCivdSignature(Image + at)) {
            *Offset = at;
            return true;
        }
    }
    return false;
}

// Copies a checked record and ends its text after its length; a text longer
// than the field fails.
KEP_STATUS TakeRecord(const uint8_t *Record, WYX_CIVD *Civd)
{
    KEP_STATUS status = _WyxValidateCivd(Record);
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint8_t textLength = Record[WYX_CIVD_OFFSET_TEXT_LENGTH];
    if (textLength > WYX_CIVD_TEXT_MAX) {
        return WyxMakeStatus(WYX_CODE_INVALID_FIRMWARE_IMAGE);
    }
    memcpy(Civd->Bytes, Record, WYX_CIVD_SIZE);
    KepPutLe16(Civd->Bytes + WYX_CIVD_OFFSET_TEXT + 2u * textLength, 0);
    return KEP_SUCCESS;
}

}  // namespace

KEP_STATUS _WyxFindCivd(const uint8_t *Image, uint32_t Length, uint32_t *Offset)
{
    uint32_t at = 0;
    if (Image == nullptr || Offset == nullptr || !FindSignature(Image, Length, &at) ||
        !_WyxFits(Length, at, WYX_CIVD_SIZE)) {
        return WyxMakeStatus(WYX_CODE_INVALID_FIRMWARE_IMAGE);
    }
    *Offset = at;
    return KEP_SUCCESS;
}

KEP_STATUS _WyxValidateCivd(const uint8_t *Record)
{
    if (Record == nullptr || !WyxIsByteSumZero(Record, WYX_CIVD_SIZE)) {
        return WyxMakeStatus(WYX_CODE_INVALID_FIRMWARE_IMAGE);
    }
    return KEP_SUCCESS;
}

KEP_STATUS WyxGetCivdFromOpRom(const uint8_t *Image, uint32_t Length, WYX_CIVD *Civd)
{
    if (Image == nullptr || Length == 0 || Civd == nullptr) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    uint32_t offset = 0;
    KEP_STATUS status = _WyxFindCivd(Image, Length, &offset);
    if (status != KEP_SUCCESS) {
        return status;
    }
    return TakeRecord(Image + offset, Civd);
}

KEP_STATUS WyxGetCivdFromFlb(const uint8_t *Flb, uint32_t Length, WYX_CIVD *Civd)
{
    if (Flb == nullptr || Civd == nullptr || Length < 4 || WyxGetImageKind(Flb) != WYX_IMAGE_KIND_FLB) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    uint32_t offset = 0;
    while (offset < Length) {
        uint32_t size = 0;
        // A component that does not lie whole inside the buffer ends the walk
        // as a damaged container.
        if (_WyxFlbExamine(Flb, Length, offset, &size) != WYX_FLB_AT_COMPONENT || size == 0) {
            return WyxMakeStatus(WYX_CODE_INVALID_FIRMWARE_IMAGE);
        }
        const uint8_t *component = Flb + offset;
        if (offset == 0 && WyxIsFlbCompressedMaster(component)) {
            return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
        }
        if (WyxGetFlbComponentType(component) == WYX_IMAGE_TYPE_CIVD) {
            const uint8_t *data = WyxGetFlbComponentData(component);
            if (data == nullptr || WyxGetFlbComponentDataLength(component) < WYX_CIVD_SIZE) {
                return WyxMakeStatus(WYX_CODE_INVALID_FIRMWARE_IMAGE);
            }
            return TakeRecord(data, Civd);
        }
        offset += size;
    }
    return WyxMakeStatus(WYX_CODE_UNSUPPORTED_FEATURE);
}

KEP_STATUS WyxPutCivdIntoImage(uint8_t *Image, uint32_t Capacity, uint32_t *FillOffset, const WYX_CIVD *Civd)
{
    if (Image == nullptr || FillOffset == nullptr || Civd == nullptr || Capacity == 0 ||
        !_WyxFits(Capacity, *FillOffset, WYX_CIVD_SIZE)) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    uint32_t at = *FillOffset;
    uint32_t found = 0;
    if (FindSignature(Image, Capacity, &found)) {
        // A record before the fill offset belongs to what is already built;
        // one that would not fit cannot be replaced in place.
        if (found < *FillOffset || !_WyxFits(Capacity, found, WYX_CIVD_SIZE)) {
            return WyxMakeStatus(WYX_CODE_INVALID_FIRMWARE_IMAGE);
        }
        at = found;
    }
    memcpy(Image + at, Civd->Bytes, WYX_CIVD_SIZE);
    *FillOffset = at + WYX_CIVD_SIZE;
    return KEP_SUCCESS;
}

uint32_t WyxGetCivdVersion(const WYX_CIVD *Civd)
{
    return Civd == nullptr ? 0 : KepGetLe32(Civd->Bytes + WYX_CIVD_OFFSET_VERSION);
}

KEP_STATUS WyxGetCivdFromFlash(KEP_ADAPTER_HANDLE Handle, WYX_CIVD *Civd)
{
    if (Civd == nullptr) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    uint32_t start = 0;
    uint32_t maximum = 0;
    if (WyxGetOpRomStart(Handle, &start) != KEP_SUCCESS || WyxGetMaximumOpRomSize(Handle, &maximum) != KEP_SUCCESS) {
        return WyxMakeStatus(WYX_CODE_FLASH_OPERATION_FAILED);
    }
    const WYX_ACCESS *access = _WyxAccess();
    for (uint32_t at = 0; _WyxFits(maximum, at, WYX_CIVD_SIZE); at += WYX_CIVD_ALIGNMENT) {
        uint32_t word = 0;
        if (access->ReadFlash32(Handle, start + at, &word) != KEP_SUCCESS) {
            return WyxMakeStatus(WYX_CODE_FLASH_OPERATION_FAILED);
        }
        if (word != WYX_CIVD_SIGNATURE) {
            continue;
        }
        uint8_t record[WYX_CIVD_SIZE];
        for (uint32_t i = 0; i < WYX_CIVD_SIZE; i++) {
            if (access->ReadFlash8(Handle, start + at + i, &record[i]) != KEP_SUCCESS) {
                return WyxMakeStatus(WYX_CODE_FLASH_OPERATION_FAILED);
            }
        }
        KEP_STATUS status = _WyxValidateCivd(record);
        if (status == KEP_SUCCESS) {
            memcpy(Civd->Bytes, record, WYX_CIVD_SIZE);
        }
        return status;
    }
    return WyxMakeStatus(WYX_CODE_INVALID_FIRMWARE_IMAGE);
}
