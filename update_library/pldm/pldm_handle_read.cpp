// Reads a package header into a PldmHandle: every field is taken through a
// cursor that refuses to pass the buffer's end, and every variable part is
// copied into an allocation of the handle.
#include <cstdlib>
#include <cstring>

#include "kepbytes.h"
#include "kepcrc32.h"
#include "pldm_layout_i.h"
#include "pldm_package.h"

namespace {

struct Cursor {
    const uint8_t *Bytes;
    uint32_t Length;
    uint32_t Offset;
};

// The next Size bytes, or none when they pass the end.
const uint8_t *Take(Cursor *At, uint32_t Size)
{
    if (!PldmFits(At->Offset, Size, At->Length)) {
        return nullptr;
    }
    const uint8_t *bytes = At->Bytes + At->Offset;
    At->Offset += Size;
    return bytes;
}

// A copy of Size bytes; Terminate adds a zero byte (strings). A size of 0
// gives no allocation unless a string is asked for.
uint32_t TakeCopy(Cursor *At, uint32_t Size, bool Terminate, uint8_t **Copy)
{
    const uint8_t *bytes = Take(At, Size);
    if (bytes == nullptr) {
        return PLDM_ERROR_PAST_END;
    }
    if (Size == 0 && !Terminate) {
        return PLDM_SUCCESS;
    }
    auto *copy = static_cast<uint8_t *>(std::malloc(Size + (Terminate ? 1u : 0u)));
    if (copy == nullptr) {
        return PLDM_ERROR_NO_MEMORY;
    }
    if (Size != 0) {
        std::memcpy(copy, bytes, Size);
    }
    if (Terminate) {
        copy[Size] = 0;
    }
    *Copy = copy;
    return PLDM_SUCCESS;
}

uint32_t TakeString(Cursor *At, uint32_t Size, char **Copy)
{
    uint8_t *bytes = nullptr;
    uint32_t status = TakeCopy(At, Size, true, &bytes);
    *Copy = reinterpret_cast<char *>(bytes);
    return status;
}

uint32_t ReadRecord(Cursor *At, uint32_t BitmapBytes, PldmFwDevIdRecord *Record)
{
    uint32_t start = At->Offset;
    const uint8_t *fixed = Take(At, PLDM_RECORD_FIXED_SIZE);
    if (fixed == nullptr) {
        return PLDM_ERROR_PAST_END;
    }
    Record->record_length = KepGetLe16(fixed + PLDM_RECORD_OFFSET_LENGTH);
    Record->descriptor_count = fixed[PLDM_RECORD_OFFSET_DESCRIPTOR_COUNT];
    Record->device_update_option_flags = KepGetLe32(fixed + PLDM_RECORD_OFFSET_OPTION_FLAGS);
    Record->comp_image_set_version_string_type = fixed[PLDM_RECORD_OFFSET_VERSION_STRING_TYPE];
    Record->comp_image_set_version_string_length = fixed[PLDM_RECORD_OFFSET_VERSION_STRING_LENGTH];
    Record->fw_device_package_data_length = KepGetLe16(fixed + PLDM_RECORD_OFFSET_PACKAGE_DATA_LENGTH);

    uint32_t status = TakeCopy(At, BitmapBytes, false, &Record->applicable_components);
    if (status == PLDM_SUCCESS) {
        status = TakeString(At, Record->comp_image_set_version_string_length,
                            &Record->comp_image_set_version_string);
    }
    if (status != PLDM_SUCCESS) {
        return status;
    }
    if (Record->descriptor_count != 0) {
        Record->descriptors =
            static_cast<PldmDescriptor *>(std::calloc(Record->descriptor_count, sizeof(PldmDescriptor)));
        if (Record->descriptors == nullptr) {
            return PLDM_ERROR_NO_MEMORY;
        }
    }
    for (uint32_t i = 0; i < Record->descriptor_count; i++) {
        PldmDescriptor *descriptor = &Record->descriptors[i];
        const uint8_t *head = Take(At, PLDM_DESCRIPTOR_FIXED_SIZE);
        if (head == nullptr) {
            return PLDM_ERROR_PAST_END;
        }
        descriptor->type = KepGetLe16(head);
        descriptor->length = KepGetLe16(head + 2);
        status = TakeCopy(At, descriptor->length, false, &descriptor->data);
        if (status != PLDM_SUCCESS) {
            return status;
        }
    }
    status = TakeCopy(At, Record->fw_device_package_data_length, false, &Record->fw_device_package_data);
    if (status != PLDM_SUCCESS) {
        return status;
    }
    // The record's parts must fill exactly the length it states.
    return At->Offset - start == Record->record_length ? PLDM_SUCCESS : PLDM_ERROR_MALFORMED;
}

uint32_t ReadComponent(Cursor *At, PldmComponent *Component)
{
    const uint8_t *fixed = Take(At, PLDM_COMPONENT_FIXED_SIZE);
    if (fixed == nullptr) {
        return PLDM_ERROR_PAST_END;
    }
    Component->classification = KepGetLe16(fixed + PLDM_COMPONENT_OFFSET_CLASSIFICATION);
    Component->identifier = KepGetLe16(fixed + PLDM_COMPONENT_OFFSET_IDENTIFIER);
    Component->comparison_stamp = KepGetLe32(fixed + PLDM_COMPONENT_OFFSET_COMPARISON_STAMP);
    Component->options = KepGetLe16(fixed + PLDM_COMPONENT_OFFSET_OPTIONS);
    Component->requested_activation_method = KepGetLe16(fixed + PLDM_COMPONENT_OFFSET_ACTIVATION_METHOD);
    Component->location_offset = KepGetLe32(fixed + PLDM_COMPONENT_OFFSET_LOCATION);
    Component->size = KepGetLe32(fixed + PLDM_COMPONENT_OFFSET_SIZE);
    Component->version_string_type = fixed[PLDM_COMPONENT_OFFSET_VERSION_STRING_TYPE];
    Component->version_string_length = fixed[PLDM_COMPONENT_OFFSET_VERSION_STRING_LENGTH];
    return TakeString(At, Component->version_string_length, &Component->version_string);
}

uint32_t ReadFixedPart(Cursor *At, PldmHandle *Handle)
{
    const uint8_t *fixed = Take(At, PLDM_HEADER_FIXED_SIZE);
    if (fixed == nullptr) {
        return PLDM_ERROR_PAST_END;
    }
    std::memcpy(Handle->identifier, fixed, PLDM_HEADER_IDENTIFIER_SIZE);
    if (std::memcmp(Handle->identifier, PLDM_PACKAGE_HEADER_IDENTIFIER, PLDM_HEADER_IDENTIFIER_SIZE) != 0) {
        return PLDM_ERROR_NOT_PACKAGE;
    }
    Handle->format_revision = fixed[PLDM_OFFSET_FORMAT_REVISION];
    Handle->header_size = KepGetLe16(fixed + PLDM_OFFSET_HEADER_SIZE);
    std::memcpy(Handle->release_date_time, fixed + PLDM_OFFSET_RELEASE_DATE_TIME, PLDM_RELEASE_DATE_TIME_SIZE);
    Handle->component_bitmap_bit_length = KepGetLe16(fixed + PLDM_OFFSET_BITMAP_BIT_LENGTH);
    Handle->package_version_string_type = fixed[PLDM_OFFSET_VERSION_STRING_TYPE];
    Handle->package_version_string_length = fixed[PLDM_OFFSET_VERSION_STRING_LENGTH];
    return TakeString(At, Handle->package_version_string_length, &Handle->package_version_string);
}

uint32_t ReadDeviceIdArea(Cursor *At, uint32_t BitmapBytes, PldmFwDevIdArea *Area)
{
    // The count byte and the first record's fixed bytes lie within the buffer.
    uint32_t countOffset = At->Offset;
    if (!PldmFits(countOffset, PLDM_RECORD_COUNT_SIZE, At->Length)) {
        return PLDM_ERROR_MALFORMED;
    }
    uint8_t count = At->Bytes[countOffset];
    if (count != 0 && !PldmFits(countOffset + PLDM_RECORD_COUNT_SIZE, PLDM_RECORD_FIXED_SIZE, At->Length)) {
        return PLDM_ERROR_MALFORMED;
    }
    At->Offset += PLDM_RECORD_COUNT_SIZE;
    if (count == 0) {
        return PLDM_SUCCESS;
    }
    Area->records = static_cast<PldmFwDevIdRecord *>(std::calloc(count, sizeof(PldmFwDevIdRecord)));
    if (Area->records == nullptr) {
        return PLDM_ERROR_NO_MEMORY;
    }
    Area->record_count = count;
    for (uint32_t i = 0; i < count; i++) {
        uint32_t status = ReadRecord(At, BitmapBytes, &Area->records[i]);
        if (status != PLDM_SUCCESS) {
            return status;
        }
    }
    return PLDM_SUCCESS;
}

uint32_t ReadComponentArea(Cursor *At, PldmHandle *Handle)
{
    const uint8_t *countBytes = Take(At, PLDM_COMPONENT_COUNT_SIZE);
    if (countBytes == nullptr) {
        return PLDM_ERROR_MALFORMED;
    }
    uint16_t count = KepGetLe16(countBytes);
    if (count == 0) {
        return PLDM_SUCCESS;
    }
    Handle->components = static_cast<PldmComponent *>(std::calloc(count, sizeof(PldmComponent)));
    if (Handle->components == nullptr) {
        return PLDM_ERROR_NO_MEMORY;
    }
    Handle->component_count = count;
    for (uint32_t i = 0; i < count; i++) {
        uint32_t status = ReadComponent(At, &Handle->components[i]);
        if (status != PLDM_SUCCESS) {
            return status;
        }
    }
    return PLDM_SUCCESS;
}

}  // namespace

uint32_t pldm_handle_deserialize_header(const uint8_t *Package, uint32_t Length, PldmHandle *Handle)
{
    if (Package == nullptr || Handle == nullptr) {
        return PLDM_ERROR_INVALID_ARGUMENT;
    }
    if (Length == 0) {
        return PLDM_ERROR_CHECKSUM_POSITION;
    }
    Cursor at{Package, Length, 0};
    uint32_t status = ReadFixedPart(&at, Handle);
    if (status == PLDM_SUCCESS) {
        status = ReadDeviceIdArea(&at, PldmBitmapBytes(Handle->component_bitmap_bit_length), &Handle->fw_dev_id_area);
    }
    if (status == PLDM_SUCCESS) {
        status = ReadComponentArea(&at, Handle);
    }
    if (status != PLDM_SUCCESS) {
        return status;
    }
    // The checksum closes the header: at PackageHeaderSize - 4, right after
    // the component records.
    uint32_t checksumOffset = Handle->header_size < PLDM_CHECKSUM_SIZE ? 0 : Handle->header_size - PLDM_CHECKSUM_SIZE;
    if (Handle->header_size < PLDM_CHECKSUM_SIZE || !PldmFits(checksumOffset, PLDM_CHECKSUM_SIZE, Length)) {
        return PLDM_ERROR_CHECKSUM_POSITION;
    }
    if (checksumOffset != at.Offset) {
        return PLDM_ERROR_MALFORMED;
    }
    Handle->checksum = KepGetLe32(Package + checksumOffset);
    if (KepCrc32(Package, checksumOffset) != Handle->checksum) {
        return PLDM_ERROR_CHECKSUM_MISMATCH;
    }
    // Every component image lies after the header, within the package.
    for (uint32_t i = 0; i < Handle->component_count; i++) {
        const PldmComponent &component = Handle->components[i];
        if (component.location_offset < Handle->header_size ||
            !PldmFits(component.location_offset, component.size, Length)) {
            return PLDM_ERROR_MALFORMED;
        }
    }
    return PLDM_SUCCESS;
}
