// The 10-gigabit family's hardware record tesk_hw, which the family module
// allocates as the first part of its adapter interface and every routine of
// the shared code works on; the shared code's statuses, MAC types and the
// per-generation register-value table; and the tables of operations that
// differ by MAC generation (MAC, PHY, link, EEPROM, mailbox), each a record
// of function pointers whose empty slots the dispatch layer (tesk_api.h)
// answers with its defaults.
#pragma once

#include <cstdint>

#include "kepadapter.h"
#include "tesk_devids.h"
#include "tesk_fwlog_cfg.h"
#include "tesk_j63_aci_lock.h"
#include "tesk_j63_fw_caps.h"
#include "tesk_mac_type.h"

// ---- Statuses ----------------------------------------------------------------------
// Every routine of the shared code returns a signed 32-bit status: 0 is
// success, small negative numbers are errors, TESK_NOT_IMPLEMENTED means
// that the MAC type does not provide the operation. They are never mapped
// to KEP_STATUS here; the module maps them where it calls the shared code.

#define TESK_SUCCESS 0
// A semaphore (the inter-driver SMBI/SWESMBI pair) was not granted, or an
// EEPROM access failed (timeout, bad offset, grant not given).
#define TESK_ERR_EEPROM (-1)
// The NVM checksum word does not match the computed checksum.
#define TESK_ERR_EEPROM_CHECKSUM (-2)
// A PHY register command did not complete.
#define TESK_ERR_PHY (-3)
// A configuration that does not allow the operation (virtualization off
// for the per-pool queue cycling), or a flow-control mode the routine
// does not know.
#define TESK_ERR_CONFIG (-4)
// A bad argument of the routines that work on raw PBA words or an image
// that is too short.
#define TESK_ERR_PARAM (-5)
// A multicast or all-zero MAC address, or no receive-address entry left.
#define TESK_ERR_INVALID_MAC_ADDR (-10)
// Foreign vendor ID or unlisted device ID.
#define TESK_ERR_DEVICE_NOT_SUPPORTED (-11)
// The PCIe primary did not quiesce and transactions stayed pending.
#define TESK_ERR_PRIMARY_REQUESTS_PENDING (-12)
// Flow-control settings that cannot work (pause time 0, bad water marks,
// receive pause in strict IEEE mode).
#define TESK_ERR_INVALID_LINK_SETTINGS (-13)
// No speed the link mode allows was asked for, or the link mode has no
// capabilities (J21, J23), or a link was indicated that is not there.
#define TESK_ERR_LINK_SETUP (-8)
// Autonegotiation did not complete in time.
#define TESK_ERR_AUTONEG_NOT_COMPLETE (-14)
// The PHY did not leave its reset, or a MAC reset or pipeline restart did
// not complete.
#define TESK_ERR_RESET_FAILED (-15)
// A software/firmware resource stayed busy.
#define TESK_ERR_SWFW_SYNC (-16)
// No PHY answered at the MDIO address (or at any address), or the
// firmware-managed PHY answered no usable identifier.
#define TESK_ERR_PHY_ADDR_INVALID (-17)
// A missing I2C acknowledgement or a data line that would not go high.
#define TESK_ERR_I2C (-18)
// The plugged module is not supported.
#define TESK_ERR_SFP_NOT_SUPPORTED (-19)
// No module is plugged (or its ID EEPROM cannot be read).
#define TESK_ERR_SFP_NOT_PRESENT (-20)
// The NVM's module list pointer is unusable.
#define TESK_ERR_SFP_NO_INIT_SEQ_PRESENT (-21)
// The NVM has no SAN MAC address block.
#define TESK_ERR_NO_SAN_ADDR_PTR (-22)
// The firmware the NVM names is too old for the optics.
#define TESK_ERR_FW_VERSION (-24)
// A caller's buffer or list is too small.
#define TESK_ERR_NO_SPACE (-25)
// The PHY is too hot (or the firmware refused its link for that reason).
#define TESK_ERR_OVERTEMP (-26)
// Flow control was not negotiated.
#define TESK_ERR_FC_NOT_NEGOTIATED (-27)
// The module's analog initialization sequence was loaded but the link
// control word could not be written.
#define TESK_ERR_SFP_SETUP_NOT_COMPLETE (-30)
// The NVM's PBA section has an invalid length.
#define TESK_ERR_PBA_SECTION (-31)
// A null pointer, a bad length or another bad argument.
#define TESK_ERR_INVALID_ARGUMENT (-32)
// The host-interface command failed (length, interface disabled, no
// status, reply too large or an error status).
#define TESK_ERR_HOST_INTERFACE_COMMAND (-33)
// The bypass controller did not read back what was written.
#define TESK_ERR_BYPASS (-35)
// The device does not offer the feature (a thermal sensor that the
// firmware does not report).
#define TESK_ERR_NOT_SUPPORTED (-36)
// The firmware answered with a status the command does not define.
#define TESK_ERR_FW_RESP_INVALID (-39)
// The firmware refused the PHY token for now: try again.
#define TESK_ERR_TOKEN_RETRY (-40)
// The mailbox: its record is not set up (no operation in the slot, or a
// poll count of 0); the same number as TESK_ERR_CONFIG.
#define TESK_ERR_MBX_NOT_SET_UP (-4)
// A virtual function's reset answer was neither an acknowledged nor a
// refused reset; the same number as TESK_ERR_INVALID_MAC_ADDR.
#define TESK_ERR_VF_RESET_ANSWER (-10)
// The PF refused an extra unicast address of a virtual function.
#define TESK_ERR_VF_UC_ADDR_REFUSED (-34)
// Nothing pending in the mailbox, or the PF refused a request.
#define TESK_ERR_MBX (-41)
// A mailbox read without a pending message.
#define TESK_ERR_MBX_NO_MSG (-42)
// The mailbox timed out (ownership or polling).
#define TESK_ERR_MBX_TIMEOUT (-43)
// The MAC type does not provide the operation (an empty slot).
#define TESK_NOT_IMPLEMENTED 0x7FFFFFFF

// ---- Register values that moved between generations ---------------------------------

// Register addresses and bit masks that differ between generations; a
// record points to one of the five constant instances below.
struct tesk_reg_values {
    uint32_t eec;            // EEPROM/flash control register
    uint32_t fla;            // flash access register
    uint32_t grc;            // general control register
    uint32_t factps_ctrl;    // control register whose bit 6 the flash code pulses
    uint32_t factps;         // factory/port status register (LAN ID)
    uint32_t swsm;           // software semaphore register
    uint32_t sw_fw_sync;     // software/firmware synchronization register
    uint32_t fwsm;           // firmware status register
    uint32_t sdp0_gpien;     // interrupt-enable bits of the software-definable pins 0-2
    uint32_t sdp1_gpien;
    uint32_t sdp2_gpien;
    uint32_t sdp0_cause;     // interrupt-cause bits of the same pins
    uint32_t sdp1_cause;
    uint32_t sdp2_cause;
    uint32_t ciaa;           // indirect PCI configuration address register
    uint32_t ciad;           // indirect PCI configuration data register
    uint32_t i2c_clk_in;     // I2C bit-bang bits
    uint32_t i2c_clk_out;
    uint32_t i2c_data_in;
    uint32_t i2c_data_out;
    uint32_t i2c_data_oe_n_en;
    uint32_t i2c_bb_en;
    uint32_t i2c_clk_oe_n_en;
    uint32_t i2cctl;         // I2C control register
};

#define TESK_REG_VALUES_ENTRY_COUNT 24u

extern const tesk_reg_values tesk_reg_values_base;
extern const tesk_reg_values tesk_reg_values_J46;
extern const tesk_reg_values tesk_reg_values_J47;
extern const tesk_reg_values tesk_reg_values_J47EM_x;
extern const tesk_reg_values tesk_reg_values_J47EM_a;

// ---- Software/firmware resources ---------------------------------------------------
// Resource mask of every acquire and release of a software/firmware
// semaphore.

#define TESK_GSSR_EEP_SM 0x0001u       // EEPROM/NVM
#define TESK_GSSR_PHY0_SM 0x0002u      // PHY of port 0
#define TESK_GSSR_PHY1_SM 0x0004u      // PHY of port 1
#define TESK_GSSR_MAC_CSR_SM 0x0008u   // MAC registers
#define TESK_GSSR_SW_MNG_SM 0x0400u    // management firmware (host interface)
#define TESK_GSSR_I2C0_SM 0x0800u      // I2C resource 0
#define TESK_GSSR_I2C1_SM 0x1000u      // I2C resource 1
#define TESK_GSSR_I2C_MASK 0x1800u     // both I2C resources
#define TESK_GSSR_TOKEN_SM 0x40000000u // the J47EM_a PHY token (never a SW_FW_SYNC bit)
// The resources of an SFP-based J47 port: both I2C resources and both PHYs.
#define TESK_GSSR_SFP_PORT_MASK 0x1806u
// Firmware's bits of SW_FW_SYNC sit this many positions above software's.
#define TESK_GSSR_FW_SHIFT 5u

// ---- Link speeds and flow control ---------------------------------------------------

#define TESK_LINK_SPEED_UNKNOWN 0u
#define TESK_LINK_SPEED_10_FULL 0x0002u
#define TESK_LINK_SPEED_100_FULL 0x0008u
#define TESK_LINK_SPEED_1GB_FULL 0x0020u
#define TESK_LINK_SPEED_10GB_FULL 0x0080u
#define TESK_LINK_SPEED_2_5GB_FULL 0x0400u
#define TESK_LINK_SPEED_5GB_FULL 0x0800u

#define TESK_FC_NONE 0u
#define TESK_FC_RX_PAUSE 1u
#define TESK_FC_TX_PAUSE 2u
#define TESK_FC_FULL 3u
#define TESK_FC_DEFAULT 6u // treated as full

// ---- The hardware record ----------------------------------------------------------

struct tesk_hw;
// The record by which image writes keep configuration words; declared with
// the protected-block code.
struct tesk_protected_block;
struct tesk_nvm_ver_info;

// Walks a caller's address list: returns the next address and its pool.
typedef uint8_t *(*tesk_mc_addr_itr)(tesk_hw *hw, uint8_t **mc_addr_ptr, uint32_t *vmdq);

// MAC operations, in slot order (88 slots; each may be empty).
struct tesk_mac_operations {
    int32_t (*init_hw)(tesk_hw *hw);
    int32_t (*reset_hw)(tesk_hw *hw);
    int32_t (*start_hw)(tesk_hw *hw);
    int32_t (*clear_hw_cntrs)(tesk_hw *hw);
    void (*enable_relaxed_ordering)(tesk_hw *hw);
    uint32_t (*get_media_type)(tesk_hw *hw);
    uint64_t (*get_supported_physical_layer)(tesk_hw *hw);
    int32_t (*get_mac_addr)(tesk_hw *hw, uint8_t *mac_addr);
    int32_t (*get_san_mac_addr)(tesk_hw *hw, uint8_t *san_mac_addr);
    int32_t (*set_san_mac_addr)(tesk_hw *hw, uint8_t *san_mac_addr);
    int32_t (*get_device_caps)(tesk_hw *hw, uint16_t *device_caps);
    int32_t (*get_wwn_prefix)(tesk_hw *hw, uint16_t *wwnn_prefix, uint16_t *wwpn_prefix);
    int32_t (*get_fcoe_boot_status)(tesk_hw *hw, uint16_t *bs);
    int32_t (*stop_adapter)(tesk_hw *hw);
    int32_t (*get_bus_info)(tesk_hw *hw);
    void (*set_lan_id)(tesk_hw *hw);
    int32_t (*read_analog_reg8)(tesk_hw *hw, uint32_t reg, uint8_t *val);
    int32_t (*write_analog_reg8)(tesk_hw *hw, uint32_t reg, uint8_t val);
    int32_t (*setup_sfp)(tesk_hw *hw);
    int32_t (*enable_rx_dma)(tesk_hw *hw, uint32_t regval);
    int32_t (*disable_sec_rx_path)(tesk_hw *hw);
    int32_t (*enable_sec_rx_path)(tesk_hw *hw);
    int32_t (*acquire_swfw_sync)(tesk_hw *hw, uint32_t mask);
    void (*release_swfw_sync)(tesk_hw *hw, uint32_t mask);
    void (*init_sw_fw_semaphores)(tesk_hw *hw);
    int32_t (*read_link_control)(tesk_hw *hw, bool *locked, uint32_t *value);
    int32_t (*write_link_control)(tesk_hw *hw, uint32_t value, bool locked);
    void (*disable_tx_laser)(tesk_hw *hw);
    void (*enable_tx_laser)(tesk_hw *hw);
    void (*flap_tx_laser)(tesk_hw *hw);
    int32_t (*setup_link)(tesk_hw *hw, uint32_t speed, bool autoneg_wait_to_complete);
    int32_t (*setup_mac_link)(tesk_hw *hw, uint32_t speed, bool autoneg_wait_to_complete);
    int32_t (*check_link)(tesk_hw *hw, uint32_t *speed, bool *link_up, bool link_up_wait_to_complete);
    int32_t (*get_link_capabilities)(tesk_hw *hw, uint32_t *speed, bool *autoneg);
    void (*set_rate_select_speed)(tesk_hw *hw, uint32_t speed);
    void (*setup_rx_packet_buffers)(tesk_hw *hw, uint32_t num_pb, uint32_t headroom, int32_t strategy);
    int32_t (*led_on)(tesk_hw *hw, uint32_t index);
    int32_t (*led_off)(tesk_hw *hw, uint32_t index);
    int32_t (*blink_led_start)(tesk_hw *hw, uint32_t index);
    int32_t (*blink_led_stop)(tesk_hw *hw, uint32_t index);
    int32_t (*find_link_activity_led)(tesk_hw *hw);
    int32_t (*set_rar)(tesk_hw *hw, uint32_t index, uint8_t *addr, uint32_t vmdq, uint32_t enable_addr);
    int32_t (*set_unicast_address)(tesk_hw *hw, uint8_t *addr);
    int32_t (*clear_rar)(tesk_hw *hw, uint32_t index);
    int32_t (*insert_mac_addr)(tesk_hw *hw, uint8_t *addr, uint32_t vmdq);
    int32_t (*set_qorvix)(tesk_hw *hw, uint32_t rar, uint32_t vmdq);
    int32_t (*set_qorvix_san_mac)(tesk_hw *hw, uint32_t vmdq);
    int32_t (*clear_qorvix)(tesk_hw *hw, uint32_t rar, uint32_t vmdq);
    int32_t (*init_rx_addrs)(tesk_hw *hw);
    int32_t (*update_uc_addr_list)(tesk_hw *hw, uint8_t *addr_list, uint32_t addr_count, tesk_mc_addr_itr next);
    int32_t (*update_mc_addr_list)(tesk_hw *hw, uint8_t *mc_addr_list, uint32_t mc_addr_count, tesk_mc_addr_itr next,
                                   bool clear);
    int32_t (*enable_mc)(tesk_hw *hw);
    int32_t (*disable_mc)(tesk_hw *hw);
    int32_t (*clear_vfta)(tesk_hw *hw);
    int32_t (*set_vfta)(tesk_hw *hw, uint32_t vlan, uint32_t vind, bool vlan_on, bool vlvf_bypass);
    int32_t (*set_vlvf)(tesk_hw *hw, uint32_t vlan, uint32_t vind, bool vlan_on, uint32_t *vfta_delta, uint32_t vfta,
                        bool vlvf_bypass);
    int32_t (*init_uta_tables)(tesk_hw *hw);
    void (*set_pool_mac_spoof_check)(tesk_hw *hw, bool enable, uint32_t pool);
    void (*set_pool_vlan_spoof_check)(tesk_hw *hw, bool enable, uint32_t pool);
    int32_t (*cycle_pool_tx_queues)(tesk_hw *hw, uint32_t pool);
    int32_t (*fc_enable)(tesk_hw *hw);
    int32_t (*setup_fc)(tesk_hw *hw);
    void (*fc_autoneg)(tesk_hw *hw);
    // The driver version as four bytes, with the version string the J47
    // form sends (the generic form ignores it).
    int32_t (*set_fw_drv_ver)(tesk_hw *hw, uint8_t maj, uint8_t min, uint8_t build, uint8_t sub, uint16_t len,
                              const char *driver_ver);
    int32_t (*get_thermal_sensor_data)(tesk_hw *hw);
    int32_t (*init_thermal_sensor_thresh)(tesk_hw *hw);
    int32_t (*bypass_rw)(tesk_hw *hw, uint32_t cmd, uint32_t *status);
    bool (*bypass_valid_rd)(uint32_t in_reg, uint32_t out_reg);
    int32_t (*bypass_set)(tesk_hw *hw, uint32_t cmd, uint32_t event, uint32_t action);
    int32_t (*bypass_rd_eep)(tesk_hw *hw, uint32_t addr, uint8_t *value);
    void (*get_priority_to_tc_map)(tesk_hw *hw, uint8_t *map);
    void (*disable_rx)(tesk_hw *hw);
    void (*enable_rx)(tesk_hw *hw);
    void (*set_pool_source_filter)(tesk_hw *hw, bool enable, uint32_t pool);
    void (*set_ethertype_anti_spoofing)(tesk_hw *hw, bool enable, uint32_t pool);
    int32_t (*dmac_update_tcs)(tesk_hw *hw);
    int32_t (*dmac_config_tcs)(tesk_hw *hw);
    int32_t (*dmac_config)(tesk_hw *hw);
    int32_t (*setup_eee)(tesk_hw *hw, bool enable_eee);
    int32_t (*read_kwbx_sb_reg)(tesk_hw *hw, uint32_t reg_addr, uint32_t device_type, uint32_t *data);
    int32_t (*write_kwbx_sb_reg)(tesk_hw *hw, uint32_t reg_addr, uint32_t device_type, uint32_t data);
    void (*disable_mdd)(tesk_hw *hw);
    void (*enable_mdd)(tesk_hw *hw);
    void (*mdd_event)(tesk_hw *hw, uint32_t *vf_bitmap);
    void (*restore_mdd_vf)(tesk_hw *hw, uint32_t vf);
    bool (*get_fw_state_bit)(tesk_hw *hw);
    int32_t (*get_fw_ver)(tesk_hw *hw);
    int32_t (*get_nvm_ver)(tesk_hw *hw, tesk_nvm_ver_info *nvm);
};

#define TESK_MAC_OPERATION_SLOTS 88u
static_assert(sizeof(tesk_mac_operations) == TESK_MAC_OPERATION_SLOTS * sizeof(void (*)()), "one function pointer a slot");

// PHY operations, in slot order (25 slots).
struct tesk_phy_operations {
    int32_t (*identify)(tesk_hw *hw);
    int32_t (*identify_module)(tesk_hw *hw);
    int32_t (*init)(tesk_hw *hw);
    int32_t (*reset)(tesk_hw *hw);
    int32_t (*read_reg)(tesk_hw *hw, uint32_t reg_addr, uint32_t device_type, uint16_t *phy_data);
    int32_t (*write_reg)(tesk_hw *hw, uint32_t reg_addr, uint32_t device_type, uint16_t phy_data);
    int32_t (*read_reg_mdi)(tesk_hw *hw, uint32_t reg_addr, uint32_t device_type, uint16_t *phy_data);
    int32_t (*write_reg_mdi)(tesk_hw *hw, uint32_t reg_addr, uint32_t device_type, uint16_t phy_data);
    int32_t (*setup_link)(tesk_hw *hw);
    int32_t (*setup_internal_link)(tesk_hw *hw);
    int32_t (*setup_link_speed)(tesk_hw *hw, uint32_t speed, bool autoneg_wait_to_complete);
    int32_t (*check_link)(tesk_hw *hw, uint32_t *speed, bool *link_up);
    int32_t (*get_firmware_version)(tesk_hw *hw, uint16_t *firmware_version);
    int32_t (*read_i2c_byte)(tesk_hw *hw, uint8_t byte_offset, uint8_t dev_addr, uint8_t *data);
    int32_t (*write_i2c_byte)(tesk_hw *hw, uint8_t byte_offset, uint8_t dev_addr, uint8_t data);
    int32_t (*read_i2c_sff8472)(tesk_hw *hw, uint8_t byte_offset, uint8_t *sff8472_data);
    int32_t (*read_i2c_eeprom)(tesk_hw *hw, uint8_t byte_offset, uint8_t *eeprom_data);
    int32_t (*write_i2c_eeprom)(tesk_hw *hw, uint8_t byte_offset, uint8_t eeprom_data);
    void (*i2c_bus_clear)(tesk_hw *hw);
    int32_t (*check_overtemp)(tesk_hw *hw);
    int32_t (*set_phy_power)(tesk_hw *hw, bool on);
    int32_t (*enter_low_power_link)(tesk_hw *hw);
    int32_t (*handle_ext_phy_alarms)(tesk_hw *hw);
    int32_t (*read_i2c_byte_unlocked)(tesk_hw *hw, uint8_t byte_offset, uint8_t dev_addr, uint8_t *data);
    int32_t (*write_i2c_byte_unlocked)(tesk_hw *hw, uint8_t byte_offset, uint8_t dev_addr, uint8_t data);
};

#define TESK_PHY_OPERATION_SLOTS 25u
static_assert(sizeof(tesk_phy_operations) == TESK_PHY_OPERATION_SLOTS * sizeof(void (*)()), "one function pointer a slot");

// Link-device operations: a register of the link device over combined I2C,
// with and without the semaphore.
struct tesk_link_operations {
    int32_t (*read_link)(tesk_hw *hw, uint8_t addr, uint16_t reg, uint16_t *val);
    int32_t (*read_link_unlocked)(tesk_hw *hw, uint8_t addr, uint16_t reg, uint16_t *val);
    int32_t (*write_link)(tesk_hw *hw, uint8_t addr, uint16_t reg, uint16_t val);
    int32_t (*write_link_unlocked)(tesk_hw *hw, uint8_t addr, uint16_t reg, uint16_t val);
};

#define TESK_LINK_OPERATION_SLOTS 4u
static_assert(sizeof(tesk_link_operations) == TESK_LINK_OPERATION_SLOTS * sizeof(void (*)()), "one function pointer a slot");

// EEPROM operations, in slot order (13 slots). Offsets and counts are in
// 16-bit words.
struct tesk_eeprom_operations {
    int32_t (*init_params)(tesk_hw *hw);
    int32_t (*read)(tesk_hw *hw, uint16_t offset, uint16_t *data);
    int32_t (*read_buffer)(tesk_hw *hw, uint16_t offset, uint16_t words, uint16_t *data);
    int32_t (*write)(tesk_hw *hw, uint16_t offset, uint16_t data);
    int32_t (*write_buffer)(tesk_hw *hw, uint16_t offset, uint16_t words, uint16_t *data);
    int32_t (*validate_checksum)(tesk_hw *hw, uint16_t *checksum_val);
    int32_t (*update_checksum)(tesk_hw *hw);
    // The checksum word (0 to 0xFFFF), or a negative status.
    int32_t (*calc_checksum)(tesk_hw *hw);
    int32_t (*get_protected_block_size)(tesk_hw *hw, tesk_protected_block *entry, uint16_t *image,
                                        uint32_t image_size);
    int32_t (*get_protected_blocks)(tesk_hw *hw, tesk_protected_block *list, uint32_t *count, uint32_t category_filter,
                                    uint16_t *image, uint32_t image_size);
    int32_t (*read_protected_blocks)(tesk_hw *hw, tesk_protected_block *list, uint32_t list_length, uint16_t *image,
                                     uint32_t image_size);
    int32_t (*write_protected_blocks)(tesk_hw *hw, tesk_protected_block *list, uint32_t list_length, uint16_t *image,
                                      uint32_t image_size);
    int32_t (*read_pba_string)(tesk_hw *hw, uint8_t *pba_num, uint32_t pba_num_size);
};

#define TESK_EEPROM_OPERATION_SLOTS 13u
static_assert(sizeof(tesk_eeprom_operations) == TESK_EEPROM_OPERATION_SLOTS * sizeof(void (*)()), "one function pointer a slot");

// Mailbox operations of one virtual function's record, in slot order; the
// first slot is the record's parameter initializer.
struct tesk_mbx_operations {
    void (*init_params)(tesk_hw *hw);
    void (*release)(tesk_hw *hw, uint16_t mbx_id); // gives up the buffer ownership
    int32_t (*read)(tesk_hw *hw, uint32_t *msg, uint16_t size, uint16_t mbx_id);
    int32_t (*write)(tesk_hw *hw, uint32_t *msg, uint16_t size, uint16_t mbx_id);
    int32_t (*check_for_msg)(tesk_hw *hw, uint16_t mbx_id);
    int32_t (*check_for_ack)(tesk_hw *hw, uint16_t mbx_id);
    int32_t (*check_for_rst)(tesk_hw *hw, uint16_t mbx_id);
    int32_t (*clear)(tesk_hw *hw, uint16_t mbx_id);
};

#define TESK_MBX_OPERATION_SLOTS 8u
static_assert(sizeof(tesk_mbx_operations) == TESK_MBX_OPERATION_SLOTS * sizeof(void (*)()), "one function pointer a slot");

#define TESK_ETH_LENGTH_OF_ADDRESS 6u
#define TESK_MAX_VF_MAILBOXES 64u
// The module type before a module is identified (unknown), and when no
// module is plugged.
#define TESK_SFP_TYPE_UNKNOWN 0xFFFFu
#define TESK_SFP_TYPE_NOT_PRESENT 0xFFFEu
// A PHY type that is not yet identified.
#define TESK_PHY_TYPE_UNKNOWN 0u
// Link checks that wait poll every 100 ms up to this many times.
#define TESK_MAX_LINK_UP_POLLS 90u

// The thermal sensors of the MAC part: where each sits, its last reading
// and its two thresholds, in degrees Celsius.
#define TESK_MAX_SENSORS 3u
struct tesk_thermal_diode_data {
    uint8_t location; // 0: no sensor
    uint8_t temp;
    uint8_t caution_thresh;
    uint8_t max_op_thresh;
};
struct tesk_thermal_sensor_data {
    tesk_thermal_diode_data sensor[TESK_MAX_SENSORS];
};

// Flow-control settings of the MAC part.
struct tesk_fc_info {
    bool fc_autoneg_disabled; // skip flow-control autonegotiation
    uint32_t high_water[8];
    uint32_t low_water[8];
    uint16_t pause_time;
    uint16_t refresh_time;
    bool send_xon;
    bool strict_ieee;
    bool fc_was_autonegged;
    uint32_t current_mode;   // TESK_FC_*
    uint32_t requested_mode; // TESK_FC_*
};

// The multicast table's shadow, in 32-bit words.
#define TESK_MAX_MTA 128u

// DMA coalescing of the J47 generation.
struct tesk_dmac_settings {
    uint16_t watchdog_timer; // µs; 0 leaves coalescing off
    bool fcoe_en;
    uint32_t link_speed;     // TESK_LINK_SPEED_*
    uint8_t fcoe_tc;
    uint8_t num_tcs;
};

struct tesk_mac_info {
    tesk_mac_operations ops;
    tesk_mac_type type;
    uint8_t perm_addr[TESK_ETH_LENGTH_OF_ADDRESS];
    uint8_t addr[TESK_ETH_LENGTH_OF_ADDRESS];
    uint8_t san_addr[TESK_ETH_LENGTH_OF_ADDRESS];
    uint32_t mcft_size;    // multicast table, in 32-bit registers
    uint32_t vft_size;     // VLAN filter table, in 32-bit registers
    uint32_t num_rar_entries;
    uint32_t rar_highwater; // receive-address entries in use
    uint32_t rx_pb_size;    // receive packet buffer, KB
    uint32_t max_tx_queues;
    uint32_t max_rx_queues;
    uint32_t max_msix_vectors;
    bool fw_manageability_present;
    bool semaphore_register_writable; // no SMBI/SWESMBI handshake: it always counts as granted
    bool fpga_platform;               // emulated (FPGA) platform
    bool get_link_status;             // virtual function: the link must be asked of the PF again
    uint32_t saved_link_control;      // the saved link-control words, with their saved flag
    uint32_t saved_link_control_2;
    bool saved_link_control_valid;
    uint32_t max_link_up_polls;
    uint8_t led_link_act;      // LED showing link activity
    tesk_fc_info fc;
    uint32_t san_mac_rar_index; // receive-address entry reserved for the SAN address
    uint16_t wwnn_prefix;       // world-wide node and port name prefixes (J23 reset)
    uint16_t wwpn_prefix;
    bool tx_laser_flap_pending; // the next dual-rate link set-up flaps the transmit laser
    bool thermal_sensor_enabled; // the firmware reports the thermal sensor
    tesk_thermal_sensor_data thermal_sensor_data;
    uint32_t flags;              // TESK_FLAGS_*
    // ---- Receive filters ----
    uint32_t rar_used_count;      // receive-address entries the unicast list fills (the first is the own address)
    uint32_t overflow_promisc;    // unicast addresses that found no entry
    bool user_set_promisc;        // the user put the port in unicast promiscuous mode
    uint32_t mc_filter_type;      // 0-3: which destination bits the multicast hash takes
    uint32_t num_mc_addrs;
    uint32_t mta_in_use;          // multicast hash bits set
    uint32_t mta_shadow[TESK_MAX_MTA];
    // Set by start when the board's module presence must be checked before
    // its link is believed (read by the link check).
    bool module_presence_check;
    tesk_dmac_settings dmac_config;
};

// MAC flags: the PCIe primary failed to quiesce, so the next MAC reset is
// done twice.
#define TESK_FLAGS_DOUBLE_RESET_REQUIRED 0x01u

struct tesk_phy_info {
    tesk_phy_operations ops;
    uint32_t type;        // PHY type; 0 unknown
    uint32_t id;          // PHY identifier; 0 until identified
    uint32_t sfp_type;    // module type; TESK_SFP_TYPE_UNKNOWN until identified
    uint32_t media_type;
    uint32_t smart_speed; // 0 automatic, 1 on, 2 off
    bool multispeed_fiber;
    uint32_t addr;        // MDIO address
    bool sfp_setup_needed;
    uint32_t revision;
    uint32_t phy_semaphore_mask;
    bool reset_disable;
    uint32_t autoneg_advertised;
    uint32_t speeds_supported;
    uint32_t eee_speeds_supported;
    uint32_t eee_speeds_advertised;
    bool smart_speed_active;
    bool qsfp_shared_i2c; // the module I2C bus is shared: request and grant it (device 0x1558)
    bool reset_if_overtemp;
    uint32_t nw_mng_if_sel;
    // Alarm handling of an external PHY: bit 0 set keeps the link checks
    // from reading and acting on the PHY's alarms (nothing sets it today).
    uint32_t alarm_flags;
};
#define TESK_PHY_ALARM_FLAG_SKIP 0x1u

struct tesk_link_info {
    tesk_link_operations ops;
    uint8_t addr; // the link device's I2C address
};

struct tesk_eeprom_info {
    tesk_eeprom_operations ops;
    uint32_t type;             // EEPROM type; 0 unknown
    uint16_t word_size;        // size in 16-bit words
    uint16_t semaphore_delay;  // ms
    uint16_t address_bits;
    uint16_t word_page_size;
};

struct tesk_bus_info {
    uint32_t speed;
    uint32_t width;
    uint32_t type;
    uint16_t func;    // PCI function of this port (the J63 PF context)
    uint8_t lan_id;   // port number, 0 or 1
    uint8_t instance_id; // the port-instance bit (device 0x15CE)
};

struct tesk_mbx_stats {
    uint32_t msgs_tx;
    uint32_t msgs_rx;
    uint32_t acks;
    uint32_t reqs;
    uint32_t rsts;
};

struct tesk_mbx_info {
    tesk_mbx_operations ops;
    tesk_mbx_stats stats;
    uint32_t timeout;    // poll count (2000)
    uint32_t udelay;     // poll delay in µs (500)
    uint32_t vf_mailbox; // VF side: the read-to-clear bits of the mailbox control register seen so far
    uint16_t size;       // mailbox size in 32-bit words (16)
};

// ---- J63 NVM information ---------------------------------------------------------------
// What tesk_init_nvm learns of the J63 flash: its size, the two banks of
// each area and which is active, and the versions of the active banks.

// The NVM version record of a bank.
struct tesk_nvm_ver_info {
    uint32_t eetrack; // ETrack identifier (Shadow-RAM words 0x2D low, 0x2E high)
    uint32_t srev;    // the bank's security revision
    uint8_t major;
    uint8_t minor;
};

// The netlist record: the fields of the netlist's identification block.
struct tesk_netlist_info {
    uint32_t major;    // block byte 4
    uint32_t minor;    // block byte 8
    uint32_t type;     // block byte 12
    uint32_t rev;      // block byte 16
    uint32_t hash;     // block byte 48
    uint16_t cust_ver; // block byte 94
};

// Bank values: 1 the first bank, 2 the second.
#define TESK_NVM_BANK_FIRST 1u
#define TESK_NVM_BANK_SECOND 2u

// The three two-bank areas: where their first bank starts (bytes), how
// large one bank is (bytes) and which bank is active.
struct tesk_bank_info {
    uint32_t nvm_ptr;
    uint32_t nvm_size;
    uint32_t orom_ptr;
    uint32_t orom_size;
    uint32_t netlist_ptr;
    uint32_t netlist_size;
    uint32_t nvm_bank;
    uint32_t orom_bank;
    uint32_t netlist_bank;
};

struct tesk_nvm_info {
    uint32_t flash_size;    // bytes
    uint16_t sr_words;      // Shadow-RAM size in words (register 0xB6100)
    uint8_t blank_nvm_mode; // the flash was found in blank mode
    tesk_bank_info banks;
    tesk_nvm_ver_info nvm;         // the active NVM bank's version
    tesk_netlist_info netlist;     // the active netlist bank's record
};

// ---- J63 link information ------------------------------------------------------------
// What the firmware's get-link-information command (0x0607) answered last,
// field by field, as the hardware record keeps it.
struct tesk_link_status {
    uint64_t phy_type_low;
    uint64_t phy_type_high;
    uint8_t topo_media_conflict;
    uint16_t max_frame_size;
    uint16_t link_speed;   // the firmware's speed code (0x01 10 Mb/s ... 0x20 10 Gb/s)
    uint16_t req_speeds;
    uint8_t link_cfg_err;
    uint8_t lse_ena;       // link-status events enabled by the last request
    uint8_t link_info;     // bit 0 link up, bit 6 media available
    uint8_t an_info;       // bit 0 autonegotiation done, bit 5 transmit pause, bit 6 receive pause
    uint8_t ext_info;      // bit 0 PHY temperature alarm
    uint8_t fec_info;
    uint8_t pacing;        // answer byte 8 with bits 0-2 cleared
    uint8_t module_type[3];
    uint8_t cfg;
};

// The J63 PHY as the firmware reports it: the current and previous link
// information, the refresh request, the PHY types of the media report and
// the last configuration written.
struct tesk_j63_phy_state {
    tesk_link_status link_info;
    tesk_link_status link_info_old;
    bool get_link_info; // refresh before the next link-status read
    uint64_t phy_type_low;  // from the capabilities with media (report mode 2)
    uint64_t phy_type_high;
    uint64_t curr_user_phy_type_low;  // the last configuration written
    uint64_t curr_user_phy_type_high;
    uint8_t curr_user_cfg[8];         // its bytes after the two masks
    uint16_t sw_expander_handle;      // the I/O expander's node handle; 0 not yet looked up
};

struct tesk_hw {
    uint8_t *csr_base;              // mapped register window; null on the I/O routes
    KEP_ADAPTER_STRUCTURE *back;    // the owning adapter record: every register access goes through it
    tesk_mac_info mac;
    tesk_phy_info phy;
    tesk_link_info link;
    tesk_eeprom_info eeprom;
    tesk_bus_info bus;
    tesk_mbx_info mbx[TESK_MAX_VF_MAILBOXES];
    const tesk_reg_values *reg_values;
    uint16_t device_id;
    uint16_t vendor_id;
    uint16_t subsystem_device_id;
    uint16_t subsystem_vendor_id;
    uint8_t revision_id;
    bool adapter_stopped;
    bool force_full_reset;          // reset with the link-reset bit even when the link is up
    bool wol_enabled;               // wake-on-LAN is on: low-power link-up keeps a link
    bool allow_untested_modules;    // accept unlisted optical modules, with a warning
    bool tools_aci_mode;            // J63: command traffic goes through the tools' register window
    // ---- J63 command interface: firmware version, last status, lock, capabilities ----
    // Filled by the get-version command (tesk_aci_get_fw_ver).
    uint8_t api_branch;
    uint8_t api_maj_ver;
    uint8_t api_min_ver;
    uint8_t api_patch;
    uint8_t fw_branch;
    uint8_t fw_maj_ver;
    uint8_t fw_min_ver;
    uint8_t fw_patch;
    uint32_t fw_build;
    // 0 after success or a transport failure, 12 when the interface was
    // busy, else the retval the firmware returned.
    uint32_t aci_last_status;
    tesk_lock aci_lock;
    tesk_hw_dev_caps dev_caps;
    tesk_hw_func_caps func_caps;
    // tesk_disable_rx_J63 found (and cleared) bit 0 of register 0x8220.
    bool rx_pause_was_set;
    // J63: the flash and its banks, filled by tesk_init_nvm.
    tesk_nvm_info flash;
    // J63: the firmware-managed PHY and the link it reports.
    tesk_j63_phy_state j63_phy;
    // J63 firmware logging: the configuration last set or read (its options
    // also tell whether the host is registered for log events), and whether
    // the firmware offers logging at all (decided at initialisation).
    tesk_fwlog_cfg fwlog_cfg;
    uint8_t fwlog_support_ena;
    // J63 clock unit: its part number once found in the netlist.
    uint8_t cgu_part_number;
};
