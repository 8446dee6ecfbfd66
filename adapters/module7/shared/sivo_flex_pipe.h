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

sivo_status sivo_init_pipe_tables(sivo_hw *hw);
void sivo_free_pipe_tables(sivo_hw *hw);
// Copies the loaded package's tables into the shadow and builds the group lists.
void sivo_fill_pipe_tables(sivo_hw *hw);
