// The 40-gigabit family record `dorv_hw` and the records it embeds: memory
// records, the admin-queue rings and their command details, the NVM
// information, the capability records and the module's own state that
// follows the shared code's part in the same allocation.
#pragma once

#include <cstdint>

#include "dorv_devids.h"
#include "dorv_status.h"
#include "kepadminq.h"
#include "kephandle.h"

// ---- Capability flags word (dorv_hw.flags) ------------------------------------------
#define DORV_HW_FLAG_AQ_SRCTL_ACCESS_ENABLE 0x001ull // Shadow RAM reads through the NVM read command
#define DORV_HW_FLAG_802_1AD_CAPABLE 0x002ull
#define DORV_HW_FLAG_AQ_PHY_ACCESS_CAPABLE 0x004ull
#define DORV_HW_FLAG_NVM_READ_REQUIRES_LOCK 0x008ull
#define DORV_HW_FLAG_FW_LLDP_STOPPABLE 0x010ull
#define DORV_HW_FLAG_FW_LLDP_PERSISTENT 0x020ull
#define DORV_HW_FLAG_AQ_PHY_ACCESS_EXTENDED 0x040ull
#define DORV_HW_FLAG_DROP_MODE 0x080ull
#define DORV_HW_FLAG_X722_FEC_REQUEST_CAPABLE 0x100ull

// Number of LED and SDP pins a capability record marks.
#define DORV_HW_CAP_MAX_GPIO 30u

// ---- Memory records ----------------------------------------------------------------

// Device DMA memory: virtual address, bus address, size.
struct dorv_dma_mem {
    void *va;
    uint64_t pa;
    uint32_t size;
};

// Ordinary program memory.
struct dorv_virt_mem {
    void *va;
    uint32_t size;
};

// Lock record handed to the (empty) lock hooks.
struct dorv_spinlock {
    uint32_t unused;
};

// ---- Admin queue ---------------------------------------------------------------------

struct dorv_asq_cmd_details;
typedef void (*dorv_asq_callback)(struct dorv_asq_cmd_details *details, const KEP_ADMINQ_DESCRIPTOR *descriptor);

// Per-command send options (one per send entry, and optionally the caller's).
struct dorv_asq_cmd_details {
    dorv_asq_callback callback;
    uint64_t cookie;
    uint16_t flags_ena;
    uint16_t flags_dis;
    uint8_t async;
    uint8_t postpone;
    KEP_ADMINQ_DESCRIPTOR *wb_desc; // receives the written-back descriptor when set
};

// One ring: buffers, descriptors, details, indexes and register offsets.
struct dorv_adminq_ring {
    struct dorv_virt_mem dma_head; // array of one dorv_dma_mem per entry
    struct dorv_dma_mem desc_buf;  // the descriptor ring
    struct dorv_virt_mem cmd_buf;  // command-details array (send ring only)
    struct dorv_dma_mem *r;        // first buffer record
    uint16_t count;                // entry count; 0 means the ring is down
    uint16_t next_to_use;
    uint16_t next_to_clean;
    uint32_t head;
    uint32_t tail;
    uint32_t len;
    uint32_t bah;
    uint32_t bal;
};

// An event taken off the receive ring.
struct dorv_arq_event_info {
    KEP_ADMINQ_DESCRIPTOR desc;
    uint16_t msg_len; // filled
    uint16_t buf_len; // given by the caller
    uint8_t *msg_buf;
};

// The admin queue of the record: rings, sizes, firmware and API versions,
// locks and the last return codes.
struct dorv_adminq_info {
    struct dorv_adminq_ring arq;
    struct dorv_adminq_ring asq;
    uint32_t asq_cmd_timeout; // microseconds
    uint16_t num_arq_entries;
    uint16_t num_asq_entries;
    uint16_t arq_buf_size;
    uint16_t asq_buf_size;
    uint16_t fw_maj_ver;
    uint16_t fw_min_ver;
    uint32_t fw_build;
    uint16_t api_maj_ver;
    uint16_t api_min_ver;
    struct dorv_spinlock asq_spinlock;
    struct dorv_spinlock arq_spinlock;
    uint32_t asq_last_status; // firmware return code of the last completed command
    uint32_t arq_last_status; // return value of the last event
};

// ---- NVM information -------------------------------------------------------------------

struct dorv_nvm_info {
    uint32_t hw_semaphore_timeout; // timer register value at which the firmware's grant ends
    uint32_t timeout;              // NVM semaphore time-out, milliseconds
    uint16_t sr_size;              // Shadow RAM size in words
    bool blank_nvm_mode;
};

// ---- PCI bus --------------------------------------------------------------------------

#define DORV_BUS_TYPE_UNKNOWN 0u
#define DORV_BUS_TYPE_PCI_EXPRESS 3u

struct dorv_bus_info {
    uint32_t speed; // MT/s: 2500, 5000, 8000 or 0
    uint32_t width; // lanes: 1, 2, 4, 8 or 0
    uint32_t type;
};

// ---- Capabilities ------------------------------------------------------------------------

struct dorv_hw_capabilities {
    uint32_t switch_mode;
    uint32_t management_mode;
    uint32_t mng_protocols_over_mctp;
    uint32_t npar_enable;
    bool parvel_mode;  // Parvel mode enabled; no capability element the firmware sends sets it
    uint32_t os2bmc;
    uint32_t valid_functions;
    bool sr_iov_1_1;
    bool vmdq;
    bool evb_802_1_qbg;
    bool evb_802_1_qbh;
    bool dcb;
    bool fcoe;
    bool iscsi;
    bool mfp_mode_1;
    bool mfp_mode_2;
    uint32_t flex10_mode;
    uint32_t flex10_status;
    bool quorin_enabled;  // the alternate-RAM configuration of the Quorin boards
    uint32_t quorin_mode;
    uint32_t quorin_status;
    bool sec_rev_disabled; // capability 128 bit 0
    bool update_disabled;  // capability 128 bit 1
    bool fw_lockdown_support;
    bool fw_lockdown_status;
    bool cem;
    bool ieee_1588;
    bool iwarp;
    bool fd; // Gorlance filters
    uint32_t fd_filters_guaranteed;
    uint32_t fd_filters_best_effort;
    bool rss;
    uint32_t rss_table_size;
    uint32_t rss_table_entry_width;
    bool led[DORV_HW_CAP_MAX_GPIO];
    bool sdp[DORV_HW_CAP_MAX_GPIO];
    uint32_t num_vfs;
    uint32_t vf_base_id;
    uint32_t num_vsis;
    uint32_t num_rx_qp;
    uint32_t num_tx_qp;
    uint32_t base_queue;
    uint32_t num_msix_vectors;
    uint32_t num_msix_vectors_vf;
    uint32_t mdio_port_num;
    uint32_t mdio_port_mode;
    uint32_t rx_buf_chain_len;
    uint32_t enabled_tcmap;
    uint32_t maxtc;
    uint64_t wr_csr_prot;
    bool dis_unused_ports;
    bool apm_wol_support;
    bool wol_proxy_support;
    bool acpi_prog_method;
};

// ---- Records of the module's own state --------------------------------------------------

// Host-memory cache state of the shared code (filled by the cache code).
#define DORV_HMC_SIGNATURE 0x484D5347u
struct dorv_hmc_info {
    uint32_t signature;
    uint8_t hmc_fn_id;
    uint16_t first_sd_index;
    void *hmc_obj;
    struct dorv_virt_mem hmc_obj_virt_mem;
    struct dorv_virt_mem sd_table_mem;
    uint32_t sd_cnt;
    uint32_t ref_cnt;
    void *sd_entry;
};

// Filter-control settings handed to the shared code (size codes, the
// lookup-table mode and the filter enables).
struct dorv_filter_control_settings {
    uint32_t pe_filt_num;
    uint32_t pe_cntx_num;
    uint32_t fcoe_filt_num;
    uint32_t fcoe_cntx_num;
    uint32_t hash_lut_size;
    bool enable_fdir;
    bool enable_ethtype;
    bool enable_macvlan;
};

// A VSI request of the add, update and get commands (the main VSI's is
// dorv_hw.vsi_info): the command's words, then the VSI's 128-byte context.
// The context's properties the module changes are kept as named fields:
// a get decodes them from the context, an update or add encodes them into
// it (dorv_vsi_context.h gives their places); the other context bytes are
// carried as the firmware gave them.
#define DORV_VSI_CONTEXT_SIZE 128u
struct dorv_vsi_info {
    uint16_t seid;
    uint16_t uplink_seid;
    uint16_t vsi_number;
    uint16_t vsis_allocated;
    uint16_t vsis_unallocated;
    uint16_t flags;
    uint8_t pf_num;
    uint8_t vf_num;
    uint8_t connection_type;
    uint16_t valid_sections;
    uint16_t switch_id;
    uint8_t sec_flags;
    uint16_t tc_mapping[8];
    uint8_t info[DORV_VSI_CONTEXT_SIZE];
    uint16_t qs_handle; // queue-set handle of the VSI (the transmit contexts' ready list); 0 until one is known
    uint16_t pvid;           // port VLAN id (VLAN section)
    uint8_t port_vlan_flags; // port VLAN flags (VLAN section)
};

// ---- Link ------------------------------------------------------------------------------

// The link status the firmware reports (get link information).
struct dorv_link_status {
    uint32_t phy_type;
    uint32_t link_speed;
    uint8_t link_info; // bit 0 link up, bit 6 media available
    uint8_t an_info;
    uint8_t req_fec_info;
    uint8_t fec_info;
    uint8_t ext_info;
    uint8_t loopback;
    uint8_t lse_enable;
    uint16_t max_frame_size;
    uint8_t crc_enable;
    uint8_t pacing;
    uint8_t module_type[3];
};

// Flow-control modes.
#define DORV_FC_NONE 0u
#define DORV_FC_RX_PAUSE 1u
#define DORV_FC_TX_PAUSE 2u
#define DORV_FC_FULL 3u

struct dorv_fc_info {
    uint32_t current_mode;   // DORV_FC_*
    uint32_t requested_mode; // DORV_FC_*
};

// ---- The family record ---------------------------------------------------------------------

// Required reset levels after an NVM update.
#define DORV_RESET_LEVEL_NONE 0u
#define DORV_RESET_LEVEL_POWER_ON 1u
#define DORV_RESET_LEVEL_PCI_EXPRESS 2u

// Counters of the diagnostics' statistics record (totals, then the raw values last read).
#define DORV_DIAG_STATS 107u

struct dorv_hw {
    // The shared code's part.
    uint8_t *hw_addr;          // mapped register window (BAR 0); null in register-less modes
    KEP_ADAPTER_HANDLE back;   // the owning adapter record, through which registers, delays and memory are reached
    struct dorv_link_status link_info;     // the last link status the firmware reported
    struct dorv_link_status link_info_old; // the one before it
    bool get_link_info;        // re-read the link from the firmware on the next get-link-status
    uint32_t media_type;       // DORV_MEDIA_TYPE_*
    uint64_t phy_types;        // PHY-type mask
    struct dorv_fc_info fc;
    uint32_t mac_type;         // DORV_MAC_GENERATION_1 ... DORV_MAC_GENERIC
    bool fpga_platform;        // slow (FPGA emulation) platform: sends wait 10 ms before the tail
    struct dorv_bus_info bus;
    uint16_t pci_function;
    uint16_t pci_device;
    struct dorv_nvm_info nvm;
    uint16_t nvm_version;
    uint32_t eetrack;
    uint32_t oem_version;
    uint16_t device_id;
    uint16_t vendor_id;
    uint16_t subsystem_device_id;
    uint16_t subsystem_vendor_id;
    uint8_t revision_id;
    uint8_t port;
    uint8_t cortina_port;      // port whose I2C lines lead to the Cortina PHY (0-3)
    uint8_t pf_id;
    bool adapter_stopped;
    struct dorv_hw_capabilities dev_caps;
    struct dorv_hw_capabilities func_caps;
    uint16_t num_ports;
    uint16_t num_partitions;
    uint16_t partition_id;
    uint16_t num_wol_proxy_filters;
    uint16_t wol_proxy_vsi_seid;
    struct dorv_adminq_info aq;
    bool use_tools_aq;         // the queue uses the global Tools AQ register set
    bool accept_newer_api;     // a firmware API major version above 1 is accepted
    uint32_t state;            // cleared at the end of a successful bring-up
    struct dorv_virt_mem aux_buffer; // freed at shutdown when present
    bool state_flag;           // cleared at the end of a successful bring-up
    uint64_t flags;            // DORV_HW_FLAG_*
    struct dorv_hmc_info hmc;
    uint32_t debug_mask;       // ANDed with each descriptor dump's mask
    uint16_t switch_tag;       // tags the set-switch-configuration command carries
    uint16_t first_tag;
    uint16_t second_tag;

    // The adapter module's state.
    void *rdma_sc_interface;
    uint32_t tx_queue_count;
    uint32_t rx_queue_count;
    uint32_t current_tx_queue;
    uint32_t current_rx_queue;
    uint32_t pf_base_queue;
    void *tx_queues;
    void *rx_queues;
    bool debug_firmware;
    bool admin_queue_running;
    bool admin_queue_started_once;
    bool switch_loopback;
    uint32_t saved_mac_control; // the MAC control register before the MAC loopback by registers
    bool speed_0x200_port;
    int32_t tools_aq_use_count;
    void *switch_element_list;
    struct dorv_filter_control_settings filter_control;
    struct dorv_vsi_info vsi_info;
    uint16_t veb_seid;
    uint16_t veb_uplink_seid;
    uint32_t mac_seid;
    uint32_t pf_seid;
    uint32_t main_vsi_seid;
    uint32_t interrupt_vector_base;
    bool veb_present;
    int32_t update_bracket_count;
    bool debug_dump_enabled;
    uint8_t debug_dump_cluster_id;
    uint8_t debug_dump_table_id;
    uint32_t debug_dump_next_index;
    uint8_t nvm_structure_transition;
    uint32_t required_reset_level; // DORV_RESET_LEVEL_*
    uint8_t flash_access_mode;     // 0 normal (firmware owns the flash); blank mode reads as 4
    bool debug_flash_size_discovered;
    uint64_t flash_physical_address; // flash window behind BAR0; 0 when not exposed
    uint16_t qeb_eeprom_control;     // QEB PHY: 1F.F418 as it was before the EEPROM was taken
    uint64_t qeb_counters[5];        // QEB PHY: accumulated 48-bit counters (two line side, three host side)
    bool vlan_filtering;             // the diagnostics' MAC/VLAN filter range is in place
    uint64_t stats[DORV_DIAG_STATS];      // diagnostic counters: totals
    uint64_t stats_last[DORV_DIAG_STATS]; // the raw value each total last took in
    // Virtual adapters. On a PF's record: its VFs' VSIs hang from a VEB this
    // PF added (its SEID in veb_seid) while it has live virtual adapters
    // (vf_live), and whether a VF admin queue is asked for. On a VF's record: the virtual adapter it belongs to, the VF
    // index, the VF's VSI, its range of PF queues (one range for transmit
    // and receive) and whether its admin queue is up.
    bool vf_veb_created;
    uint32_t vf_live;
    bool vf_admin_queue_wanted;
    void *vf_object;
    uint32_t vf_index;
    struct dorv_vsi_info vf_vsi;
    uint32_t vf_first_queue;
    uint32_t vf_queue_count;
    uint32_t vf_current_queue;
    bool vf_admin_queue_up;
};
