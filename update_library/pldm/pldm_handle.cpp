// The package handle's life cycle, its counted length and the replacement
// of one of its variable fields.
#include <cstdlib>
#include <cstring>

#include "pldm_handle_i.h"
#include "pldm_layout_i.h"
#include "pldm_package.h"

namespace {

void FreeRecord(PldmFwDevIdRecord *Record)
{
    std::free(Record->applicable_components);
    std::free(Record->comp_image_set_version_string);
    if (Record->descriptors != nullptr) {
        for (uint32_t i = 0; i < Record->descriptor_count; i++) {
            std::free(Record->descriptors[i].data);
        }
    }
    std::free(Record->descriptors);
    std::free(Record->fw_device_package_data);
}

// 2 when a stated length has no bytes behind it.
uint32_t RecordLength(const PldmFwDevIdRecord &Record, uint32_t BitmapBytes, uint32_t *Length)
{
    bool complete = (BitmapBytes == 0 || Record.applicable_components != nullptr) &&
                    (Record.comp_image_set_version_string_length == 0 ||
                     Record.comp_image_set_version_string != nullptr) &&
                    (Record.descriptor_count == 0 || Record.descriptors != nullptr) &&
                    (Record.fw_device_package_data_length == 0 || Record.fw_device_package_data != nullptr);
    if (!complete) {
        return PLDM_ERROR_INVALID_ARGUMENT;
    }
    uint32_t length = PLDM_RECORD_FIXED_SIZE + BitmapBytes + Record.comp_image_set_version_string_length +
                      Record.fw_device_package_data_length;
    for (uint32_t i = 0; i < Record.descriptor_count; i++) {
        const PldmDescriptor &descriptor = Record.descriptors[i];
        if (descriptor.length != 0 && descriptor.data == nullptr) {
            return PLDM_ERROR_INVALID_ARGUMENT;
        }
        length += PLDM_DESCRIPTOR_FIXED_SIZE + descriptor.length;
    }
    if (length > UINT16_MAX) {
        return PLDM_ERROR_MALFORMED;
    }
    *Length = length;
    return PLDM_SUCCESS;
}

}  // namespace

uint32_t pldm_handle_init(PldmHandle *Handle)
{
    if (Handle == nullptr) {
        return PLDM_ERROR_INVALID_ARGUMENT;
    }
    *Handle = PldmHandle{};
    return PLDM_SUCCESS;
}

uint32_t pldm_handle_free(PldmHandle *Handle)
{
    if (Handle == nullptr) {
        return PLDM_ERROR_INVALID_ARGUMENT;
    }
    std::free(Handle->package_version_string);
    if (Handle->fw_dev_id_area.records != nullptr) {
        for (uint32_t i = 0; i < Handle->fw_dev_id_area.record_count; i++) {
            FreeRecord(&Handle->fw_dev_id_area.records[i]);
        }
    }
    std::free(Handle->fw_dev_id_area.records);
    if (Handle->components != nullptr) {
        for (uint32_t i = 0; i < Handle->component_count; i++) {
            std::free(Handle->components[i].version_string);
        }
    }
    std::free(Handle->components);
    return pldm_handle_init(Handle);
}

uint32_t PldmCountRecordLengths(const PldmHandle *Handle, uint32_t *RecordLengths)
{
    const PldmFwDevIdArea &area = Handle->fw_dev_id_area;
    if (area.record_count != 0 && area.records == nullptr) {
        return PLDM_ERROR_INVALID_ARGUMENT;
    }
    uint32_t bitmapBytes = PldmBitmapBytes(Handle->component_bitmap_bit_length);
    for (uint32_t i = 0; i < area.record_count; i++) {
        uint32_t status = RecordLength(area.records[i], bitmapBytes, &RecordLengths[i]);
        if (status != PLDM_SUCCESS) {
            return status;
        }
    }
    return PLDM_SUCCESS;
}

uint32_t pldm_handle_count_header_length(const PldmHandle *Handle, uint32_t *HeaderLength)
{
    if (Handle == nullptr || HeaderLength == nullptr) {
        return PLDM_ERROR_INVALID_ARGUMENT;
    }
    uint32_t recordLengths[UINT8_MAX + 1];
    uint32_t status = PldmCountRecordLengths(Handle, recordLengths);
    if (status != PLDM_SUCCESS) {
        return status;
    }
    if ((Handle->package_version_string_length != 0 && Handle->package_version_string == nullptr) ||
        (Handle->component_count != 0 && Handle->components == nullptr)) {
        return PLDM_ERROR_INVALID_ARGUMENT;
    }
    uint32_t length = PLDM_HEADER_FIXED_SIZE + Handle->package_version_string_length + PLDM_RECORD_COUNT_SIZE;
    for (uint32_t i = 0; i < Handle->fw_dev_id_area.record_count; i++) {
        length += recordLengths[i];
    }
    length += PLDM_COMPONENT_COUNT_SIZE;
    for (uint32_t i = 0; i < Handle->component_count; i++) {
        const PldmComponent &component = Handle->components[i];
        if (component.version_string_length != 0 && component.version_string == nullptr) {
            return PLDM_ERROR_INVALID_ARGUMENT;
        }
        length += PLDM_COMPONENT_FIXED_SIZE + component.version_string_length;
    }
    length += PLDM_CHECKSUM_SIZE;
    if (length > UINT16_MAX) {
        return PLDM_ERROR_MALFORMED;
    }
    *HeaderLength = length;
    return PLDM_SUCCESS;
}

uint32_t pldm_handle_set_data_field(uint8_t **Field, uint16_t *FieldSize, const uint8_t *Source, uint32_t Size)
{
    if (Field == nullptr || FieldSize == nullptr || Source == nullptr || Size == 0 || Size > UINT16_MAX) {
        return PLDM_ERROR_INVALID_ARGUMENT;
    }
    auto *copy = static_cast<uint8_t *>(std::malloc(Size));
    if (copy == nullptr) {
        return PLDM_ERROR_NO_MEMORY;
    }
    std::memcpy(copy, Source, Size);
    std::free(*Field);
    *Field = copy;
    *FieldSize = static_cast<uint16_t>(Size);
    return PLDM_SUCCESS;
}
