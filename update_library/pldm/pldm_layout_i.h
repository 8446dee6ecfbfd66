// Field offsets of a package header and the bounds-checked walk over its
// raw bytes that the package library's readers share.
#pragma once

#include <cstdint>

#define PLDM_OFFSET_FORMAT_REVISION 16u
#define PLDM_OFFSET_HEADER_SIZE 17u
#define PLDM_OFFSET_RELEASE_DATE_TIME 19u
#define PLDM_OFFSET_BITMAP_BIT_LENGTH 32u
#define PLDM_OFFSET_VERSION_STRING_TYPE 34u
#define PLDM_OFFSET_VERSION_STRING_LENGTH 35u

// Within a firmware device ID record.
#define PLDM_RECORD_OFFSET_LENGTH 0u
#define PLDM_RECORD_OFFSET_DESCRIPTOR_COUNT 2u
#define PLDM_RECORD_OFFSET_OPTION_FLAGS 3u
#define PLDM_RECORD_OFFSET_VERSION_STRING_TYPE 7u
#define PLDM_RECORD_OFFSET_VERSION_STRING_LENGTH 8u
#define PLDM_RECORD_OFFSET_PACKAGE_DATA_LENGTH 9u

// Within a component image information record.
#define PLDM_COMPONENT_OFFSET_CLASSIFICATION 0u
#define PLDM_COMPONENT_OFFSET_IDENTIFIER 2u
#define PLDM_COMPONENT_OFFSET_COMPARISON_STAMP 4u
#define PLDM_COMPONENT_OFFSET_OPTIONS 8u
#define PLDM_COMPONENT_OFFSET_ACTIVATION_METHOD 10u
#define PLDM_COMPONENT_OFFSET_LOCATION 12u
#define PLDM_COMPONENT_OFFSET_SIZE 16u
#define PLDM_COMPONENT_OFFSET_VERSION_STRING_TYPE 20u
#define PLDM_COMPONENT_OFFSET_VERSION_STRING_LENGTH 21u

#define PLDM_RECORD_COUNT_SIZE 1u
#define PLDM_COMPONENT_COUNT_SIZE 2u

// True when Size bytes at Offset lie within Length (no overflow).
inline bool PldmFits(uint64_t Offset, uint64_t Size, uint32_t Length)
{
    return Offset <= Length && Size <= Length - Offset;
}

// ApplicableComponents bytes for a ComponentBitmapBitLength.
inline uint32_t PldmBitmapBytes(uint16_t BitLength)
{
    return (static_cast<uint32_t>(BitLength) + 7u) / 8u;
}

// Where the parts of a raw header lie, as far as the walk got.
struct PldmRawLayout {
    uint32_t bitmapBytes;
    uint32_t recordCountOffset;      // the DeviceIDRecordCount byte
    uint8_t recordCount;
    uint32_t firstRecordOffset;
    uint32_t componentCountOffset;   // the ComponentImageCount field
    uint16_t componentCount;
    uint32_t firstComponentOffset;
};

// Finds the record count and the first record: false when the fixed part,
// the version string, the count byte or the first record's fixed bytes do
// not lie within Length.
bool PldmLocateRecords(const uint8_t *Package, uint32_t Length, PldmRawLayout *Layout);
// Then walks the records by their RecordLength to the component count:
// false when a record shorter than its fixed bytes is met or the walk
// leaves Length.
bool PldmLocateComponents(const uint8_t *Package, uint32_t Length, PldmRawLayout *Layout);
// The length of the component record at Offset (22 + its string) when it
// lies within Length, else 0.
uint32_t PldmComponentRecordSize(const uint8_t *Package, uint32_t Length, uint32_t Offset);
