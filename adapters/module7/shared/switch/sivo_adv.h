// Advanced switch rules of the 100-gigabit shared code: a rule described
// as a list of protocol headers with values and masks, the recipe built for
// exactly the field-vector words those headers need (a single recipe or a
// chain of sub-recipes joined by a root), the recipe admin commands, the
// association of recipes with the switch profiles that carry their words,
// and the packet templates the rules are programmed with.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sivo_status.h"
#include "sivo_switch.h"
#include "sivo_switch_rule.h"
#include "sivo_type.h"

// ---- Lookup elements ------------------------------------------------------------------

// Protocol types of lookup elements.
enum sivo_adv_prot_type : uint32_t {
    SIVO_MAC_OFOS = 0,
    SIVO_MAC_IL = 1,
    SIVO_ETYPE_OL = 2,
    SIVO_ETYPE_IL = 3,
    SIVO_VLAN_OFOS = 4,
    SIVO_IPV4_OFOS = 5,
    SIVO_IPV4_IL = 6,
    SIVO_IPV6_OFOS = 7,
    SIVO_IPV6_IL = 8,
    SIVO_TCP_IL = 9,
    SIVO_UDP_OF = 10,
    SIVO_UDP_ILOS = 11,
    SIVO_SCTP_IL = 12,
    SIVO_VXLAN = 13,
    SIVO_GENEVE = 14,
    SIVO_VXLAN_GPE = 15,
    SIVO_NVGRE = 16,
    SIVO_GTP = 17,
    SIVO_GTP_NO_PAY = 18,
    SIVO_PPPOE = 19,
    SIVO_L2TPV3 = 20,
    SIVO_PROTOCOL_LAST = 21, // ends a template's offset list
};

constexpr uint32_t SIVO_ADV_HDR_BYTES = 2 * SIVO_MAX_CHAIN_WORDS;

// One protocol header of an advanced rule: value and mask in network order.
struct sivo_adv_lkup_elem {
    uint32_t type; // sivo_adv_prot_type
    uint8_t h_raw[SIVO_ADV_HDR_BYTES];
    uint8_t m_raw[SIVO_ADV_HDR_BYTES];
};

// Word j of a header value or mask (network order), read and written.
inline uint16_t sivo_adv_word(const uint8_t *raw, uint32_t j)
{
    return static_cast<uint16_t>(raw[2 * j] << 8 | raw[2 * j + 1]);
}
inline void sivo_adv_put_word(uint8_t *raw, uint32_t j, uint16_t value)
{
    raw[2 * j] = static_cast<uint8_t>(value >> 8);
    raw[2 * j + 1] = static_cast<uint8_t>(value);
}

// One sub-recipe while a recipe is being created or read back.
constexpr uint32_t SIVO_NUM_WORDS_RECIPE = 4;
struct sivo_recp_grp_entry {
    sivo_list_head l_entry;
    uint16_t rid;
    uint8_t chain_idx;
    uint16_t fv_idx[SIVO_NUM_WORDS_RECIPE];
    uint16_t fv_mask[SIVO_NUM_WORDS_RECIPE];
    uint8_t n_val_pairs;
    sivo_fv_word pairs[SIVO_NUM_WORDS_RECIPE];
    uint16_t mask[SIVO_NUM_WORDS_RECIPE];
};

// ---- Rule information --------------------------------------------------------------------

// Tunnel types of a rule.
enum sivo_sw_tunnel_type : uint32_t {
    SIVO_NON_TUN = 0,
    SIVO_ALL_TUNNELS = 1,
    SIVO_SW_TUN_VXLAN_GPE = 2,
    SIVO_SW_TUN_GENEVE = 3,
    SIVO_SW_TUN_VXLAN = 4,
    SIVO_SW_TUN_UDP = 5,
    SIVO_SW_TUN_UDP_OTHER = 6,
    SIVO_SW_TUN_NVGRE = 7,
    SIVO_SW_TUN_UDP_LAST = 8,
    SIVO_SW_TUN_GTP = 9,
    SIVO_SW_TUN_GTP_NO_PAY = 10,
    SIVO_SW_TUN_AND_NON_TUN = 11,
};

struct sivo_adv_rule_act {
    uint16_t src;
    uint16_t flag; // SIVO_FLTR_TX for transmit
    uint32_t filt_act;
    uint16_t fwd_target;
    uint16_t vsi_handle;
    uint8_t queue_group_size;
};

struct sivo_adv_rule_info {
    uint32_t tun_type;
    sivo_adv_rule_act sw_act;
    uint32_t priority;
    uint8_t rx;        // 1: a receive rule
    uint8_t tun_match; // match the tunnel flag of the metadata
    uint16_t rule_id;
    uint16_t outer_tpid; // 0: none
    uint32_t act_bits;   // bits 2-3 used
    uint8_t act_valid;
};

// The bookkeeping of one advanced rule (on its recipe's filt_rules).
struct sivo_adv_rule_entry {
    sivo_list_head list_entry;
    sivo_adv_lkup_elem *lkups;
    sivo_adv_rule_info rule_info;
    uint16_t lkups_cnt;
    sivo_vsi_list_map *vsi_list_info;
    uint16_t vsi_count;
};

inline sivo_adv_rule_entry *sivo_adv_rule_entry_of(sivo_list_head *link)
{
    return reinterpret_cast<sivo_adv_rule_entry *>(reinterpret_cast<uint8_t *>(link) -
                                                   offsetof(sivo_adv_rule_entry, list_entry));
}

struct sivo_rule_query_data {
    uint16_t rid;
    uint16_t rule_id;
    uint16_t vsi_handle;
};

// ---- Recipes ---------------------------------------------------------------------------

constexpr uint16_t SIVO_AQC_OPC_ADD_RECIPE = 0x0290;
constexpr uint16_t SIVO_AQC_OPC_RECIPE_TO_PROFILE = 0x0291;
constexpr uint16_t SIVO_AQC_OPC_GET_RECIPE = 0x0292;
constexpr uint16_t SIVO_AQC_OPC_GET_RECIPE_TO_PROFILE = 0x0293;
constexpr uint32_t SIVO_MAX_NUM_RECIPE_ELEMS = 64;
constexpr uint32_t SIVO_RECIPE_ELEM_SIZE = 64;

// Recipe element bytes.
constexpr uint32_t SIVO_RECP_ID = 0;
constexpr uint32_t SIVO_RECP_BITMAP = 4;
constexpr uint32_t SIVO_RECP_ROOT = 16;
constexpr uint32_t SIVO_RECP_LKUP_IDX = 17;  // five bytes
constexpr uint32_t SIVO_RECP_LKUP_MASK = 22; // five 16-bit masks
constexpr uint32_t SIVO_RECP_RESULT = 32;
constexpr uint32_t SIVO_RECP_PRIORITY = 37;
constexpr uint32_t SIVO_RECP_CONTENT_FLAGS = 38;
constexpr uint8_t SIVO_RECP_IS_ROOT = 0x80;
constexpr uint8_t SIVO_RECP_RESULT_EN = 0x80;
constexpr uint8_t SIVO_RECP_LKUP_IGNORE = 0x80;
constexpr uint8_t SIVO_RECP_NOT_FOR_LOOKUP = 0x04;
constexpr uint16_t SIVO_RECP_LKUP0_MASK = 0x00FF;

// Recipe resource type words.
constexpr uint16_t SIVO_AQC_RES_TYPE_RECIPE = 0x0005;
constexpr uint16_t SIVO_RECIPE_ALLOC_RELEASE = 0x4005;
constexpr uint16_t SIVO_RECIPE_ALLOC_DEDICATED = 0x0085;
constexpr uint16_t SIVO_RECIPE_CLAIM_SHARED = 0xC005;

constexpr uint8_t SIVO_INVAL_CHAIN_IND = 0xFF;
constexpr uint32_t SIVO_MAX_FV_WORDS = 48;   // result indexes 0-47
constexpr uint32_t SIVO_MAX_CHAIN_RECIPE = 5; // four sub-recipes and the root
constexpr uint32_t SIVO_RECIPE_BITMAP_WORDS = SIVO_MAX_NUM_PROFILES / 64;

// Association maps, shared by every adapter of the process.
extern uint64_t sivo_prof_to_recipes[SIVO_MAX_NUM_PROFILES];
extern uint64_t sivo_recipe_to_profs[SIVO_MAX_NUM_RECIPES][SIVO_RECIPE_BITMAP_WORDS];

[[nodiscard]] sivo_status sivo_aq_add_recipe(sivo_hw *hw, uint8_t *s_recipe_list, uint16_t num_recipes,
                                             sivo_cmd_details *cd);
[[nodiscard]] sivo_status sivo_aq_get_recipe(sivo_hw *hw, uint8_t *s_recipe_list, uint16_t *num_recipes,
                                             uint16_t recipe_root, sivo_cmd_details *cd);
[[nodiscard]] sivo_status sivo_aq_map_recipe_to_profile(sivo_hw *hw, uint32_t profile_id, uint64_t r_bitmap,
                                                        sivo_cmd_details *cd);
[[nodiscard]] sivo_status sivo_aq_get_recipe_to_profile(sivo_hw *hw, uint32_t profile_id, uint64_t *r_bitmap,
                                                        sivo_cmd_details *cd);
[[nodiscard]] sivo_status sivo_alloc_recipe(sivo_hw *hw, uint16_t *rid);
// Claims a recipe another function created (its status is not used).
[[nodiscard]] sivo_status sivo_claim_shared_recipe(sivo_hw *hw, uint16_t rid);

// Appends a word with its mask; false when the extraction is full.
bool sivo_lkup_ext_add(sivo_prot_lkup_ext *ext, sivo_fv_word word, uint16_t mask);
// Number of words added (0: none, or the extraction is full).
uint16_t sivo_fill_lkup_words(const sivo_adv_lkup_elem *rule, sivo_prot_lkup_ext *lkup_exts);
[[nodiscard]] sivo_status sivo_add_special_words(const sivo_adv_rule_info *rinfo, sivo_prot_lkup_ext *lkup_exts,
                                                 bool dvm_ena);
// The extraction of a lookup list: -12 for a type outside the table or a
// lookup without masked words.
[[nodiscard]] sivo_status sivo_build_lkup_exts(const sivo_adv_lkup_elem *lkups, uint16_t lkups_cnt,
                                               sivo_prot_lkup_ext *lkup_exts);
// The ID of the first recipe with the same words, or SIVO_MAX_NUM_RECIPES.
uint16_t sivo_find_recipe(sivo_hw *hw, const sivo_prot_lkup_ext *lkup_exts);
[[nodiscard]] sivo_status sivo_add_adv_recipe(sivo_hw *hw, const sivo_adv_lkup_elem *lkups, uint16_t lkups_cnt,
                                              const sivo_adv_rule_info *rinfo, uint16_t *rid);
// Frees a recipe's group records.
void sivo_free_recp_groups(sivo_hw *hw, sivo_list_head *rg_list);

// ---- Advanced rules ----------------------------------------------------------------------

// A packet template: its bytes and its offset list ending with SIVO_PROTOCOL_LAST.
struct sivo_prot_offset {
    uint32_t type;
    uint16_t offset;
};

[[nodiscard]] sivo_status sivo_add_adv_rule(sivo_hw *hw, const sivo_adv_lkup_elem *lkups, uint16_t lkups_cnt,
                                            sivo_adv_rule_info *rinfo, sivo_rule_query_data *added_entry);
sivo_adv_rule_entry *sivo_find_adv_rule(sivo_hw *hw, const sivo_adv_lkup_elem *lkups, uint16_t lkups_cnt,
                                        uint16_t recp_id, const sivo_adv_rule_info *rinfo);
[[nodiscard]] sivo_status sivo_add_vsi_to_adv_rule(sivo_hw *hw, sivo_adv_rule_entry *m_entry,
                                                   sivo_adv_rule_info *cur_fltr, const sivo_adv_rule_info *new_fltr);
[[nodiscard]] sivo_status sivo_remove_adv_rule(sivo_hw *hw, const sivo_adv_lkup_elem *lkups, uint16_t lkups_cnt,
                                               const sivo_adv_rule_info *rinfo);
[[nodiscard]] sivo_status sivo_remove_vsi_from_adv_rule(sivo_hw *hw, uint16_t vsi_handle,
                                                        sivo_adv_rule_entry *fm_list);
[[nodiscard]] sivo_status sivo_remove_adv_rule_by_id(sivo_hw *hw, const sivo_rule_query_data *remove_entry);
[[nodiscard]] sivo_status sivo_remove_adv_rules_of_vsi(sivo_hw *hw, uint16_t vsi_handle);
void sivo_pick_dummy_packet(const sivo_adv_lkup_elem *lkups, uint16_t lkups_cnt, uint32_t tun_type,
                            const uint8_t **pkt, uint16_t *pkt_len, const sivo_prot_offset **offsets);
[[nodiscard]] sivo_status sivo_fill_dummy_packet(const sivo_adv_lkup_elem *lkups, uint16_t lkups_cnt, uint8_t *s_rule,
                                                 const uint8_t *dummy_pkt, uint16_t pkt_len,
                                                 const sivo_prot_offset *offsets);
