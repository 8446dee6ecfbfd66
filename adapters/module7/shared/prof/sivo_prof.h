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

// Profiles of a block. Ptypes is a 1024-bit map (bit p % 8 of byte p / 8
// for packet type p); es holds the block's words per vector, or is null.
[[nodiscard]] sivo_status sivo_add_profile(sivo_hw *hw, uint32_t blk, uint64_t id, const uint8_t *ptypes,
                                           const sivo_fv_word *es);
[[nodiscard]] sivo_status sivo_remove_profile(sivo_hw *hw, uint32_t blk, uint64_t id);
sivo_profile_binding *sivo_find_profile_binding(sivo_hw *hw, uint32_t blk, uint64_t id);
[[nodiscard]] sivo_status sivo_set_profile_context(sivo_hw *hw, uint32_t blk, uint64_t id, void *context);
[[nodiscard]] sivo_status sivo_get_profile_context(sivo_hw *hw, uint32_t blk, uint64_t id, void **context);
[[nodiscard]] sivo_status sivo_get_profile_hw_id(sivo_hw *hw, uint32_t blk, uint64_t id, uint8_t *prof_id);
[[nodiscard]] sivo_status sivo_add_profile_for_vsi(sivo_hw *hw, uint32_t blk, uint16_t vsi, uint64_t id);
[[nodiscard]] sivo_status sivo_remove_profile_for_vsi(sivo_hw *hw, uint32_t blk, uint16_t vsi, uint64_t id);
[[nodiscard]] sivo_status sivo_add_profile_for_vsis(sivo_hw *hw, uint32_t blk, const uint16_t *vsis, uint8_t count,
                                                    uint64_t id);
[[nodiscard]] sivo_status sivo_remove_profile_for_vsis(sivo_hw *hw, uint32_t blk, const uint16_t *vsis,
                                                       uint8_t count, uint64_t id);
[[nodiscard]] sivo_status sivo_assign_vsi_group(sivo_hw *hw, uint32_t blk, uint16_t vsi, uint16_t vsig);

// VSI group profile lists and the changes they make.
[[nodiscard]] sivo_status sivo_move_vsi_logged(sivo_hw *hw, uint32_t blk, uint16_t vsi, uint16_t vsig,
                                               sivo_list_head *chg);
bool sivo_group_has_profile(sivo_hw *hw, uint32_t blk, uint16_t vsig, uint64_t id);
[[nodiscard]] sivo_status sivo_copy_group_profiles(sivo_hw *hw, uint32_t blk, uint16_t vsig, sivo_list_head *lst);
[[nodiscard]] sivo_status sivo_find_group_with_profiles(sivo_hw *hw, uint32_t blk, sivo_list_head *lst,
                                                        uint16_t *vsig);
[[nodiscard]] sivo_status sivo_add_profile_to_group(sivo_hw *hw, uint32_t blk, uint16_t vsig, uint64_t id,
                                                    sivo_list_head *chg);
[[nodiscard]] sivo_status sivo_new_group_from_profiles(sivo_hw *hw, uint32_t blk, uint16_t vsi, sivo_list_head *lst,
                                                       uint16_t *new_vsig, sivo_list_head *chg);
[[nodiscard]] sivo_status sivo_remove_profile_from_group(sivo_hw *hw, uint32_t blk, uint16_t vsig, uint64_t id,
                                                         sivo_list_head *chg);
[[nodiscard]] sivo_status sivo_remove_vsi_group(sivo_hw *hw, uint32_t blk, uint16_t vsig, sivo_list_head *chg);
[[nodiscard]] sivo_status sivo_reorder_group_tcams(sivo_hw *hw, uint32_t blk, uint16_t vsig, sivo_list_head *chg);
// Frees every record of a list whose link comes first.
void sivo_free_link_first_records(sivo_hw *hw, sivo_list_head *lst);

// Profile TCAM rows.
[[nodiscard]] sivo_status sivo_tcam_enable(sivo_hw *hw, uint32_t blk, bool enable, uint16_t vsig,
                                           sivo_group_tcam *tcam, sivo_list_head *chg);
[[nodiscard]] sivo_status sivo_tcam_index_alloc(sivo_hw *hw, uint32_t blk, uint16_t *idx);
[[nodiscard]] sivo_status sivo_tcam_release(sivo_hw *hw, uint32_t blk, uint16_t idx);
[[nodiscard]] sivo_status sivo_tcam_write_row(sivo_hw *hw, uint32_t blk, uint16_t idx, uint8_t prof_id, uint8_t ptg,
                                              uint16_t vsig, const uint8_t *vl_msk, const uint8_t *dc_msk,
                                              const uint8_t *nm_msk);
// The firmware resource types of a block's profile IDs and TCAM rows:
// false for a block without them.
bool sivo_prof_resource_types(uint32_t blk, uint16_t *prof_type, uint16_t *tcam_type);

// Rebuilds key bytes offset .. offset + length of a key of key_size bytes
// (key half, then inverted-key half) from the input under the masks (each
// may be null): 0, or -12 for a range or mask error.
[[nodiscard]] sivo_status sivo_build_tcam_key(uint8_t *key, uint16_t key_size, const uint8_t *input,
                                              const uint8_t *upd, const uint8_t *dc, const uint8_t *nm,
                                              uint16_t offset, uint16_t length);
