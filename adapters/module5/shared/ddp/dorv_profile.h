// Device-personalization profiles of the 40-gigabit firmware: packages of
// segments, a profile segment's device table and sections (register
// sections written with the profile-write command, embedded admin
// commands run as they stand, roll-back sections), and the profile
// information section. Package bytes come from outside: every reader
// here is given the length it may read.
#pragma once

#include <cstdint>

#include "dorv_type.h"

#define DORV_AQC_OPC_WRITE_DDP 0x0270u
#define DORV_AQC_OPC_GET_DDP_LIST 0x0271u

// Segment and section types.
#define DORV_SEGMENT_TYPE_PROFILE 17u
#define DORV_SECTION_TYPE_REGISTER 0x800u
#define DORV_SECTION_TYPE_AQ 0x801u
#define DORV_SECTION_TYPE_AQ_DONE 0x1801u
#define DORV_SECTION_TYPE_ROLLBACK 0x1800u
#define DORV_SECTION_HEADER_SIZE 16u
#define DORV_PROFILE_INFO_SECTION_SIZE 64u
#define DORV_PROFILE_NAME_SIZE 32u

// What the information section tells of a profile.
struct dorv_profile_info {
    uint32_t version;
    uint8_t name[DORV_PROFILE_NAME_SIZE];
};

[[nodiscard]] dorv_status dorv_aq_write_ddp(struct dorv_hw *hw, void *buff, uint16_t buff_size, uint32_t track_id,
                                            uint32_t *error_offset, uint32_t *error_info,
                                            struct dorv_asq_cmd_details *details);
[[nodiscard]] dorv_status dorv_aq_get_ddp_list(struct dorv_hw *hw, void *buff, uint16_t buff_size, uint8_t flags,
                                               struct dorv_asq_cmd_details *details);

// The first segment of the type in the package, or null (also for a
// package whose tables leave its length).
uint8_t *dorv_find_segment_in_package(uint32_t segment_type, uint8_t *package, uint32_t package_size);
// The first section of the type in a profile segment, or null.
uint8_t *dorv_find_section_in_profile(uint32_t section_type, uint8_t *segment, uint32_t segment_size);

[[nodiscard]] dorv_status dorv_validate_profile(struct dorv_hw *hw, uint8_t *segment, uint32_t segment_size,
                                                uint32_t track_id, bool rollback);
[[nodiscard]] dorv_status dorv_write_profile(struct dorv_hw *hw, uint8_t *segment, uint32_t segment_size,
                                             uint32_t track_id);
[[nodiscard]] dorv_status dorv_rollback_profile(struct dorv_hw *hw, uint8_t *segment, uint32_t segment_size,
                                                uint32_t track_id);
// The embedded command at section byte 16, of length bytes (its header and data).
[[nodiscard]] dorv_status dorv_ddp_exec_aq_section(struct dorv_hw *hw, uint8_t *command, uint32_t length);
// Builds the 64-byte information section into section_buffer and writes it.
[[nodiscard]] dorv_status dorv_add_pinfo_to_list(struct dorv_hw *hw, const struct dorv_profile_info *profile,
                                                 uint8_t *section_buffer, uint32_t track_id);
