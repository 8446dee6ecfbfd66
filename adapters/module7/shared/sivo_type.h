// Records of the 100-gigabit family: the family record sivo_hw that the
// adapter module allocates per adapter and the shared code works on, and the
// records it embeds (control queues and their rings, DMA allocations, list
// links, lock records, flash and version facts). Records that belong to
// other areas of the shared code start small here and gain their fields
// where their code needs them.
#pragma once

#include <cstdint>

#include "kepadapter.h"
#include "kepadminq.h"

// ---- OS-layer records ------------------------------------------------------------

// One DMA allocation: virtual address, physical address, size in bytes.
struct sivo_dma_mem {
    void *va;
    uint64_t pa;
    uint64_t size;
};

// A link of the family's circular doubly linked lists; a head is a link
// whose two pointers point at itself while the list is empty.
struct sivo_list_head {
    sivo_list_head *next;
    sivo_list_head *prev;
};

// A lock record. The lock hooks are empty (the programs run on one thread);
// the record exists so that the shared code can call them in order.
struct sivo_lock {
    uint8_t unused;
};

// ---- Control queues ------------------------------------------------------------------

// Queue types of the shared code (sivo_ctrlq.qtype).
#define SIVO_CTL_Q_UNKNOWN 0u
#define SIVO_CTL_Q_ADMIN 1u
#define SIVO_CTL_Q_MAILBOX 2u
#define SIVO_CTL_Q_SB 3u
#define SIVO_CTL_Q_JOD_FW 4u
#define SIVO_CTL_Q_JOD_SB 5u
#define SIVO_CTL_Q_DSC_FW 6u
#define SIVO_CTL_Q_HLP_FW 7u
#define SIVO_CTL_Q_HLP_SB 8u
#define SIVO_CTL_Q_IPSEC_SB 9u

// One ring of a control queue. count 0 means the ring is down.
struct sivo_ctrlq_ring {
    sivo_dma_mem *r_bufs;  // one data buffer per descriptor
    sivo_dma_mem desc_buf; // count x 32 bytes of descriptors
    uint16_t count;
    uint16_t next_to_use;
    uint16_t next_to_clean;
    // Register addresses.
    uint32_t head;
    uint32_t tail;
    uint32_t len;
    uint32_t bah;
    uint32_t bal;
    // Masks of the length and head registers.
    uint32_t len_mask;
    uint32_t len_ena_mask;
    uint32_t len_crit_mask;
    uint32_t head_mask;
};

// One control queue: a send ring for commands and a receive ring for events.
struct sivo_ctrlq {
    uint32_t qtype;
    uint32_t rq_last_status; // firmware return value of the last event taken
    sivo_ctrlq_ring rq;
    sivo_ctrlq_ring sq;
    uint32_t sq_cmd_timeout; // completion polls
    uint16_t num_rq_entries;
    uint16_t num_sq_entries;
    uint16_t rq_buf_size;
    uint16_t sq_buf_size;
    // Low byte of the firmware return value of the last completed command (0
    // when it succeeded): the "last firmware return code" callers test.
    uint32_t sq_last_status;
    sivo_lock sq_lock;
    sivo_lock rq_lock;
};

// What a receive from a control queue gives back.
struct sivo_ctrlq_event {
    KEP_ADMINQ_DESCRIPTOR desc;
    uint16_t msg_len; // bytes copied into msg_buf
    uint16_t buf_len; // capacity of msg_buf
    uint8_t *msg_buf; // may be null
};

// Optional last argument of every send: where to copy the descriptor as the
// firmware left it on the ring (also after a time-out).
struct sivo_cmd_details {
    KEP_ADMINQ_DESCRIPTOR *writeback_desc;
};

// ---- Flash, version and capability facts ---------------------------------------

// The NVM and flash facts, the capability records and the firmware-log
// configuration are declared with their code.
#include "sivo_caps.h"
#include "sivo_fwlog.h"
#include "sivo_nvm.h"

// One slot of the tunnel-port table.
struct sivo_tunnel_slot {
    uint32_t type;            // 0 VXLAN, 1 GENEVE
    uint16_t boost_addr;      // value of the label that announced it
    uint16_t port;            // UDP port bound, 0 when none
    uint16_t ref;             // opens of that port
    const uint8_t *boost_entry; // its boost TCAM entry in the kept package
    uint8_t valid;
    uint8_t in_use;
    uint8_t marked;
};

// Shadow tables of one block of the classification pipeline (sizes of the
// block table of sivo_flex_pipe.h); the member and group records are
// declared there.
struct sivo_ptype_member;
struct sivo_ptype_group;
struct sivo_vsi_member;
struct sivo_vsi_group;

struct sivo_xlt1 {
    sivo_ptype_member *ptypes; // one per packet type
    sivo_ptype_group *ptg_tbl; // 256 groups
    uint8_t *t;                // group byte per packet type
    uint32_t sid;
    uint16_t count;
};

struct sivo_xlt2 {
    sivo_vsi_member *vsis;     // one per VSI
    sivo_vsi_group *vsig_tbl;  // one per group index
    uint16_t *t;               // group value per VSI
    uint32_t sid;
    uint16_t count;
};

struct sivo_prof_tcam {
    uint8_t *t; // entries of 13 bytes
    uint32_t sid;
    uint32_t count;
    uint16_t max_prof_id;
    uint8_t cdid_bits;
};

struct sivo_prof_redir {
    uint8_t *t;
    uint32_t sid;
    uint32_t count;
};

struct sivo_fv_word {
    uint8_t prot_id;
    uint16_t off;
};

struct sivo_fv_table {
    sivo_fv_word *t;        // count x fvw words
    uint16_t *ref_count;    // per profile ID
    uint8_t *written;       // per profile ID
    sivo_list_head prof_map; // profile bindings
    sivo_lock prof_map_lock;
    uint32_t sid;
    uint32_t count;
    uint16_t fvw;           // words per field vector
    uint8_t reverse;
    uint8_t overwrite;
};

struct sivo_pipe_block {
    sivo_xlt1 xlt1;
    sivo_xlt2 xlt2;
    sivo_prof_tcam prof;
    sivo_prof_redir prof_redir;
    sivo_fv_table es;
    uint8_t is_list_init;
};

// Package version (major, minor, update, draft).
struct sivo_pkg_ver {
    uint8_t major;
    uint8_t minor;
    uint8_t update;
    uint8_t draft;
};

// The flash status the adapter module reads at bring-up (debug flash
// information register).
struct sivo_flash_status {
    uint8_t blank_flash;
    uint8_t global_blank_flash;
    uint8_t nvm_present;
    uint8_t bank1_valid;
    uint8_t alt_struct_enabled;
    uint8_t sr_ready;
    uint32_t sr_size; // bytes
};

// Records of other areas, reached by pointer from sivo_hw.
struct sivo_port_info;
struct sivo_switch_info;
struct sivo_vsi_ctx;
struct sivo_seg;
struct sivo_txrx_queue_ctrl;
struct SIVO_TXRX_STATE;

#define SIVO_MAX_PORTS 21u
#define SIVO_MAX_VSI 768u
#define SIVO_MAX_TRAFFIC_CLASSES_LAYERS 9u
#define SIVO_TUNNEL_MAX_ENTRIES 16u
#define SIVO_BLK_COUNT 5u
// Control-queue types 4 to 8 of the access layer have a running flag each.
#define SIVO_CTRLQ_RUNNING_FLAG_COUNT 5u

// ---- The family record ---------------------------------------------------------------

struct sivo_hw {
    // Identity.
    KEP_ADAPTER_STRUCTURE *adapter; // back pointer: register access and DMA memory
    sivo_port_info *port_info;      // one or 21 port records (shared code)
    uint64_t debug_mask;            // all bits set by the module
    uint32_t mac_type;              // shared-code MAC type 1..6
    uint16_t device_id;
    uint16_t vendor_id;
    uint16_t subsystem_device_id;
    uint16_t subsystem_vendor_id;
    uint8_t revision_id;
    uint8_t pf_id; // 0..7
    uint16_t bus_device; // bits 0-4 of the location's device/function byte
    uint8_t bus_func;    // bits 5-7
    uint32_t platform_type;

    // Mode flags.
    uint8_t default_dev_id;
    uint8_t tools_q_mode;     // the tool's own queue serves NVM access
    uint8_t tools_q_in_csr;   // the tool's queue runs in the CSR mailbox
    uint8_t switch_mode;
    uint8_t bmsm_mode;
    uint8_t recovery_mode;    // firmware recovery mode found at bring-up
    uint8_t keep_ctrlq;
    uint8_t skip_init_reset;  // no reset at hardware initialization
    uint8_t full_init;        // transmit/receive initialization requested
    uint8_t driverless;       // the access layer runs driverless
    uint8_t reset_pending;    // nothing in these programs sets it
    uint8_t fpga_device;
    uint8_t blank_flash_init; // blank-flash initialization
    uint32_t skip_link_info;

    // Control queues.
    sivo_ctrlq adminq;
    sivo_ctrlq mbxq;
    sivo_ctrlq sbq;
    sivo_ctrlq dsc_fw_q;
    sivo_ctrlq hlp_fw_q;
    sivo_ctrlq hlp_sb_q;
    sivo_ctrlq ipsec_sb_q;

    // Firmware and API version.
    uint32_t fw_build;
    uint8_t fw_branch;
    uint8_t fw_major;
    uint8_t fw_minor;
    uint8_t fw_patch;
    uint8_t api_branch;
    uint8_t api_major;
    uint8_t api_minor;
    uint8_t api_patch;

    // Tools-queue ownership.
    int32_t tools_q_ref_count;
    uint32_t csr_timestamp; // owner time stamp of the CSR mailbox (seconds)

    // Transmit/receive queues of the PF.
    uint32_t first_tx_queue;
    uint32_t first_rx_queue;
    uint32_t tx_queue_count;
    uint32_t rx_queue_count;
    sivo_txrx_queue_ctrl *tx_queue_ctrl;
    sivo_txrx_queue_ctrl *rx_queue_ctrl;

    // Flash status read at bring-up.
    sivo_flash_status flash_status;
    uint8_t old_fw; // older firmware: older MAC-address layout, no netlist version
    uint8_t flash_owned;    // this adapter holds flash ownership (the firmware's NVM resource)
    uint8_t empr_accepted;  // the last activation may be completed by an EMP reset
    uint8_t empr_available; // the firmware permits the EMP reset after the activation
    uint8_t adapter_started;       // the adapter-control start ran (cleared by every stop)
    uint8_t dpll_fw_upgrade_done;  // a kind-9 reset saw the DPLL firmware upgrade complete
    uint32_t offload_mode;         // offload mode bits the adapter runs with
    uint32_t fwlog_delivery;       // firmware-log delivery: 0 events, 1 polling
    uint32_t required_reset_level; // from the last NVM write: 0 none, 1 POR, 2 PERST, 4 EMPR
    uint8_t empr_announced;        // the last NVM write's completion named the EMP reset as enough
    uint8_t flash_size_refreshed;  // the flash size was discovered again in debug mode
    uint64_t flash_pa;             // physical address of the flash window, 0 in protected flash mode

    // Control-queue running flags.
    uint8_t adminq_running; // also control-queue types 1 and 3
    uint8_t mbxq_running;
    uint8_t ctrlq_running[SIVO_CTRLQ_RUNNING_FLAG_COUNT]; // types 4 to 8
    uint8_t ctrlq_started;  // some control queue has ever been started
    uint8_t flash_mode_bit; // bit 0 of register 0x75750
    uint8_t dev_id_18e4_mark;
    uint8_t registers_mapped; // this module mapped the register window
    uint64_t registers_pa;    // physical address of the register window
    uint8_t registers_via_base_driver; // registers go through the base driver
    uint8_t phy_node_part_number;      // found by PHY discovery at bring-up
    uint8_t phy_node_port;             // logical port, index and handle of that PHY node (MDIO address)
    uint8_t phy_node_index;
    uint16_t phy_node_handle;
    uint16_t phy_id_handle;            // the PHY ID EEPROM's topology handle and size
    uint32_t phy_id_size;
    uint8_t phy_id_supported;          // PHY ID NVM present; alternate node context; handle found
    uint8_t phy_id_alt_context;
    uint8_t phy_id_found;
    uint8_t qeb_eeprom_access;         // the QEB PHY's EEPROM access is open

    // NVM and flash facts.
    sivo_flash_info flash;

    // Capabilities.
    sivo_hw_dev_caps dev_caps;
    sivo_hw_func_caps func_caps;
    uint8_t tx_topo_compat;

    // Ports.
    uint8_t num_ports;
    uint8_t num_lports;
    uint8_t num_svc_ports;
    uint32_t ena_lports;
    uint8_t lport_groups;
    uint8_t veb_mode[SIVO_MAX_PORTS];

    // Switch.
    sivo_switch_info *switch_info;
    sivo_vsi_ctx *vsi_ctx[SIVO_MAX_VSI];
    uint16_t fw_vsi_num;
    uint8_t umac_shared;
    uint8_t recipe_release;

    // Scheduler.
    uint8_t *sched_layer_props; // 32 bytes a layer, null until read
    uint8_t sched_layers;
    uint8_t sched_phys_layers;
    uint8_t sched_flattened_layers;
    uint8_t sched_max_cgds;
    uint8_t sw_entry_layer;
    uint16_t max_children[SIVO_MAX_TRAFFIC_CLASSES_LAYERS];
    uint32_t psm_clock_hz;
    uint16_t rl_burst_size;
    sivo_list_head aggregators;
    sivo_list_head rl_profiles[SIVO_MAX_TRAFFIC_CLASSES_LAYERS];

    // Time synchronization.
    uint32_t ptp_phy_model;
    uint8_t ptp_lports;
    uint8_t ptp_cmd_lports;
    uint16_t sw_expander_handle;
    uint8_t cgu_part_number;

    uint8_t double_vlan_mode;

    // Firmware logging.
    sivo_fwlog_cfg fwlog_cfg;
    uint8_t fwlog_supported;
    uint32_t fwlog_selector;   // source selector of the last configuration set
    uint32_t fwlog_auto_reset; // its option-4 value

    // Firmware debug dump of one cluster: the position of the next chunk.
    uint8_t fw_dump_enabled;
    uint8_t fw_dump_cluster;
    uint16_t fw_dump_table;
    uint32_t fw_dump_index;

    // Diagnostic transmit and receive: the module's queue records (null
    // until the transmit/receive preparation).
    SIVO_TXRX_STATE *txrx;

    // Package and pipeline.
    uint32_t cfg_seg_type;
    uint32_t sig_type_expected;
    sivo_pkg_ver dev_pkg_ver;
    uint32_t dev_pkg_ident;
    char dev_pkg_name[32];
    uint8_t dev_pkg_in_nvm;
    sivo_pkg_ver file_pkg_ver;
    char file_pkg_name[32];
    sivo_pkg_ver file_seg_fmt_ver;
    char file_seg_name[28];
    sivo_seg *seg;
    uint8_t *pkg_image;
    uint32_t pkg_image_len;
    sivo_tunnel_slot tnl_tbl[SIVO_TUNNEL_MAX_ENTRIES];
    uint16_t tnl_count;
    sivo_lock tnl_lock;
    sivo_pipe_block blk[SIVO_BLK_COUNT];
    sivo_list_head fl_profs[SIVO_BLK_COUNT];
    sivo_lock fl_profs_locks[SIVO_BLK_COUNT];
    sivo_list_head rss_list_head;
    sivo_lock rss_locks;
};
