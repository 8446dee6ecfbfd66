// DDP packages of the 100-gigabit shared code: the package layout and its
// structural check, the lookup of segments, buffers and sections, the
// package admin commands, the two firmware locks that guard package work,
// and the download of a package with the record of what the device runs.
// Every multi-byte field of a package is little-endian and read by offset.
#pragma once

#include <cstdint>

#include "sivo_status.h"
#include "sivo_type.h"

// ---- Layout ---------------------------------------------------------------------------
#define SIVO_PKG_HDR_SIZE 12u         // format version, segment count, first offset
#define SIVO_PKG_SEG_OFFSETS 8u       // the segment-offset table
#define SIVO_PKG_SEG_HDR_SIZE 44u     // type, format version, size, name
#define SIVO_PKG_SEG_SIZE_OFFSET 8u
#define SIVO_PKG_SEG_NAME_OFFSET 12u
#define SIVO_PKG_SEG_FMT_VER_OFFSET 4u
#define SIVO_PKG_NAME_SIZE 32u
#define SIVO_PKG_SEG_NAME_COPY 28u
#define SIVO_PKG_BUF_SIZE 4096u
#define SIVO_PKG_MAX_SECTIONS 511u
#define SIVO_PKG_BUF_MIN_DATA_END 12u
#define SIVO_PKG_SECTION_ENTRY_SIZE 8u
#define SIVO_PKG_SECTION_TABLE 4u     // first section entry of a buffer
#define SIVO_PKG_SECTION_MAX_SIZE 4084u
#define SIVO_PKG_METADATA_BUF 0x80000000u // bit 31 of the first section type

// Segment types.
#define SIVO_SEG_ID_CFG 16u
#define SIVO_SEG_ID_CFG_MAC3 23u
#define SIVO_SEG_ID_TX_TOPO 32u
#define SIVO_SEG_ID_SIGNING 0x1001u

// Section types.
#define SIVO_SID_METADATA 1u
#define SIVO_SID_SW_FIELD_VECTORS 16u // the switch block's field vectors
#define SIVO_SID_BOOST_TCAM 56u
#define SIVO_SID_VLAN_MODE 58u
#define SIVO_SID_BOOST_TCAM_PAIR 66u   // written together with the boost TCAM
#define SIVO_SID_LBL_FIRST 0x80000010u
#define SIVO_SID_LBL_TUNNEL 0x80000018u
#define SIVO_SID_LBL_LAST 0x80000038u

// Label section: count, then 66-byte labels (value, 64-byte name).
#define SIVO_PKG_LABEL_SIZE 66u
#define SIVO_PKG_LABEL_NAME_OFFSET 2u
#define SIVO_PKG_LABEL_NAME_SIZE 64u
#define SIVO_PKG_LABEL_MAX_INDEX 61u
// Boost TCAM section: count, 2 bytes, then 88-byte entries (address, 2
// bytes, the 40-byte key area, 44 bytes).
#define SIVO_BOOST_ENTRY_SIZE 88u
#define SIVO_BOOST_KEY_OFFSET 4u
#define SIVO_BOOST_KEY_SIZE 40u
#define SIVO_BOOST_MAX_INDEX 46u
// Field-vector section: count, base offset, then the vectors.
#define SIVO_FV_SECTION_HDR 4u
#define SIVO_FV_WORD_SIZE 4u
#define SIVO_FV_SW_VECTOR_SIZE 192u   // the switch block's 48 words
#define SIVO_FV_PROT_ID_EMPTY 0xFFu
#define SIVO_FV_OFFSET_INVAL 0x1FFu

// Metadata section: version (4 bytes), name (28 bytes).
#define SIVO_PKG_META_NAME_OFFSET 4u
#define SIVO_PKG_META_NAME_SIZE 28u

// The configuration segment (a segment header inside the package copy).
struct sivo_seg;

// An entry handler: the entry of a section at an index, or null; it may
// set the index the entry stands for. It is given the section's size and
// answers only entries that lie whole inside the section.
typedef const uint8_t *(*sivo_pkg_entry_fn)(uint32_t sect_type, const uint8_t *section, uint32_t size,
                                            uint32_t index, uint32_t *offset);

// Enumeration state of buffers and sections of a segment; zeroed by the
// caller before the first call.
struct sivo_pkg_iter {
    const uint8_t *buf_table; // the buffer count, followed by the buffers
    uint32_t buf_idx;
    uint32_t type;            // section type sought
    uint32_t sect_idx;
    const uint8_t *buf;       // current buffer
    const uint8_t *sect;      // current section data
    uint32_t sect_type;       // type of the current section
    uint32_t sect_size;       // size of the current section
    uint32_t entry_idx;
    sivo_pkg_entry_fn handler; // entry handler in use
};

// 0, or -6 when the image fails the structural check (length at least 12,
// format version 1.0.0.0, a segment count that is not 0 with its offset
// table inside the image, every segment header and segment inside it).
[[nodiscard]] sivo_status sivo_check_pkg_layout(const uint8_t *pkg, uint32_t len);
// The package header check of the adapter module's read-back: the same rules.
[[nodiscard]] sivo_status sivo_check_pkg_header(const uint8_t *pkg, uint32_t len);
// The first segment of the type, or null (prints the package format version).
const uint8_t *sivo_find_pkg_segment(sivo_hw *hw, uint32_t seg_type, const uint8_t *pkg);
// The configuration segment type of a MAC type: 23 for MAC type 3, else 16.
uint32_t sivo_get_pkg_segment_id(uint32_t mac_type);
// The buffer count of a configuration segment, behind its device and NVM
// tables; the buffers follow it. Null when the tables or the buffers would
// reach past the segment's size.
const uint8_t *sivo_find_buf_table(const uint8_t *seg);
// Whether a buffer's section count and data end are valid.
bool sivo_pkg_buffer_valid(const uint8_t *buf);
// Whether a buffer is a metadata buffer (bit 31 of its first section type).
bool sivo_pkg_is_metadata_buffer(const uint8_t *buf);

// Enumeration: called with the segment to start, then with null to go on.
const uint8_t *sivo_pkg_next_buffer(const uint8_t *seg, sivo_pkg_iter *state);
bool sivo_pkg_next_section_slot(const uint8_t *seg, sivo_pkg_iter *state);
const uint8_t *sivo_pkg_next_section_of_type(const uint8_t *seg, sivo_pkg_iter *state, uint32_t sect_type);
// The next entry of the sections of a type through the handler, or null;
// *offset is what the handler tells of the entry.
const uint8_t *sivo_pkg_next_entry(const uint8_t *seg, sivo_pkg_iter *state, uint32_t sect_type, uint32_t *offset,
                                   sivo_pkg_entry_fn handler);
// Entry handlers: labels, the switch block's field vectors (the offset is
// the profile number) and boost TCAM entries.
const uint8_t *sivo_label_at(uint32_t sect_type, const uint8_t *section, uint32_t size, uint32_t index,
                  uint32_t *offset);
const uint8_t *sivo_field_vector_at(uint32_t sect_type, const uint8_t *section, uint32_t size, uint32_t index,
                  uint32_t *offset);
const uint8_t *sivo_boost_entry_at(uint32_t sect_type, const uint8_t *section, uint32_t size, uint32_t index,
                  uint32_t *offset);
// The value of the first label of that name in the label sections of a
// type: 0; -1 without segment; -12 when absent or not a label type.
[[nodiscard]] sivo_status sivo_lookup_label(const uint8_t *seg, uint32_t sect_type, const char *name,
                                            uint16_t *value);

// ---- Package admin commands and locks ---------------------------------------------------
#define SIVO_AQC_OPC_DOWNLOAD_PKG 0x0C40u
#define SIVO_AQC_OPC_UPLOAD_SECTION 0x0C41u
#define SIVO_AQC_OPC_UPDATE_PKG 0x0C42u
#define SIVO_AQC_OPC_GET_PKG_INFO_LIST 0x0C43u
#define SIVO_PKG_LAST_BUF 0x01u // parameter byte 0 of a download or update

// The package info list: entry count, then up to four 40-byte entries.
#define SIVO_PKG_INFO_LIST_SIZE 164u
#define SIVO_PKG_INFO_MAX_ENTRIES 4u
#define SIVO_PKG_INFO_ENTRY_SIZE 40u
#define SIVO_PKG_INFO_NAME_OFFSET 4u
#define SIVO_PKG_INFO_IDENT_OFFSET 32u
#define SIVO_PKG_INFO_IN_NVM_OFFSET 36u
#define SIVO_PKG_INFO_ACTIVE_OFFSET 37u
#define SIVO_PKG_INFO_ACTIVE_NEXT_OFFSET 38u
#define SIVO_PKG_INFO_MODIFIED_OFFSET 39u

// Lock time-outs in milliseconds (the longer ones on platform type 4).
#define SIVO_GLOBAL_CFG_LOCK_TIMEOUT 3000u
#define SIVO_GLOBAL_CFG_LOCK_TIMEOUT_HAPS 60000u
#define SIVO_CHANGE_LOCK_TIMEOUT 1000u
#define SIVO_CHANGE_LOCK_TIMEOUT_HAPS 30000u

[[nodiscard]] sivo_status sivo_aq_pkg_info_list(sivo_hw *hw, uint8_t *buf);
[[nodiscard]] sivo_status sivo_aq_upload_section(sivo_hw *hw, void *buf, uint16_t buf_size, sivo_cmd_details *cd);
// Downloads count 4096-byte buffers from the first index: 0, or a load
// result (-9 .. -13 for a security refusal, -14 for any other failure).
[[nodiscard]] sivo_status sivo_download_buffers(sivo_hw *hw, uint8_t *bufs, uint32_t start, uint32_t count,
                                                bool indicate_last);
// Sends count 4096-byte command buffers as package updates, each up to its
// data end, the last one flagged: 0, or the send status of the first buffer
// the firmware refuses (nothing after it is sent).
[[nodiscard]] sivo_status sivo_send_update_buffers(sivo_hw *hw, uint8_t *bufs, uint32_t count);
// The same under the change lock taken for writing; the lock's status when
// it cannot be taken.
[[nodiscard]] sivo_status sivo_update_pkg_locked(sivo_hw *hw, uint8_t *bufs, uint32_t count);
[[nodiscard]] sivo_status sivo_take_global_cfg_lock(sivo_hw *hw, uint16_t access);
void sivo_give_global_cfg_lock(sivo_hw *hw);
[[nodiscard]] sivo_status sivo_take_change_lock(sivo_hw *hw, uint16_t access);
void sivo_give_change_lock(sivo_hw *hw);
// The load result of a refused request: 15 minus the admin queue's last
// return code for the security codes 24..28, else -14.
sivo_status sivo_pkg_error_from_aq(sivo_hw *hw);

// ---- Package download ---------------------------------------------------------------------
// Load results beside 0 (SIVO_SUCCESS, downloaded now).
#define SIVO_PKG_ALREADY_LOADED (-2)     // another function loaded this package
#define SIVO_PKG_OTHER_ACTIVE (-4)       // another package of version 1.3 is active
#define SIVO_PKG_NVM_INCOMPATIBLE (-5)   // the segment format does not fit the NVM's package
#define SIVO_PKG_BAD (-6)                // layout, configuration segment or metadata missing
#define SIVO_PKG_LOAD_FAILED (-14)       // any other failure
// Security refusals: 15 minus the firmware return codes 24..28 (-9 .. -13).
#define SIVO_PKG_AQ_SECURITY_BASE 15
#define SIVO_PKG_ERR_SECURITY_FIRST (-13)
#define SIVO_PKG_ERR_SECURITY_LAST (-9)

// Copies the image, loads the copy and keeps it on a successful load.
[[nodiscard]] sivo_status sivo_load_pkg_copy(sivo_hw *hw, const uint8_t *buf, uint32_t len);
[[nodiscard]] sivo_status sivo_load_pkg(sivo_hw *hw, uint8_t *buf, uint32_t len);
void sivo_free_pkg_copy(sivo_hw *hw);
// Sets the VLAN mode the newly downloaded package supports: 0, or -14 when
// it cannot be set.
[[nodiscard]] sivo_status sivo_set_vlan_mode_after_download(sivo_hw *hw);
bool sivo_pkg_load_succeeded(sivo_status state);
// Whether the configuration segment's format version fits the first package
// the NVM holds (same first byte, second byte not greater): 0, -5, or -14
// when the list cannot be had.
[[nodiscard]] sivo_status sivo_check_pkg_nvm_compat(sivo_hw *hw);
// Queries the package info list and records the active package; 0 or -14.
[[nodiscard]] sivo_status sivo_get_pkg_info(sivo_hw *hw);
