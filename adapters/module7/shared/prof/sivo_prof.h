// Profiles of the classification pipeline blocks of the 100-gigabit shared
// code: the records of table changes, group profiles and profile bindings,
// the VSI groups of a block with their membership, and the profile TCAM
// key builder.
#pragma once

#include <cstdint>

#include "sivo_flex_pipe.h"
#include "sivo_status.h"
#include "sivo_type.h"

// A VSI group value: the group index in bits 0-12, the PF number above.
constexpr uint16_t SIVO_VSIG_IDX_M = 0x1FFF;
constexpr uint32_t SIVO_VSIG_PF_SHIFT = 13;
constexpr uint16_t SIVO_MAX_VSIGS = 768;
constexpr uint16_t SIVO_DEFAULT_VSIG = 0;
constexpr uint32_t SIVO_MAX_PTG_PER_PROFILE = 32;
constexpr uint16_t SIVO_TCAM_INDEX_NONE = 0xFFFF;
// The profile TCAM key: 5-byte input, 10-byte key (key and inverted key).
constexpr uint32_t SIVO_TCAM_KEY_VAL_SZ = 5;
constexpr uint32_t SIVO_TCAM_KEY_SZ = 2 * SIVO_TCAM_KEY_VAL_SZ;

// Kinds of table change.
constexpr uint32_t SIVO_CHG_PTG_FV = 1;      // packet-type group and field vector
constexpr uint32_t SIVO_CHG_TCAM = 2;        // TCAM entry
constexpr uint32_t SIVO_CHG_VSIG_ADD = 3;    // VSI group created
constexpr uint32_t SIVO_CHG_VSIG_REM = 4;    // VSI group removed
constexpr uint32_t SIVO_CHG_VSI_MOVE = 5;    // VSI moved

// One change of a block's tables, kept in a change list (link first).
struct sivo_table_change {
    sivo_list_head list_entry;
    uint32_t type;
    uint8_t add_ptg;
    uint8_t add_tcam_idx;
    uint8_t add_prof;
    uint16_t ptype;
    uint8_t ptg;
    uint8_t prof_id;
    uint16_t vsi;
    uint16_t vsig;
    uint16_t orig_vsig;
    uint16_t tcam_idx;
};

struct sivo_group_tcam {
    uint16_t tcam_idx;
    uint8_t ptg;
    uint8_t prof_id;
    uint8_t in_use;
};

// A profile of a VSI group (on the group's profile list, link first).
struct sivo_group_profile {
    sivo_list_head list;
    uint64_t profile_cookie;
    uint8_t prof_id;
    uint8_t tcam_count;
    sivo_group_tcam tcam[SIVO_MAX_PTG_PER_PROFILE];
};

// A profile bound on a block (on the block's binding list, link first).
struct sivo_profile_binding {
    sivo_list_head list;
    uint64_t id;
    void *context;
    uint8_t prof_id;
    uint8_t ptg_cnt;
    uint8_t ptg[SIVO_MAX_PTG_PER_PROFILE];
};

// VSI groups.
uint16_t sivo_vsi_group_claim(sivo_hw *hw, uint32_t blk, uint16_t vsig);
uint16_t sivo_vsi_group_alloc(sivo_hw *hw, uint32_t blk);
[[nodiscard]] sivo_status sivo_vsi_group_free(sivo_hw *hw, uint32_t blk, uint16_t vsig);
void sivo_free_all_vsi_groups(sivo_hw *hw, uint32_t blk);
[[nodiscard]] sivo_status sivo_vsi_group_of(sivo_hw *hw, uint32_t blk, uint16_t vsi, uint16_t *vsig);
[[nodiscard]] sivo_status sivo_vsi_move_to_group(sivo_hw *hw, uint32_t blk, uint16_t vsi, uint16_t vsig);

// Rebuilds key bytes offset .. offset + length of a key of key_size bytes
// (key half, then inverted-key half) from the input under the masks (each
// may be null): 0, or -12 for a range or mask error.
[[nodiscard]] sivo_status sivo_build_tcam_key(uint8_t *key, uint16_t key_size, const uint8_t *input,
                                              const uint8_t *upd, const uint8_t *dc, const uint8_t *nm,
                                              uint16_t offset, uint16_t length);
