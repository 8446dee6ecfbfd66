// The pipeline block tables of the 100-gigabit shared code: the fixed sizes
// of the five blocks, the member and group records of their translation
// tables, and the allocation and release of every table with the hardware
// record.
#pragma once

#include <cstdint>

#include "sivo_status.h"
#include "sivo_type.h"

constexpr uint32_t SIVO_BLK_SW = 0;
constexpr uint32_t SIVO_BLK_ACL = 1;
constexpr uint32_t SIVO_BLK_FD = 2;
constexpr uint32_t SIVO_BLK_RSS = 3;
constexpr uint32_t SIVO_BLK_PE = 4;
constexpr uint32_t SIVO_MAX_PTGS = 256;
constexpr uint32_t SIVO_TCAM_ENTRY_SIZE = 13;

// Sizes of one block.
struct sivo_blk_size_details {
    uint16_t xlt1;         // packet types
    uint16_t xlt2;         // VSIs
    uint16_t prof_tcam;    // TCAM entries
    uint16_t prof_id;      // profile IDs
    uint8_t prof_cdid_bits;
    uint16_t prof_redir;   // redirection entries
    uint16_t es;           // field vectors
    uint16_t fvw;          // words per field vector
    uint8_t overwrite;
    uint8_t reverse;
};
extern const sivo_blk_size_details sivo_blk_sizes[SIVO_BLK_COUNT];

struct sivo_ptype_member {
    sivo_ptype_member *next_ptype;
    uint8_t ptg;
};

struct sivo_ptype_group {
    sivo_ptype_member *first_ptype;
    uint8_t in_use;
};

struct sivo_vsi_member {
    sivo_vsi_member *next_vsi;
    uint16_t vsig;
    uint8_t changed;
};

// A VSI group; its profile list holds records whose list link comes first.
struct sivo_vsi_group {
    sivo_list_head prop_lst;
    sivo_vsi_member *first_vsi;
    uint8_t in_use;
};

// Section types of a block's tables: base + 2 .. base + 6.
constexpr uint32_t SIVO_SID_XLT1_OFF = 2;
constexpr uint32_t SIVO_SID_XLT2_OFF = 3;
constexpr uint32_t SIVO_SID_PR_OFF = 4;
constexpr uint32_t SIVO_SID_PR_REDIR_OFF = 5;
constexpr uint32_t SIVO_SID_ES_OFF = 6;
extern const uint32_t sivo_blk_sid_base[SIVO_BLK_COUNT];

sivo_status sivo_init_pipe_tables(sivo_hw *hw);
void sivo_free_pipe_tables(sivo_hw *hw);
// Empties the lists and zeroes every table without freeing them.
void sivo_clear_pipe_tables(sivo_hw *hw);
// Copies the loaded package's tables into the shadow and builds the group lists.
void sivo_fill_pipe_tables(sivo_hw *hw);
// Copies every section of one type, in package order, into its table.
void sivo_fill_pipe_table(sivo_hw *hw, uint32_t blk, uint32_t sid);
// Clears a packet-type group's in-use flag and detaches its members.
void sivo_free_ptype_group(sivo_hw *hw, uint32_t blk, uint8_t ptg);

// Turns a change list (sivo_table_change records) into one package update:
// 0, -6, -11, -12, -17 or the update's status.
[[nodiscard]] sivo_status sivo_write_table_changes(sivo_hw *hw, uint32_t blk, sivo_list_head *chg);
// The whole packet-type translation table in one update.
[[nodiscard]] sivo_status sivo_write_ptype_table(sivo_hw *hw, uint32_t blk);
// One update per changed VSI; the changed flag is cleared on success.
[[nodiscard]] sivo_status sivo_write_changed_vsi_entries(sivo_hw *hw, uint32_t blk);

// Profile classes of the switch block's field vectors.
constexpr uint32_t SIVO_PROF_CLASS_1 = 0x1;
constexpr uint32_t SIVO_PROF_CLASS_2 = 0x2;
constexpr uint32_t SIVO_PROF_CLASS_4 = 0x4;
constexpr uint32_t SIVO_PROF_CLASS_8 = 0x8;
constexpr uint32_t SIVO_PROF_CLASS_16 = 0x10;
constexpr uint32_t SIVO_PROFILE_BITMAP_WORDS = 256 / 64;

// Word i of profile p of a block: 0, or -1 out of range.
[[nodiscard]] sivo_status sivo_fv_word_at(sivo_hw *hw, uint32_t blk, uint16_t prof, uint16_t word, uint8_t *prot_id,
                                          uint16_t *off);
// Sets the bit of every switch profile whose class is in the mask.
void sivo_switch_profiles_by_class(sivo_hw *hw, uint32_t class_mask, uint64_t (&bitmap)[SIVO_PROFILE_BITMAP_WORDS]);
// The free-word maps of the switch record: words 1..47 that are empty.
void sivo_switch_free_word_maps(sivo_hw *hw);
// A switch profile whose field vector holds a lookup list's words.
struct sivo_prot_lkup_ext;
struct sivo_sw_fv_list_entry {
    sivo_list_head list_entry;
    uint16_t profile_id;
    const uint8_t *fv_ptr; // the profile's field vector in the package
};
// Lists the allowed profiles whose field vector holds every word of the
// extraction: 0, -1 (no words or no package), -11, or -12 (none).
[[nodiscard]] sivo_status sivo_switch_profiles_with_words(sivo_hw *hw, const sivo_prot_lkup_ext *lkups,
                                                          const uint64_t (&bitmap)[SIVO_PROFILE_BITMAP_WORDS],
                                                          sivo_list_head *fv_list);
void sivo_free_sw_fv_list(sivo_hw *hw, sivo_list_head *fv_list);
// Records the highest switch profile with a non-empty word.
void sivo_switch_record_max_profile(sivo_hw *hw);
