// Device-personalization profiles: the package and section walks, the
// checks before a write or roll-back, the write of register sections and
// the run of embedded admin commands, and the profile information section.
#include <cstring>
#include <vector>

#include "dorv_adminq.h"
#include "dorv_aq_cmds_i.h"
#include "dorv_osdep.h"
#include "dorv_profile.h"
#include "kepbytes.h"
#include "kepvendorid.h"

namespace {
constexpr uint32_t kInvalidTrackId = 0xFFFFFFFFu;
constexpr uint32_t kDeviceTableCount = 80;
constexpr uint32_t kDeviceTable = 84;
constexpr uint32_t kDeviceEntrySize = 8;
constexpr uint32_t kSectionType = 4;
constexpr uint32_t kSectionDataSize = 12;
// Embedded command: opcode, flags, 16 parameter bytes, data length, data.
constexpr uint32_t kEmbeddedOpcode = 0;
constexpr uint32_t kEmbeddedFlags = 2;
constexpr uint32_t kEmbeddedParameters = 4;
constexpr uint32_t kEmbeddedDataLength = 20;
constexpr uint32_t kEmbeddedData = 22;
constexpr uint32_t kParameterBytes = 16;

bool Fits(uint32_t offset, uint32_t length, uint32_t size) { return offset <= size && length <= size - offset; }

// The sections of a profile segment in table order; false when the tables
// or a section leave the segment.
bool Sections(uint8_t *segment, uint32_t size, std::vector<uint8_t *> *sections)
{
    if (!Fits(0, 4, size) || KepGetLe32(segment) != DORV_SEGMENT_TYPE_PROFILE || !Fits(kDeviceTableCount, 4, size)) {
        return false;
    }
    const uint32_t devices = KepGetLe32(segment + kDeviceTableCount);
    if (devices > size / kDeviceEntrySize) {
        return false;
    }
    uint32_t at = kDeviceTable + devices * kDeviceEntrySize;
    if (!Fits(at, 4, size)) {
        return false;
    }
    const uint32_t words = KepGetLe32(segment + at);
    if (words > size / 4) {
        return false;
    }
    at += 4 + words * 4;
    if (!Fits(at, 4, size)) {
        return false;
    }
    const uint32_t count = KepGetLe32(segment + at);
    if (count > size / 4 || !Fits(at + 4, count * 4, size)) {
        return false;
    }
    for (uint32_t i = 0; i < count; i++) {
        const uint32_t offset = KepGetLe32(segment + at + 4 + 4 * i);
        if (!Fits(offset, DORV_SECTION_HEADER_SIZE, size) ||
            !Fits(offset + DORV_SECTION_HEADER_SIZE, KepGetLe32(segment + offset + kSectionDataSize), size)) {
            return false;
        }
        sections->push_back(segment + offset);
    }
    return true;
}

uint32_t TypeOf(const uint8_t *section) { return KepGetLe32(section + kSectionType); }
uint32_t LengthOf(const uint8_t *section) { return KepGetLe32(section + kSectionDataSize) + DORV_SECTION_HEADER_SIZE; }

dorv_status WriteSection(struct dorv_hw *hw, uint8_t *section, uint32_t index, uint32_t track_id)
{
    uint32_t offset = 0;
    uint32_t info = 0;
    dorv_status status =
        dorv_aq_write_ddp(hw, section, static_cast<uint16_t>(LengthOf(section)), track_id, &offset, &info, nullptr);
    if (status != DORV_SUCCESS) {
        dorv_debug_print(hw, DORV_DEBUG_ALL, "Failed to write profile: section %d, offset %d, info %d\n",
                         static_cast<int>(index), static_cast<int>(offset), static_cast<int>(info));
    }
    return status;
}
} // namespace

dorv_status dorv_aq_write_ddp(struct dorv_hw *hw, void *buff, uint16_t buff_size, uint32_t track_id,
                              uint32_t *error_offset, uint32_t *error_info, struct dorv_asq_cmd_details *details)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_WRITE_DDP);
    dorv_desc_add_buffer_flags(&desc, buff_size, true);
    KepAdminQSetDataLength(&desc, buff_size);
    dorv_desc_put32(&desc, 20, track_id);
    dorv_status status = dorv_aq_send_cmd(hw, &desc, buff, buff_size, details);
    if (error_offset != nullptr) {
        *error_offset = dorv_desc_get32(&desc, 16);
    }
    if (error_info != nullptr) {
        *error_info = dorv_desc_get32(&desc, 20);
    }
    return status;
}

dorv_status dorv_aq_get_ddp_list(struct dorv_hw *hw, void *buff, uint16_t buff_size, uint8_t flags,
                                 struct dorv_asq_cmd_details *details)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_GET_DDP_LIST);
    dorv_desc_add_buffer_flags(&desc, buff_size, false);
    dorv_desc_put8(&desc, 16, flags);
    return dorv_aq_send_cmd(hw, &desc, buff, buff_size, details);
}

uint8_t *dorv_find_segment_in_package(uint32_t segment_type, uint8_t *package, uint32_t package_size)
{
    if (package == nullptr || !Fits(0, 8, package_size)) {
        return nullptr;
    }
    const uint32_t count = KepGetLe32(package + 4);
    if (count > package_size / 4 || !Fits(8, count * 4, package_size)) {
        return nullptr;
    }
    for (uint32_t i = 0; i < count; i++) {
        const uint32_t offset = KepGetLe32(package + 8 + 4 * i);
        if (Fits(offset, 4, package_size) && KepGetLe32(package + offset) == segment_type) {
            return package + offset;
        }
    }
    return nullptr;
}

uint8_t *dorv_find_section_in_profile(uint32_t section_type, uint8_t *segment, uint32_t segment_size)
{
    std::vector<uint8_t *> sections;
    if (segment == nullptr || !Sections(segment, segment_size, &sections)) {
        return nullptr;
    }
    for (uint8_t *section : sections) {
        if (TypeOf(section) == section_type) {
            return section;
        }
    }
    return nullptr;
}

dorv_status dorv_validate_profile(struct dorv_hw *hw, uint8_t *segment, uint32_t segment_size, uint32_t track_id,
                                  bool rollback)
{
    if (track_id == 0 || track_id == kInvalidTrackId) {
        dorv_debug_print(hw, DORV_DEBUG_ALL, "Invalid track_id\n");
        return DORV_NOT_SUPPORTED;
    }
    std::vector<uint8_t *> sections;
    if (segment == nullptr || !Sections(segment, segment_size, &sections)) {
        return DORV_ERR_PARAM;
    }
    const uint32_t devices = KepGetLe32(segment + kDeviceTableCount);
    bool found = devices == 0;
    for (uint32_t i = 0; i < devices && !found; i++) {
        found = KepGetLe32(segment + kDeviceTable + i * kDeviceEntrySize) == ((KEP_VENDOR_ID << 16) | hw->device_id);
    }
    if (!found) {
        dorv_debug_print(hw, DORV_DEBUG_ALL, "Device doesn't support DDP\n");
        return DORV_ERR_DEVICE_NOT_SUPPORTED;
    }
    for (const uint8_t *section : sections) {
        const uint32_t type = TypeOf(section);
        if (rollback && (type == DORV_SECTION_TYPE_REGISTER || type == DORV_SECTION_TYPE_AQ ||
                         type == DORV_SECTION_TYPE_AQ_DONE)) {
            dorv_debug_print(hw, DORV_DEBUG_ALL, "Not a roll-back package\n");
            return DORV_NOT_SUPPORTED;
        }
        if (!rollback && (type == DORV_SECTION_TYPE_ROLLBACK || type == DORV_SECTION_TYPE_AQ_DONE)) {
            dorv_debug_print(hw, DORV_DEBUG_ALL, "Not an original package\n");
            return DORV_NOT_SUPPORTED;
        }
    }
    return DORV_SUCCESS;
}

dorv_status dorv_write_profile(struct dorv_hw *hw, uint8_t *segment, uint32_t segment_size, uint32_t track_id)
{
    dorv_status status = dorv_validate_profile(hw, segment, segment_size, track_id, false);
    if (status != DORV_SUCCESS) {
        return status;
    }
    std::vector<uint8_t *> sections;
    (void)Sections(segment, segment_size, &sections);
    for (uint32_t i = 0; i < sections.size(); i++) {
        uint8_t *section = sections[i];
        const uint32_t type = TypeOf(section);
        if (type == DORV_SECTION_TYPE_AQ) {
            status = dorv_ddp_exec_aq_section(hw, section + DORV_SECTION_HEADER_SIZE,
                                              LengthOf(section) - DORV_SECTION_HEADER_SIZE);
            if (status != DORV_SUCCESS) {
                dorv_debug_print(hw, DORV_DEBUG_ALL, "Failed to execute aq: section %d, opcode %u\n",
                                 static_cast<int>(i),
                                 static_cast<unsigned>(KepGetLe16(section + DORV_SECTION_HEADER_SIZE)));
                return status;
            }
            KepPutLe32(section + kSectionType, DORV_SECTION_TYPE_AQ_DONE);
        } else if (type == DORV_SECTION_TYPE_REGISTER) {
            if ((status = WriteSection(hw, section, i, track_id)) != DORV_SUCCESS) {
                return status;
            }
        }
    }
    return DORV_SUCCESS;
}

dorv_status dorv_rollback_profile(struct dorv_hw *hw, uint8_t *segment, uint32_t segment_size, uint32_t track_id)
{
    dorv_status status = dorv_validate_profile(hw, segment, segment_size, track_id, true);
    if (status != DORV_SUCCESS) {
        return status;
    }
    std::vector<uint8_t *> sections;
    (void)Sections(segment, segment_size, &sections);
    for (uint32_t i = static_cast<uint32_t>(sections.size()); i > 0; i--) {
        if (TypeOf(sections[i - 1]) == DORV_SECTION_TYPE_ROLLBACK &&
            (status = WriteSection(hw, sections[i - 1], i - 1, track_id)) != DORV_SUCCESS) {
            return status;
        }
    }
    return DORV_SUCCESS;
}

dorv_status dorv_ddp_exec_aq_section(struct dorv_hw *hw, uint8_t *command, uint32_t length)
{
    if (command == nullptr || length < kEmbeddedData) {
        return DORV_ERR_PARAM;
    }
    const uint16_t opcode = KepGetLe16(command + kEmbeddedOpcode);
    const uint16_t data_length = KepGetLe16(command + kEmbeddedDataLength);
    if (data_length > length - kEmbeddedData) {
        return DORV_ERR_PARAM; // the data would leave the section
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, opcode);
    KepAdminQSetFlags(&desc, static_cast<uint16_t>(KepAdminQGetFlags(&desc) | KepGetLe16(command + kEmbeddedFlags)));
    for (uint32_t i = 0; i < kParameterBytes; i++) {
        dorv_desc_put8(&desc, 16 + i, command[kEmbeddedParameters + i]);
    }
    if (data_length != 0) {
        dorv_desc_add_buffer_flags(&desc, data_length, true);
        KepAdminQSetDataLength(&desc, data_length);
    }
    dorv_status status =
        dorv_aq_send_cmd(hw, &desc, data_length != 0 ? command + kEmbeddedData : nullptr, data_length, nullptr);
    if (status != DORV_SUCCESS) {
        dorv_debug_print(hw, DORV_DEBUG_ALL, "unable to exec DDP AQ opcode %u, error %d\n",
                         static_cast<unsigned>(opcode), status);
        return status;
    }
    for (uint32_t i = 0; i < kParameterBytes; i++) {
        command[kEmbeddedParameters + i] = dorv_desc_get8(&desc, 16 + i);
    }
    return DORV_SUCCESS;
}

dorv_status dorv_add_pinfo_to_list(struct dorv_hw *hw, const struct dorv_profile_info *profile,
                                   uint8_t *section_buffer, uint32_t track_id)
{
    if (profile == nullptr || section_buffer == nullptr) {
        return DORV_ERR_PARAM;
    }
    std::memset(section_buffer, 0, DORV_PROFILE_INFO_SECTION_SIZE);
    KepPutLe16(section_buffer + 0, 1);
    KepPutLe16(section_buffer + 2, DORV_PROFILE_INFO_SECTION_SIZE);
    KepPutLe32(section_buffer + 4, 16);
    KepPutLe32(section_buffer + 8, 16);
    KepPutLe32(section_buffer + 12, DORV_PROFILE_INFO_SECTION_SIZE - DORV_SECTION_HEADER_SIZE);
    KepPutLe32(section_buffer + 16, track_id);
    KepPutLe32(section_buffer + 20, profile->version);
    KepPutLe32(section_buffer + 24, 1);
    std::memcpy(section_buffer + 32, profile->name, DORV_PROFILE_NAME_SIZE);
    uint32_t offset = 0;
    uint32_t info = 0;
    return dorv_aq_write_ddp(hw, section_buffer, DORV_PROFILE_INFO_SECTION_SIZE, track_id, &offset, &info, nullptr);
}
