// The LAN host-memory cache of a 40-gigabit function: its objects
// (transmit and receive queue contexts, FCoE contexts and filters) laid
// out in 512-byte steps, the 2 MB segments (direct, or paged through a
// page table of 512 4 KB pages) that back them, and the queue contexts
// packed into it by element tables. The information record is dorv_hw.hmc;
// its segment and page records are in dorv_hmc.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dorv_hmc.h"
#include "dorv_type.h"

// Object kinds, in the order of the object table.
#define DORV_HMC_LAN_FULL 0u
#define DORV_HMC_LAN_TX 1u
#define DORV_HMC_LAN_RX 2u
#define DORV_HMC_FCOE_CTX 3u
#define DORV_HMC_FCOE_FILT 4u
#define DORV_HMC_LAN_MAX 5u

// LAN configuration models of dorv_configure_lan_hmc.
#define DORV_HMC_MODEL_DIRECT_PREFERRED 0u
#define DORV_HMC_MODEL_DIRECT_ONLY 1u
#define DORV_HMC_MODEL_PAGED_ONLY 2u

#define DORV_HMC_DIRECT_BP_SIZE 0x200000u // 2 MB
#define DORV_HMC_PAGED_BP_SIZE 4096u
#define DORV_HMC_PD_CNT_IN_SD 512u
#define DORV_HMC_OBJ_ALIGNMENT 512u

// Registers.
#define DORV_GLHMC_LANTXOBJSZ 0xC2004u
#define DORV_GLHMC_LANQMAX 0xC2008u
#define DORV_GLHMC_LANRXOBJSZ 0xC200Cu
#define DORV_GLHMC_FCOEDDPOBJSZ 0xC2010u
#define DORV_GLHMC_FCOEMAX 0xC2014u
#define DORV_GLHMC_FCOEFOBJSZ 0xC2018u
#define DORV_PFHMC_SDCMD 0xC0000u
#define DORV_PFHMC_SDDATALOW 0xC0100u
#define DORV_PFHMC_SDDATAHIGH 0xC0200u
#define DORV_PFHMC_PDINV 0xC0300u
#define DORV_GLHMC_OBJ_BASE(k, fn) (0xC6200u + 512u * (k) + 4u * (fn))
#define DORV_GLHMC_OBJ_COUNT(k, fn) (0xC6300u + 512u * (k) + 4u * (fn))
#define DORV_PFHMC_SDCMD_WRITE 0x80000000u
#define DORV_HMC_SD_PAGED_VALID 0x801u
#define DORV_HMC_SD_DIRECT_VALID 0x803u
#define DORV_HMC_SD_PAGED_INVALID 0x800u
#define DORV_HMC_SD_DIRECT_INVALID 0x802u

// One object of the object table.
struct dorv_hmc_obj_info {
    uint64_t base; // byte offset in the function's cache
    uint32_t max_cnt;
    uint32_t cnt;
    uint64_t size; // bytes of one object
};

// A request to create or delete objects.
struct dorv_hmc_lan_create_obj_info {
    struct dorv_hmc_info *hmc_info;
    uint32_t rsrc_type; // DORV_HMC_LAN_*
    uint32_t start_idx;
    uint32_t count;
    uint32_t entry_type;      // DORV_SD_TYPE_PAGED or DORV_SD_TYPE_DIRECT
    uint64_t direct_mode_sz;  // bytes of a direct segment; 0 for 2 MB
};
struct dorv_hmc_lan_delete_obj_info {
    struct dorv_hmc_info *hmc_info;
    uint32_t rsrc_type;
    uint32_t start_idx;
    uint32_t count;
};

// One element of a queue-context table: a field of the caller's record and
// where its bits go in the device's context. A width of 0 ends a table.
struct dorv_context_ele {
    uint16_t offset;
    uint16_t size_of;
    uint16_t width;
    uint16_t lsb;
};

// The receive queue context as the caller gives it; the named fields are
// those the diagnostic queues fill, the others are carried as given.
struct dorv_hmc_obj_rxq {
    uint16_t head;
    uint16_t elem_2;
    uint64_t base; // ring address in 128-byte units
    uint16_t qlen;
    uint16_t dbuff; // data buffer size in 128-byte units
    uint16_t hbuff;
    uint8_t dtype;
    uint8_t dsize; // 32-byte descriptors
    uint8_t crcstrip;
    uint8_t elem_25;
    uint8_t elem_26;
    uint8_t elem_27;
    uint8_t elem_28;
    uint8_t elem_29;
    uint32_t rxmax; // maximum frame
    uint8_t elem_36;
    uint8_t elem_37;
    uint8_t elem_38;
    uint8_t elem_39;
    uint16_t elem_40;
    uint8_t elem_42;
    uint16_t elem_44;
    uint16_t elem_46;
    uint8_t elem_48;
};

// The transmit queue context as the caller gives it.
struct dorv_hmc_obj_txq {
    uint16_t head;
    uint8_t new_context;
    uint64_t base; // ring address in 128-byte units
    uint8_t elem_16;
    uint8_t timesync_ena;
    uint8_t elem_18;
    uint8_t elem_19;
    uint16_t elem_20;
    uint8_t elem_22;
    uint8_t head_wb_ena;
    uint16_t qlen;
    uint8_t elem_26;
    uint8_t elem_27;
    uint8_t elem_28;
    uint64_t head_wb_addr;
    uint32_t elem_40;
    uint16_t rdylist;
    uint8_t rdylist_act;
    uint16_t elem_48;
    uint8_t elem_50;
    uint8_t elem_51;
    uint8_t elem_52;
    uint8_t elem_53;
    uint8_t elem_54;
    uint8_t elem_55;
    uint8_t elem_56;
    uint8_t elem_57;
    uint16_t elem_58;
    uint16_t elem_60;
    uint8_t elem_62;
    uint8_t elem_63;
    uint8_t elem_64;
    uint8_t elem_65;
    uint32_t elem_68;
    uint32_t elem_72;
    uint8_t elem_76;
    uint8_t elem_77;
    uint8_t elem_78;
    uint8_t elem_79;
    uint8_t elem_80;
    uint8_t elem_81;
    uint16_t elem_82;
    uint32_t elem_84;
    uint8_t elem_88;
    uint8_t elem_89;
    uint16_t elem_90;
    uint16_t elem_92;
    uint8_t elem_94;
    uint32_t elem_96;
    uint16_t elem_100;
    uint64_t elem_104;
    uint64_t elem_112;
    uint64_t elem_120;
    uint16_t elem_128;
    uint16_t elem_130;
    uint16_t elem_132;
    uint64_t elem_136;
};

extern const struct dorv_context_ele dorv_hmc_rxq_ce_info[];
extern const struct dorv_context_ele dorv_hmc_txq_ce_info[];

[[nodiscard]] dorv_status dorv_init_lan_hmc(struct dorv_hw *hw, uint32_t txq_num, uint32_t rxq_num,
                                            uint32_t fcoe_cntx_num, uint32_t fcoe_filt_num);
[[nodiscard]] dorv_status dorv_configure_lan_hmc(struct dorv_hw *hw, uint32_t model);
[[nodiscard]] dorv_status dorv_shutdown_lan_hmc(struct dorv_hw *hw);
[[nodiscard]] dorv_status dorv_create_lan_hmc_object(struct dorv_hw *hw, struct dorv_hmc_lan_create_obj_info *info);
[[nodiscard]] dorv_status dorv_delete_lan_hmc_object(struct dorv_hw *hw, struct dorv_hmc_lan_delete_obj_info *info);
[[nodiscard]] dorv_status dorv_hmc_get_object_va(struct dorv_hmc_info *hmc_info, uint8_t **object_base,
                                                 uint32_t rsrc_type, uint32_t obj_idx);

[[nodiscard]] dorv_status dorv_add_sd_table_entry(struct dorv_hw *hw, struct dorv_hmc_info *hmc_info,
                                                  uint32_t sd_index, uint32_t type, uint64_t direct_mode_sz);
// rsrc_pg (optional): the caller's page, which the cache then never frees.
[[nodiscard]] dorv_status dorv_add_pd_table_entry(struct dorv_hw *hw, struct dorv_hmc_info *hmc_info,
                                                  uint32_t pd_index, struct dorv_dma_mem *rsrc_pg);
[[nodiscard]] dorv_status dorv_remove_pd_bp(struct dorv_hw *hw, struct dorv_hmc_info *hmc_info, uint32_t idx);
[[nodiscard]] dorv_status dorv_hmc_release_pd_segment(struct dorv_hw *hw, struct dorv_hmc_info *hmc_info,
                                                      uint32_t idx);
[[nodiscard]] dorv_status dorv_hmc_release_direct_segment(struct dorv_hw *hw, struct dorv_hmc_info *hmc_info,
                                                          uint32_t idx);

// Writes one segment descriptor: data high, data low (address OR the type
// and valid bits), then the command with the index.
void dorv_hmc_program_segment(struct dorv_hw *hw, uint32_t idx, uint64_t address, uint32_t low_bits);

[[nodiscard]] dorv_status dorv_clear_lan_tx_queue_context(struct dorv_hw *hw, uint16_t queue);
[[nodiscard]] dorv_status dorv_set_lan_tx_queue_context(struct dorv_hw *hw, uint16_t queue,
                                                        const struct dorv_hmc_obj_txq *s);
[[nodiscard]] dorv_status dorv_get_lan_tx_queue_context(struct dorv_hw *hw, uint16_t queue,
                                                        struct dorv_hmc_obj_txq *s);
[[nodiscard]] dorv_status dorv_clear_lan_rx_queue_context(struct dorv_hw *hw, uint16_t queue);
[[nodiscard]] dorv_status dorv_set_lan_rx_queue_context(struct dorv_hw *hw, uint16_t queue,
                                                        const struct dorv_hmc_obj_rxq *s);
[[nodiscard]] dorv_status dorv_get_lan_rx_queue_context(struct dorv_hw *hw, uint16_t queue,
                                                        struct dorv_hmc_obj_rxq *s);
// Packs the record's fields into the context bytes, and back.
void dorv_hmc_write_context(uint8_t *context_bytes, const struct dorv_context_ele *ce_info, const void *record);
void dorv_hmc_read_context(const uint8_t *context_bytes, const struct dorv_context_ele *ce_info, void *record);
