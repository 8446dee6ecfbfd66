// Recognition of a firmware package and the facts of its header: size,
// checksum, the SPI flash image header after it and the component
// locations.
#include <cstring>

#include "kepbytes.h"
#include "kepcrc32.h"
#include "pldm_layout_i.h"
#include "pldm_package.h"

const uint8_t PLDM_PACKAGE_HEADER_IDENTIFIER[PLDM_HEADER_IDENTIFIER_SIZE] = {
    0xF0, 0x18, 0x87, 0x8C, 0xCB, 0x7D, 0x49, 0x43, 0x98, 0x00, 0xA0, 0x2F, 0x05, 0x9A, 0xCA, 0x02};

namespace {

// The smallest header: the fixed part, the record count, the component count
// and the checksum.
constexpr uint32_t kMinimalHeaderSize =
    PLDM_HEADER_FIXED_SIZE + PLDM_RECORD_COUNT_SIZE + PLDM_COMPONENT_COUNT_SIZE + PLDM_CHECKSUM_SIZE;

bool HasIdentifier(const uint8_t *Package, uint32_t Length)
{
    return Length >= PLDM_HEADER_IDENTIFIER_SIZE &&
           std::memcmp(Package, PLDM_PACKAGE_HEADER_IDENTIFIER, PLDM_HEADER_IDENTIFIER_SIZE) == 0;
}

uint16_t HeaderSize(const uint8_t *Package)
{
    return KepGetLe16(Package + PLDM_OFFSET_HEADER_SIZE);
}

bool ChecksumMatches(const uint8_t *Package, uint16_t HeaderSize)
{
    uint32_t covered = HeaderSize - PLDM_CHECKSUM_SIZE;
    return KepCrc32(Package, covered) == KepGetLe32(Package + covered);
}

bool HasSpiHeader(const uint8_t *Package, uint32_t Length, uint32_t Offset)
{
    if (!PldmFits(Offset, PLDM_SPI_SIGNATURE_OFFSET + 4u, Length)) {
        return false;
    }
    for (uint32_t i = 0; i < PLDM_SPI_SIGNATURE_OFFSET; i++) {
        if (Package[Offset + i] != 0) {
            return false;
        }
    }
    return KepGetLe32(Package + Offset + PLDM_SPI_SIGNATURE_OFFSET) == PLDM_SPI_SIGNATURE;
}

}  // namespace

uint32_t pldm_is_correct_format(const uint8_t *Package, uint32_t Length, bool *IsPldm)
{
    if (Package == nullptr || IsPldm == nullptr) {
        return PLDM_ERROR_INVALID_ARGUMENT;
    }
    *IsPldm = HasIdentifier(Package, Length);
    return PLDM_SUCCESS;
}

uint32_t pldm_is_correct_image(const uint8_t *Package, uint32_t Length, bool *IsCorrect)
{
    if (Package == nullptr || IsCorrect == nullptr) {
        return PLDM_ERROR_INVALID_ARGUMENT;
    }
    *IsCorrect = false;
    if (!HasIdentifier(Package, Length)) {
        return PLDM_ERROR_NOT_PACKAGE;
    }
    if (Length < PLDM_SIZE_FIELD_END || Length < HeaderSize(Package)) {
        return PLDM_ERROR_SHORT_BUFFER;
    }
    uint16_t headerSize = HeaderSize(Package);
    PldmRawLayout layout;
    if (headerSize < kMinimalHeaderSize || !PldmLocateRecords(Package, headerSize - PLDM_CHECKSUM_SIZE, &layout)) {
        return PLDM_SUCCESS;
    }
    *IsCorrect = ChecksumMatches(Package, headerSize) && layout.recordCount == 1;
    return PLDM_SUCCESS;
}

uint32_t pldm_get_header_size(const uint8_t *Package, uint32_t Length, uint16_t *Size)
{
    if (Package == nullptr || Size == nullptr) {
        return PLDM_ERROR_INVALID_ARGUMENT;
    }
    if (Length < PLDM_SIZE_FIELD_END) {
        return PLDM_ERROR_SHORT_BUFFER;
    }
    *Size = HeaderSize(Package);
    return PLDM_SUCCESS;
}

uint32_t pldm_validate_header(const uint8_t *Package, uint32_t Length)
{
    if (Package == nullptr) {
        return PLDM_ERROR_INVALID_ARGUMENT;
    }
    if (Length < PLDM_SIZE_FIELD_END || Length < HeaderSize(Package)) {
        return PLDM_ERROR_SHORT_BUFFER;
    }
    if (!HasIdentifier(Package, Length) || HeaderSize(Package) < kMinimalHeaderSize) {
        return PLDM_ERROR_NOT_PACKAGE;
    }
    return ChecksumMatches(Package, HeaderSize(Package)) ? PLDM_SUCCESS : PLDM_ERROR_CHECKSUM_MISMATCH;
}

uint32_t pldm_get_spi_image_offset(const uint8_t *Package, uint32_t Length, uint32_t *Offset)
{
    if (Package == nullptr || Offset == nullptr) {
        return PLDM_ERROR_INVALID_ARGUMENT;
    }
    if (Length < PLDM_SIZE_FIELD_END) {
        return PLDM_ERROR_SHORT_BUFFER;
    }
    if (!HasSpiHeader(Package, Length, HeaderSize(Package))) {
        return PLDM_ERROR_NOT_FOUND;
    }
    *Offset = HeaderSize(Package);
    return PLDM_SUCCESS;
}

uint32_t pldm_get_nvm_image_offset(const uint8_t *Package, uint32_t Length, uint32_t *Offset)
{
    if (Package == nullptr || Offset == nullptr) {
        return PLDM_ERROR_INVALID_ARGUMENT;
    }
    if (Length < PLDM_SIZE_FIELD_END || Length < HeaderSize(Package)) {
        return PLDM_ERROR_SHORT_BUFFER;
    }
    uint32_t offset = HeaderSize(Package);
    if (HasSpiHeader(Package, Length, offset)) {
        offset += PLDM_SPI_HEADER_SIZE;
        if (offset > Length) {
            return PLDM_ERROR_PAST_END;
        }
    }
    *Offset = offset;
    return PLDM_SUCCESS;
}

uint32_t pldm_get_component_image_count(const uint8_t *Package, uint32_t Length, uint16_t *Count)
{
    if (Package == nullptr || Count == nullptr) {
        return PLDM_ERROR_INVALID_ARGUMENT;
    }
    PldmRawLayout layout;
    if (!PldmLocateRecords(Package, Length, &layout) || !PldmLocateComponents(Package, Length, &layout)) {
        return PLDM_ERROR_SHORT_BUFFER;
    }
    *Count = layout.componentCount;
    return PLDM_SUCCESS;
}

uint32_t pldm_get_component_location(const uint8_t *Package, uint32_t Length, uint16_t Index,
                                     uint32_t *LocationOffset, uint32_t *Size, uint16_t *Identifier)
{
    if (Package == nullptr || LocationOffset == nullptr || Size == nullptr || Identifier == nullptr || Index == 0) {
        return PLDM_ERROR_INVALID_ARGUMENT;
    }
    PldmRawLayout layout;
    if (!PldmLocateRecords(Package, Length, &layout) || !PldmLocateComponents(Package, Length, &layout)) {
        return PLDM_ERROR_SHORT_BUFFER;
    }
    if (layout.componentCount == 0 || Index > layout.componentCount) {
        return PLDM_ERROR_NOT_FOUND;
    }
    uint32_t offset = layout.firstComponentOffset;
    for (uint16_t i = 1;; i++) {
        uint32_t recordSize = PldmComponentRecordSize(Package, Length, offset);
        if (recordSize == 0) {
            return PLDM_ERROR_SHORT_BUFFER;
        }
        if (i == Index) {
            break;
        }
        offset += recordSize;
    }
    uint32_t location = KepGetLe32(Package + offset + PLDM_COMPONENT_OFFSET_LOCATION);
    uint32_t size = KepGetLe32(Package + offset + PLDM_COMPONENT_OFFSET_SIZE);
    if (!PldmFits(location, size, Length)) {
        return PLDM_ERROR_PAST_END;
    }
    *LocationOffset = location;
    *Size = size;
    *Identifier = KepGetLe16(Package + offset + PLDM_COMPONENT_OFFSET_IDENTIFIER);
    return PLDM_SUCCESS;
}
