// The bounds-checked walk over a raw package header.
#include "pldm_layout_i.h"

#include "kepbytes.h"
#include "pldm_package.h"

bool PldmLocateRecords(const uint8_t *Package, uint32_t Length, PldmRawLayout *Layout)
{
    *Layout = PldmRawLayout{};
    if (!PldmFits(0, PLDM_HEADER_FIXED_SIZE, Length)) {
        return false;
    }
    Layout->bitmapBytes = PldmBitmapBytes(KepGetLe16(Package + PLDM_OFFSET_BITMAP_BIT_LENGTH));
    Layout->recordCountOffset = PLDM_HEADER_FIXED_SIZE + Package[PLDM_OFFSET_VERSION_STRING_LENGTH];
    Layout->firstRecordOffset = Layout->recordCountOffset + PLDM_RECORD_COUNT_SIZE;
    if (!PldmFits(Layout->firstRecordOffset, PLDM_RECORD_FIXED_SIZE, Length)) {
        return false;
    }
    Layout->recordCount = Package[Layout->recordCountOffset];
    return true;
}

bool PldmLocateComponents(const uint8_t *Package, uint32_t Length, PldmRawLayout *Layout)
{
    uint32_t offset = Layout->firstRecordOffset;
    for (uint32_t i = 0; i < Layout->recordCount; i++) {
        if (!PldmFits(offset, PLDM_RECORD_FIXED_SIZE, Length)) {
            return false;
        }
        uint16_t recordLength = KepGetLe16(Package + offset + PLDM_RECORD_OFFSET_LENGTH);
        if (recordLength < PLDM_RECORD_FIXED_SIZE || !PldmFits(offset, recordLength, Length)) {
            return false;
        }
        offset += recordLength;
    }
    if (!PldmFits(offset, PLDM_COMPONENT_COUNT_SIZE, Length)) {
        return false;
    }
    Layout->componentCountOffset = offset;
    Layout->componentCount = KepGetLe16(Package + offset);
    Layout->firstComponentOffset = offset + PLDM_COMPONENT_COUNT_SIZE;
    return true;
}

uint32_t PldmComponentRecordSize(const uint8_t *Package, uint32_t Length, uint32_t Offset)
{
    if (!PldmFits(Offset, PLDM_COMPONENT_FIXED_SIZE, Length)) {
        return 0;
    }
    uint32_t size = PLDM_COMPONENT_FIXED_SIZE + Package[Offset + PLDM_COMPONENT_OFFSET_VERSION_STRING_LENGTH];
    return PldmFits(Offset, size, Length) ? size : 0;
}
