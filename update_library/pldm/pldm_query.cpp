// Queries on a raw package: the components' comparison stamps and version
// strings, and the first device ID record's version string and package
// data.
#include <cstring>

#include "kepbytes.h"
#include "pldm_layout_i.h"
#include "pldm_package.h"

namespace {

// The offset of the first component record whose identifier is Identifier,
// or 0 when none lies within Length.
uint32_t FindComponent(const uint8_t *Package, uint32_t Length, uint8_t Identifier)
{
    PldmRawLayout layout;
    // Both calls share the layout, so the order matters: the component step runs only once the
    // record step has succeeded.
    if (!PldmLocateRecords(Package, Length, &layout) || !PldmLocateComponents(Package, Length, &layout)) {
        return 0;
    }
    uint32_t offset = layout.firstComponentOffset;
    for (uint32_t i = 0; i < layout.componentCount; i++) {
        // Records vary in size, so each one must be sized to reach the next. A size of 0 ends the
        // search, since nothing after that record can be located.
        uint32_t recordSize = PldmComponentRecordSize(Package, Length, offset);
        if (recordSize == 0) {
            return 0;
        }
        // The package field has 16 bits and the argument 8, so a component numbered above 255
        // never matches. With duplicate identifiers the first record wins.
        if (KepGetLe16(Package + offset + PLDM_COMPONENT_OFFSET_IDENTIFIER) == Identifier) {
            return offset;
        }
        offset += recordSize;
    }
    return 0;
}

// Hands out String of Size bytes the way every string query does.
uint32_t CopyOut(const uint8_t *String, uint32_t Size, uint8_t *Destination, uint32_t *DestinationLength)
{
    // A null destination is a size query: the caller learns the size and nothing is copied.
    if (Destination == nullptr) {
        *DestinationLength = Size;
        return PLDM_SUCCESS;
    }
    uint32_t given = *DestinationLength;
    *DestinationLength = Size;
    // The needed size is already stored here, so a refused caller can retry: with 8 bytes given
    // for a 12-byte string, the length becomes 12 and the call fails. A given length of 0 is
    // refused even for an empty string. No terminator is added on success.
    if (given == 0 || given < Size) {
        return PLDM_ERROR_INVALID_ARGUMENT;
    }
    if (Size != 0) {
        std::memcpy(Destination, String, Size);
    }
    return PLDM_SUCCESS;
}

// The first device ID record: its offset and its RecordLength, checked to
// lie within Length. False when the area cannot be read or holds no record.
bool FirstRecord(const uint8_t *Package, uint32_t Length, PldmRawLayout *Layout, uint32_t *RecordEnd)
{
    if (!PldmLocateRecords(Package, Length, Layout) || Layout->recordCount == 0) {
        return false;
    }
    uint16_t recordLength = KepGetLe16(Package + Layout->firstRecordOffset + PLDM_RECORD_OFFSET_LENGTH);
    // Checked before the sum below, which therefore stays within Length. The result is an end
    // offset, not a size: a record at 40 with length 60 ends at 100.
    if (!PldmFits(Layout->firstRecordOffset, recordLength, Length)) {
        return false;
    }
    *RecordEnd = Layout->firstRecordOffset + recordLength;
    return true;
}

}  // namespace

uint32_t pldm_get_component_comparison_stamp(const uint8_t *Package, uint32_t Length, uint32_t *Stamp,
                                             uint8_t Identifier)
{
    if (Package == nullptr || Stamp == nullptr) {
        return PLDM_ERROR_INVALID_ARGUMENT;
    }
    uint32_t offset = FindComponent(Package, Length, Identifier);
    if (offset == 0) {
        return PLDM_ERROR_NOT_FOUND;
    }
    *Stamp = KepGetLe32(Package + offset + PLDM_COMPONENT_OFFSET_COMPARISON_STAMP);
    return PLDM_SUCCESS;
}

uint32_t pldm_get_component_version_string(const uint8_t *Package, uint32_t Length, uint8_t *Destination,
                                           uint32_t *StringLength, uint8_t Identifier)
{
    if (Package == nullptr || StringLength == nullptr) {
        return PLDM_ERROR_INVALID_ARGUMENT;
    }
    uint32_t offset = FindComponent(Package, Length, Identifier);
    if (offset == 0) {
        return PLDM_ERROR_NOT_FOUND;
    }
    // The string directly follows the record's fixed part, and its one-byte length limits it to
    // 255 bytes.
    return CopyOut(Package + offset + PLDM_COMPONENT_FIXED_SIZE,
                   Package[offset + PLDM_COMPONENT_OFFSET_VERSION_STRING_LENGTH], Destination, StringLength);
}

uint32_t pldm_get_component_image_set_version_string(const uint8_t *Package, uint32_t Length,
                                                     uint8_t *Destination, uint32_t *StringLength)
{
    if (Package == nullptr || StringLength == nullptr) {
        return PLDM_ERROR_INVALID_ARGUMENT;
    }
    PldmRawLayout layout;
    uint32_t recordEnd = 0;
    if (!FirstRecord(Package, Length, &layout, &recordEnd)) {
        return PLDM_ERROR_NOT_PACKAGE;
    }
    uint32_t record = layout.firstRecordOffset;
    uint32_t stringOffset = record + PLDM_RECORD_FIXED_SIZE + layout.bitmapBytes;
    uint8_t size = Package[record + PLDM_RECORD_OFFSET_VERSION_STRING_LENGTH];
    // The limit is the record's end rather than Length, so a string running into whatever follows
    // the record is refused.
    if (!PldmFits(stringOffset, size, recordEnd)) {
        return PLDM_ERROR_NOT_PACKAGE;
    }
    return CopyOut(Package + stringOffset, size, Destination, StringLength);
}

uint32_t pldm_get_fw_dev_package_data(const uint8_t *Package, uint32_t Length, uint8_t *Destination,
                                      uint32_t *DataLength)
{
    if (Package == nullptr || DataLength == nullptr) {
        return PLDM_ERROR_INVALID_ARGUMENT;
    }
    PldmRawLayout layout;
    uint32_t recordEnd = 0;
    if (!FirstRecord(Package, Length, &layout, &recordEnd)) {
        return PLDM_ERROR_PAST_END;
    }
    uint32_t record = layout.firstRecordOffset;
    uint16_t dataSize = KepGetLe16(Package + record + PLDM_RECORD_OFFSET_PACKAGE_DATA_LENGTH);
    uint8_t descriptorCount = Package[record + PLDM_RECORD_OFFSET_DESCRIPTOR_COUNT];
    // The size query answers from the length field alone, before the descriptors are walked, so a
    // later copy can still fail.
    if (Destination == nullptr) {
        *DataLength = dataSize;
        return PLDM_SUCCESS;
    }
    // Unlike CopyOut, a refusal here leaves *DataLength unchanged, and a length of 0 is accepted
    // when the package data is empty.
    if (*DataLength < dataSize || descriptorCount == 0) {
        return PLDM_ERROR_INVALID_ARGUMENT;
    }
    // The sum is kept in 64 bits so that adding descriptor lengths cannot wrap past the checks
    // below.
    uint64_t offset = uint64_t{record} + PLDM_RECORD_FIXED_SIZE + layout.bitmapBytes +
                      Package[record + PLDM_RECORD_OFFSET_VERSION_STRING_LENGTH];
    // The package data starts after the last descriptor, so its offset is found only by stepping
    // over them all.
    for (uint32_t i = 0; i < descriptorCount; i++) {
        // The fixed part must fit before its length field, at byte 2, is read. A length that
        // overshoots the record is caught by the next pass or by the check after the loop.
        if (!PldmFits(offset, PLDM_DESCRIPTOR_FIXED_SIZE, recordEnd)) {
            return PLDM_ERROR_PAST_END;
        }
        offset += PLDM_DESCRIPTOR_FIXED_SIZE + KepGetLe16(Package + offset + 2);
    }
    if (!PldmFits(offset, dataSize, recordEnd)) {
        return PLDM_ERROR_PAST_END;
    }
    if (dataSize != 0) {
        std::memcpy(Destination, Package + offset, dataSize);
    }
    *DataLength = dataSize;
    return PLDM_SUCCESS;
}
