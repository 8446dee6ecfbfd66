// The 1-gigabit family's shared-code hardware record: one flat record per
// adapter (fumo_hw) with the controller's identity, its state and the four
// run-time operation tables (MAC, PHY, NVM, mailbox) that each chip
// generation fills; the MAC type numbering; and the shared code's statuses.
// The adapter module allocates the record zero-filled at the head of its
// adapter interface, sets the header and the PCI identity, and runs
// fumo_setup_init_funcs (fumo_api.h).
#pragma once

#include <cstdint>

#include "fumo_mac_type.h"
#include "kepadapter.h"

// ---- Statuses of the shared code -----------------------------------------------------
// Every shared-code routine returns one of these (0 or a small negative
// value) unless its description says otherwise; the module turns them into
// access-layer statuses where it reports one.

#define FUMO_SUCCESS 0
#define FUMO_ERR_NVM (-1)                    // bounds, timeout, checksum, write failure
#define FUMO_ERR_PHY (-2)                    // no PHY, PHY not answering, unknown PHY id
#define FUMO_ERR_CONFIG (-3)                 // operation missing, hardware unsupported, no registers
#define FUMO_ERR_PARAM (-4)
#define FUMO_ERR_MAC_INIT (-5)               // unknown device ID, VF reset or link failure
#define FUMO_ERR_PHY_TYPE (-6)               // no PHY at any PHY address
#define FUMO_ERR_FIFO_WORKAROUND (-8)
#define FUMO_ERR_RESET (-9)                  // automatic NVM read or configuration cycle unfinished
#define FUMO_ERR_PRIMARY_REQUESTS_PENDING (-10)
#define FUMO_ERR_HOST_INTERFACE_COMMAND (-11)
#define FUMO_ERR_SWFW_SYNC (-13)
#define FUMO_NOT_IMPLEMENTED (-14)           // not supported
#define FUMO_ERR_MBX (-15)
#define FUMO_ERR_INVALID_ARGUMENT (-16)
#define FUMO_ERR_NO_SPACE (-17)
#define FUMO_ERR_NVM_PBA_SECTION (-18)
#define FUMO_ERR_INVM_VALUE_NOT_FOUND (-20)

// Positive answers of a few routines (I2C, thermal, PHY reset checks,
// shadow-RAM semaphore, Q71 flash command and PHY identification).
#define FUMO_BLK_PHY_RESET 12
#define FUMO_ERR_I2C_SWFW_SYNC 13
#define FUMO_ERR_NVM_SEMAPHORE 13
#define FUMO_NOT_SUPPORTED_THERMAL 14
#define FUMO_ERR_Q71_FLASH_COMMAND 16
#define FUMO_ERR_I2C 19
#define FUMO_ERR_Q71_PHY_ID 2

// ---- Codes of the record's fields ---------------------------------------------------

// fumo_phy_part.media_type
#define FUMO_MEDIA_TYPE_UNKNOWN 0u
#define FUMO_MEDIA_TYPE_COPPER 1u
#define FUMO_MEDIA_TYPE_FIBER 2u
#define FUMO_MEDIA_TYPE_INTERNAL_SERDES 3u

// fumo_phy_part.type
#define FUMO_PHY_TYPE_NONE 1u

// fumo_phy_part.smart_speed
#define FUMO_SMART_SPEED_DEFAULT 0u
#define FUMO_SMART_SPEED_ON 1u
#define FUMO_SMART_SPEED_OFF 2u

// fumo_bus_part.type, speed and width
#define FUMO_BUS_TYPE_PCI 1u
#define FUMO_BUS_TYPE_PCIX 2u
#define FUMO_BUS_TYPE_PCI_EXPRESS 3u
#define FUMO_BUS_TYPE_VF 4u              // a virtual function's bus as it reports it
#define FUMO_BUS_SPEED_33 1u
#define FUMO_BUS_SPEED_66 2u
#define FUMO_BUS_SPEED_100 3u
#define FUMO_BUS_SPEED_133 5u
#define FUMO_BUS_SPEED_VF 6u
#define FUMO_BUS_SPEED_RESERVED 8u
#define FUMO_BUS_WIDTH_PCIE_X1 1u
#define FUMO_BUS_WIDTH_32 9u
#define FUMO_BUS_WIDTH_64 10u

// fumo_nvm_part.type
#define FUMO_NVM_UNKNOWN 0u
#define FUMO_NVM_NONE 1u
#define FUMO_NVM_EEPROM_SPI 2u
#define FUMO_NVM_EEPROM_MICROWIRE 3u
#define FUMO_NVM_FLASH_HW 4u
#define FUMO_NVM_INVM 5u
#define FUMO_NVM_FLASH_SW 6u

// fumo_fc_part.current_mode and requested_mode
#define FUMO_FC_NONE 0u
#define FUMO_FC_RX_PAUSE 1u
#define FUMO_FC_TX_PAUSE 2u
#define FUMO_FC_FULL 3u
#define FUMO_FC_DEFAULT 0xFFu

// Speed and duplex as get_link_up_info reports them.
#define FUMO_SPEED_10 10u
#define FUMO_SPEED_100 100u
#define FUMO_SPEED_1000 1000u
#define FUMO_SPEED_2500 2500u
#define FUMO_HALF_DUPLEX 1u
#define FUMO_FULL_DUPLEX 2u

// Sizes of the record's arrays.
#define FUMO_ETH_ADDR_LEN 6u
#define FUMO_MTA_SHADOW_SIZE 128u
#define FUMO_MNG_COOKIE_SIZE 16u
#define FUMO_MAX_THERMAL_SENSORS 3u

// Device status register: read as a flush.
#define FUMO_STATUS 0x00008u

struct fumo_hw;

// One protected NVM block (kept from the device's image when a new image is
// written): where it is, what it covers and the saved words.
struct fumo_protected_block {
    uint32_t word_address;     // for an indirect block, the word that points to it
    uint32_t block_type;       // one bit
    uint8_t indirect;
    uint32_t pointer_adjust;   // added to the pointer value
    uint32_t block_size;       // words; 0 = not known yet (sized types)
    uint16_t mask;             // bits of each word taken from the saved copy
    uint16_t *buffer;          // the saved words
};

// ---- MAC part -------------------------------------------------------------------------

struct fumo_mac_ops {
    int32_t (*init_mac_params)(fumo_hw *hw);
    int32_t (*id_led_init)(fumo_hw *hw);
    int32_t (*blink_led)(fumo_hw *hw);
    bool (*check_mng_mode)(fumo_hw *hw);
    int32_t (*check_for_link)(fumo_hw *hw);
    int32_t (*cleanup_led)(fumo_hw *hw);
    void (*clear_hw_cntrs)(fumo_hw *hw);
    void (*clear_vfta)(fumo_hw *hw);
    int32_t (*get_bus_info)(fumo_hw *hw);
    void (*set_lan_id)(fumo_hw *hw);
    int32_t (*get_link_up_info)(fumo_hw *hw, uint16_t *speed, uint16_t *duplex);
    int32_t (*led_on)(fumo_hw *hw);
    int32_t (*led_off)(fumo_hw *hw);
    void (*update_mc_addr_list)(fumo_hw *hw, uint8_t *mc_addr_list, uint32_t mc_addr_count);
    int32_t (*reset_hw)(fumo_hw *hw);
    int32_t (*init_hw)(fumo_hw *hw);
    int32_t (*set_eee)(fumo_hw *hw, bool adv1g, bool adv100m, bool adv2p5g);
    void (*shutdown_serdes)(fumo_hw *hw);
    void (*power_up_serdes)(fumo_hw *hw);
    int32_t (*setup_link)(fumo_hw *hw);
    int32_t (*setup_physical_interface)(fumo_hw *hw);
    int32_t (*setup_led)(fumo_hw *hw);
    void (*write_vfta)(fumo_hw *hw, uint32_t offset, uint32_t value);
    void (*config_collision_dist)(fumo_hw *hw);
    int32_t (*rar_set)(fumo_hw *hw, uint8_t *addr, uint32_t index);
    int32_t (*read_mac_addr)(fumo_hw *hw);
    int32_t (*validate_mdi_setting)(fumo_hw *hw);
    void (*get_mac_addr)(fumo_hw *hw, uint8_t *mac_addr);
    int32_t (*set_obff_timer)(fumo_hw *hw, uint32_t value);
    int32_t (*get_thermal_sensor_data)(fumo_hw *hw);
    int32_t (*init_thermal_sensor_thresh)(fumo_hw *hw);
    int32_t (*acquire_swfw_sync)(fumo_hw *hw, uint16_t mask);
    void (*release_swfw_sync)(fumo_hw *hw, uint16_t mask);
};

// One thermal sensor of the server family.
struct fumo_thermal_diode_data {
    uint8_t location;
    uint8_t temp;
    uint8_t caution_thresh;
    uint8_t max_op_thresh;
};

struct fumo_thermal_sensor_data {
    fumo_thermal_diode_data sensor[FUMO_MAX_THERMAL_SENSORS];
};

struct fumo_mac_part {
    fumo_mac_ops ops;
    uint8_t addr[FUMO_ETH_ADDR_LEN];       // current MAC address
    uint8_t perm_addr[FUMO_ETH_ADDR_LEN];  // permanent MAC address
    uint32_t type;                         // fumo_mac_type
    uint32_t ledctl_default;
    uint32_t ledctl_mode1;
    uint32_t ledctl_mode2;
    // Adaptive inter-frame spacing.
    uint16_t current_ifs_val;
    uint16_t ifs_max_val;
    uint16_t ifs_min_val;
    uint16_t ifs_ratio;
    uint16_t ifs_step_size;
    uint16_t mta_reg_count;                // multicast table size in registers
    uint16_t uta_reg_count;                // unicast table size in registers
    uint32_t mta_shadow[FUMO_MTA_SHADOW_SIZE];
    uint16_t rar_entry_count;              // receive-address entries
    uint8_t forced_speed_duplex;
    uint8_t adaptive_ifs;
    uint8_t has_fwsm;                      // firmware semaphore register present
    uint8_t arc_subsystem_valid;           // manageability subsystem valid
    uint8_t asf_firmware_present;          // manageability firmware present
    uint8_t autoneg;
    uint8_t autoneg_failed;
    uint8_t get_link_status;
    uint8_t serdes_has_link;
    uint8_t tx_pkt_filtering;
    uint8_t pre_silicon;                   // FPGA device
    uint32_t max_frame_size;               // bytes
    uint32_t obff_timer;
    fumo_thermal_sensor_data thermal_sensor_data;
    // Generic MAC state: the transmit configuration word last written (put
    // back when a forced fiber/SerDes link sees /C/ ordered sets again), the
    // multicast filter type (0..3, the hash's bit window), and the
    // adaptive-IFS mode flag with the deltas its update is fed.
    uint32_t txcw;
    uint32_t mc_filter_type;
    uint8_t in_ifs_mode;
    uint32_t collision_delta;
    uint32_t tx_packet_delta;
};

// ---- Flow-control part ----------------------------------------------------------------

struct fumo_fc_part {
    uint32_t high_water;
    uint32_t low_water;
    uint16_t pause_time;
    uint16_t refresh_time;
    uint8_t send_xon;
    uint32_t current_mode;                 // FUMO_FC_*
    uint32_t requested_mode;               // FUMO_FC_*
};

// ---- PHY part -------------------------------------------------------------------------

struct fumo_phy_ops {
    int32_t (*init_phy_params)(fumo_hw *hw);
    int32_t (*acquire)(fumo_hw *hw);
    int32_t (*cfg_on_link_up)(fumo_hw *hw);
    int32_t (*check_polarity)(fumo_hw *hw);
    int32_t (*check_reset_block)(fumo_hw *hw);
    int32_t (*commit)(fumo_hw *hw);
    int32_t (*force_speed_duplex)(fumo_hw *hw);
    int32_t (*get_cfg_done)(fumo_hw *hw);
    int32_t (*get_cable_length)(fumo_hw *hw);
    int32_t (*get_info)(fumo_hw *hw);
    int32_t (*set_page)(fumo_hw *hw, uint16_t page);
    int32_t (*read_reg)(fumo_hw *hw, uint32_t offset, uint16_t *data);
    int32_t (*read_reg_locked)(fumo_hw *hw, uint32_t offset, uint16_t *data);
    int32_t (*read_reg_page)(fumo_hw *hw, uint32_t offset, uint16_t *data);
    void (*release)(fumo_hw *hw);
    int32_t (*reset)(fumo_hw *hw);
    int32_t (*set_d0_lplu_state)(fumo_hw *hw, bool active);
    int32_t (*set_d3_lplu_state)(fumo_hw *hw, bool active);
    int32_t (*write_reg)(fumo_hw *hw, uint32_t offset, uint16_t data);
    int32_t (*write_reg_locked)(fumo_hw *hw, uint32_t offset, uint16_t data);
    int32_t (*write_reg_page)(fumo_hw *hw, uint32_t offset, uint16_t data);
    void (*power_up)(fumo_hw *hw);
    void (*power_down)(fumo_hw *hw);
    int32_t (*read_i2c_byte)(fumo_hw *hw, uint8_t byte_offset, uint8_t dev_addr, uint8_t *data);
    int32_t (*write_i2c_byte)(fumo_hw *hw, uint8_t byte_offset, uint8_t dev_addr, uint8_t data);
};

struct fumo_phy_part {
    fumo_phy_ops ops;
    uint32_t type;                         // PHY type
    uint32_t addr;
    uint32_t id;
    uint32_t reset_delay_us;
    uint32_t revision;
    uint32_t media_type;                   // FUMO_MEDIA_TYPE_*
    uint16_t autoneg_advertised;           // advertised speeds
    uint16_t autoneg_mask;
    // Cable length and polarity status.
    uint16_t cable_length;
    uint16_t min_cable_length;
    uint16_t max_cable_length;
    uint32_t cable_polarity;
    uint8_t polarity_correction;
    uint8_t mdix;                          // MDI setting: 0 auto, 1 MDI, 2 MDI-X
    uint8_t reset_disable;
    // Extra MDIC attempts after a failed one (0: one attempt only).
    uint32_t retry_count;
    uint8_t smart_speed;                   // FUMO_SMART_SPEED_*
    // Link set-up settings and results of the copper PHYs.
    uint8_t disable_polarity_correction;
    uint8_t ms_type;                       // master/slave: 1 force master, 2 force slave, 3 automatic
    uint8_t original_ms_type;              // the master/slave setting found in the PHY
    uint8_t autoneg_wait_to_complete;
    uint8_t speed_downgraded;
    uint8_t is_mdix;
    uint8_t local_rx;                      // receiver status, 255 undefined
    uint8_t remote_rx;
};

// ---- NVM part -------------------------------------------------------------------------

struct fumo_nvm_ops {
    int32_t (*init_nvm_params)(fumo_hw *hw);
    int32_t (*acquire)(fumo_hw *hw);
    int32_t (*read)(fumo_hw *hw, uint16_t offset, uint16_t words, uint16_t *data);
    void (*release)(fumo_hw *hw);
    void (*reload)(fumo_hw *hw);
    int32_t (*update)(fumo_hw *hw);
    int32_t (*valid_led_default)(fumo_hw *hw, uint16_t *data);
    int32_t (*validate)(fumo_hw *hw);
    int32_t (*write)(fumo_hw *hw, uint16_t offset, uint16_t words, uint16_t *data);
    int32_t (*get_protected_block_size)(fumo_hw *hw, fumo_protected_block *block, uint16_t *image,
                                        uint32_t image_size);
    int32_t (*get_protected_blocks)(fumo_hw *hw, fumo_protected_block *blocks, uint16_t *block_count,
                                    uint32_t block_type_mask, uint16_t *image, uint32_t image_size);
    int32_t (*read_protected_blocks)(fumo_hw *hw, fumo_protected_block *blocks, uint16_t block_count,
                                     uint16_t *image, uint32_t image_size);
    int32_t (*write_protected_blocks)(fumo_hw *hw, fumo_protected_block *blocks, uint16_t block_count,
                                      uint16_t *image, uint32_t image_size);
};

struct fumo_nvm_part {
    fumo_nvm_ops ops;
    uint32_t type;                         // FUMO_NVM_*
    // The LOM chipsets' software-managed flash.
    uint32_t flash_bank_size;
    uint32_t flash_base_addr;
    uint32_t semaphore_delay;              // write settle delay, milliseconds
    uint16_t word_size;                    // words
    uint16_t delay_usec;                   // bit delay
    uint16_t address_bits;
    uint16_t opcode_bits;
    uint16_t page_size;                    // bytes
};

// ---- Bus part -------------------------------------------------------------------------

struct fumo_bus_part {
    uint32_t type;
    uint32_t speed;
    uint32_t width;
    uint16_t func;                         // PCI function number (LAN id)
    uint16_t pci_cmd_word;                 // saved PCI command word
};

// ---- Mailbox part ---------------------------------------------------------------------

struct fumo_mbx_ops {
    int32_t (*init_mbx_params)(fumo_hw *hw);
    int32_t (*read)(fumo_hw *hw, uint32_t *msg, uint16_t size, uint16_t mbx_id);
    int32_t (*write)(fumo_hw *hw, uint32_t *msg, uint16_t size, uint16_t mbx_id);
    int32_t (*read_posted)(fumo_hw *hw, uint32_t *msg, uint16_t size, uint16_t mbx_id);
    int32_t (*write_posted)(fumo_hw *hw, uint32_t *msg, uint16_t size, uint16_t mbx_id);
    int32_t (*check_for_msg)(fumo_hw *hw, uint16_t mbx_id);
    int32_t (*check_for_ack)(fumo_hw *hw, uint16_t mbx_id);
    int32_t (*check_for_rst)(fumo_hw *hw, uint16_t mbx_id);
};

struct fumo_mbx_stats {
    uint32_t msgs_tx;
    uint32_t msgs_rx;
    uint32_t acks;
    uint32_t reqs;
    uint32_t rsts;
};

struct fumo_mbx_part {
    fumo_mbx_ops ops;
    fumo_mbx_stats stats;
    uint32_t timeout;                      // poll count limit; 0 disables posted transfers
    uint32_t usec_delay;                   // poll interval
    uint16_t size;                         // 32-bit words
};

// ---- Family-specific area -------------------------------------------------------------
// One member per chip generation; each generation's code adds its fields to
// its own member.

struct fumo_dev_spec_Q17 {
    uint8_t dma_fairness;                  // set the DMA fairness bit of CTRL at init
};
// MAC types 2-3 (the autonegotiation-failed flag and the saved transmit
// configuration word are the MAC part's).
struct fumo_dev_spec_Q19 {
    uint32_t tbi_compatibility;            // FUMO_TBI_* (fumo_q19.h)
    uint8_t phy_init_disabled;             // MAC type 2: no PHY reset during the PHY set-up
};
struct fumo_dev_spec_Q13 {
    uint8_t reserved;
};
// MAC types 9-12.
struct fumo_dev_spec_Q16 {
    uint32_t dsp_config;                   // FUMO_Q16_DSP_* (fumo_q16.h)
    uint32_t ffe_config;                   // FUMO_Q16_FFE_*
    uint32_t tx_fifo_head;                 // Q33's transmit FIFO, bytes
    uint32_t tx_fifo_start;
    uint32_t tx_fifo_size;
    uint16_t spd_default;                  // saved PHY register 20
    uint8_t phy_init_script;               // run the PHY initialization script
    uint8_t ttl_workaround;
    uint16_t ttl_workaround_cnt;
};
// MAC types 13-17.
struct fumo_dev_spec_Q36 {
    uint32_t serdes_link_state;            // FUMO_SERDES_LINK_* (fumo_q36.h)
    uint32_t smbi_timeout_count;           // SMBI timeouts of the inter-port semaphore
    uint8_t laa_is_present;                // Q36: a locally administered address is in use
};
struct fumo_dev_spec_Q66lan {
    // Read the Q67 page select back before each register access; set by
    // hardware initialization unless interconnect register 31 says otherwise.
    uint8_t mdic_page_check;
};
// The LOM chipsets: the shadow RAM in front of the flash's NVM banks; a
// modified entry holds a word written but not yet committed to the flash.
#define FUMO_SHADOW_RAM_WORDS 2048u
struct fumo_shadow_ram {
    uint16_t value;
    uint8_t modified;
};
struct fumo_dev_spec_rux8lan {
    fumo_shadow_ram shadow_ram[FUMO_SHADOW_RAM_WORDS];
    uint8_t trlw_lock_loss_workaround_enabled;  // RUX8 only
    uint8_t k1_enable;                          // NVM word 0x1B bit 0
    uint16_t eee_lp_ability;                    // the link partner's EEE abilities
};
// The server family, Q70 included.
struct fumo_dev_spec_Q60 {
    uint8_t sgmii_active;
    uint8_t global_device_reset;           // a device reset was requested
    uint8_t eee_disable;
    uint8_t module_plugged;                // SFP module identified
    uint8_t clear_semaphore_once;
    uint32_t mtu;
    uint8_t sfp_compliance;                // SFP compliance byte
    uint8_t media_port;                    // media-swap handling: the port in use
    uint8_t media_changed;
};
// The 2.5-gigabit MAC.
struct fumo_dev_spec_Q71 {
    uint8_t eee_disable;                   // EEE advertisement and LPI kept off
    uint8_t clear_semaphore_once;          // one forced release of a stuck SMBI allowed
};
struct fumo_dev_spec_vf {
    uint32_t v2p_mailbox;                  // sticky mailbox status bits
};

union fumo_dev_spec {
    fumo_dev_spec_Q17 _Q17;
    fumo_dev_spec_Q19 _Q19;
    fumo_dev_spec_Q13 _Q13;
    fumo_dev_spec_Q16 _Q16;
    fumo_dev_spec_Q36 _Q36;
    fumo_dev_spec_Q66lan _Q66lan;
    fumo_dev_spec_rux8lan rux8lan;
    fumo_dev_spec_Q60 _Q60;
    fumo_dev_spec_Q71 _Q71;
    fumo_dev_spec_vf vf;
};

// ---- The record -----------------------------------------------------------------------

struct fumo_hw {
    // Header, set by the owner before set-up.
    KEP_ADAPTER_STRUCTURE *back;           // the access layer's adapter record
    uint8_t *hw_addr;                      // mapped register (CSR) base; non-null before set-up
    uint8_t *flash_address;                // mapped flash-controller window of the LOM chipsets, else null
    uint32_t io_base;                      // port of the PCI I/O window (OS glue only)

    fumo_mac_part mac;
    fumo_fc_part fc;
    fumo_phy_part phy;
    fumo_nvm_part nvm;
    fumo_bus_part bus;
    fumo_mbx_part mbx;
    uint8_t mng_cookie[FUMO_MNG_COOKIE_SIZE];  // a firmware format
    fumo_dev_spec dev_spec;

    // PCI identity.
    uint16_t device_id;
    uint16_t subsystem_vendor_id;
    uint16_t subsystem_device_id;
    uint16_t vendor_id;
    uint8_t revision_id;
};
