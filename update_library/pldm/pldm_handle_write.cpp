// Writes a PldmHandle back as a package header: lengths recomputed, every
// field put through a cursor that refuses to pass the buffer's end, and the
// checksum over everything before it.
#include <cstring>

#include "kepbytes.h"
#include "kepcrc32.h"
#include "pldm_handle_i.h"
#include "pldm_layout_i.h"
#include "pldm_package.h"

namespace {

struct Cursor {
    uint8_t *Bytes;
    uint32_t Length;
    uint32_t Offset;
};

// Room for the next Size bytes, or none when they pass the end.
uint8_t *Room(Cursor *At, uint32_t Size)
{
    if (!PldmFits(At->Offset, Size, At->Length)) {
        return nullptr;
    }
    uint8_t *bytes = At->Bytes + At->Offset;
    At->Offset += Size;
    return bytes;
}

bool PutBytes(Cursor *At, const void *Source, uint32_t Size)
{
    uint8_t *room = Room(At, Size);
    if (room == nullptr) {
        return false;
    }
    if (Size != 0) {
        std::memcpy(room, Source, Size);
    }
    return true;
}

bool PutByte(Cursor *At, uint8_t Value)
{
    return PutBytes(At, &Value, 1);
}

bool PutLe16(Cursor *At, uint16_t Value)
{
    uint8_t *room = Room(At, 2);
    if (room != nullptr) {
        KepPutLe16(room, Value);
    }
    return room != nullptr;
}

bool PutLe32(Cursor *At, uint32_t Value)
{
    uint8_t *room = Room(At, 4);
    if (room != nullptr) {
        KepPutLe32(room, Value);
    }
    return room != nullptr;
}

bool PutFixedPart(Cursor *At, const PldmHandle &Handle)
{
    return PutBytes(At, Handle.identifier, PLDM_HEADER_IDENTIFIER_SIZE) && PutByte(At, Handle.format_revision) &&
           PutLe16(At, Handle.header_size) &&
           PutBytes(At, Handle.release_date_time, PLDM_RELEASE_DATE_TIME_SIZE) &&
           PutLe16(At, Handle.component_bitmap_bit_length) && PutByte(At, Handle.package_version_string_type) &&
           PutByte(At, Handle.package_version_string_length) &&
           PutBytes(At, Handle.package_version_string, Handle.package_version_string_length);
}

bool PutRecord(Cursor *At, const PldmFwDevIdRecord &Record, uint32_t BitmapBytes)
{
    bool written = PutLe16(At, Record.record_length) && PutByte(At, Record.descriptor_count) &&
                   PutLe32(At, Record.device_update_option_flags) &&
                   PutByte(At, Record.comp_image_set_version_string_type) &&
                   PutByte(At, Record.comp_image_set_version_string_length) &&
                   PutLe16(At, Record.fw_device_package_data_length) &&
                   PutBytes(At, Record.applicable_components, BitmapBytes) &&
                   PutBytes(At, Record.comp_image_set_version_string, Record.comp_image_set_version_string_length);
    for (uint32_t i = 0; written && i < Record.descriptor_count; i++) {
        const PldmDescriptor &descriptor = Record.descriptors[i];
        written = PutLe16(At, descriptor.type) && PutLe16(At, descriptor.length) &&
                  PutBytes(At, descriptor.data, descriptor.length);
    }
    return written && PutBytes(At, Record.fw_device_package_data, Record.fw_device_package_data_length);
}

bool PutComponent(Cursor *At, const PldmComponent &Component)
{
    return PutLe16(At, Component.classification) && PutLe16(At, Component.identifier) &&
           PutLe32(At, Component.comparison_stamp) && PutLe16(At, Component.options) &&
           PutLe16(At, Component.requested_activation_method) && PutLe32(At, Component.location_offset) &&
           PutLe32(At, Component.size) && PutByte(At, Component.version_string_type) &&
           PutByte(At, Component.version_string_length) &&
           PutBytes(At, Component.version_string, Component.version_string_length);
}

bool PutHeader(Cursor *At, const PldmHandle &Handle)
{
    uint32_t bitmapBytes = PldmBitmapBytes(Handle.component_bitmap_bit_length);
    bool written = PutFixedPart(At, Handle) && PutByte(At, Handle.fw_dev_id_area.record_count);
    for (uint32_t i = 0; written && i < Handle.fw_dev_id_area.record_count; i++) {
        written = PutRecord(At, Handle.fw_dev_id_area.records[i], bitmapBytes);
    }
    written = written && PutLe16(At, Handle.component_count);
    for (uint32_t i = 0; written && i < Handle.component_count; i++) {
        written = PutComponent(At, Handle.components[i]);
    }
    return written;
}

}  // namespace

uint32_t pldm_handle_serialize_header(PldmHandle *Handle, uint8_t *Buffer, uint32_t Length)
{
    if (Handle == nullptr || Buffer == nullptr) {
        return PLDM_ERROR_INVALID_ARGUMENT;
    }
    uint32_t recordLengths[UINT8_MAX + 1];
    uint32_t status = PldmCountRecordLengths(Handle, recordLengths);
    uint32_t headerLength = 0;
    if (status == PLDM_SUCCESS) {
        status = pldm_handle_count_header_length(Handle, &headerLength);
    }
    if (status != PLDM_SUCCESS) {
        return status;
    }
    if (Length != headerLength) {
        return PLDM_ERROR_PAST_END;
    }
    for (uint32_t i = 0; i < Handle->fw_dev_id_area.record_count; i++) {
        Handle->fw_dev_id_area.records[i].record_length = static_cast<uint16_t>(recordLengths[i]);
    }
    Handle->header_size = static_cast<uint16_t>(headerLength);

    Cursor at{Buffer, Length - PLDM_CHECKSUM_SIZE, 0};
    if (!PutHeader(&at, *Handle) || at.Offset != at.Length) {
        return PLDM_ERROR_PAST_END;
    }
    Handle->checksum = KepCrc32(Buffer, at.Length);
    KepPutLe32(Buffer + at.Length, Handle->checksum);
    return PLDM_SUCCESS;
}
