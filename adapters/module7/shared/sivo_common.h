// Hardware initialization of the 100-gigabit shared code: the MAC type of a
// PCI device ID, bring-up and release of the shared code on one function,
// the device resets, the platform type, the device-class predicates, the
// firmware and API version query with its predicates, and the commands of
// the bring-up (MAC addresses, driver version, queue shutdown, PF context).
#pragma once

#include <cstdint>

struct sivo_hw;
struct sivo_cmd_details;
struct sivo_ctrlq;


// Shared-code MAC types.
enum : uint32_t {
    SIVO_MAC_UNKNOWN = 0,
    SIVO_MAC_TYPE_1 = 1,
    SIVO_MAC_TYPE_2 = 2,
    SIVO_MAC_TYPE_3 = 3,
    SIVO_MAC_TYPE_4 = 4,
    SIVO_MAC_TYPE_5 = 5,
    SIVO_MAC_TYPE_6 = 6,
};

// Platform types (low byte of register 0x9DDC4; 0 reads as undefined and counts as 6).
enum : uint32_t {
    SIVO_PLATFORM_SILICON = 1,
    SIVO_PLATFORM_QUBREL = 2,
    SIVO_PLATFORM_FPGA = 3,
    SIVO_PLATFORM_HAPS = 4,
    SIVO_PLATFORM_ZEBU = 5,
    SIVO_PLATFORM_VELOCE = 6,
};

// Reset requests of sivo_reset.
enum : uint32_t {
    SIVO_RESET_CORER = 1,
    SIVO_RESET_GLOBR = 2,
    SIVO_RESET_EMPR = 3,
    SIVO_RESET_PFR = 4,
};

// Admin commands of the bring-up.
constexpr uint16_t SIVO_AQC_OPC_GET_VER = 0x0001;
constexpr uint16_t SIVO_AQC_OPC_DRIVER_VER = 0x0002;
constexpr uint16_t SIVO_AQC_OPC_SET_PF_CONTEXT = 0x0004;
constexpr uint16_t SIVO_AQC_OPC_MANAGE_MAC_READ = 0x0107;
constexpr uint16_t SIVO_AQC_OPC_MANAGE_MAC_WRITE = 0x0108;
constexpr uint16_t SIVO_AQC_OPC_0110 = 0x0110;
constexpr uint16_t SIVO_AQC_OPC_02A4 = 0x02A4;
constexpr uint16_t SIVO_AQC_OPC_0682 = 0x0682;

// The driver version the driver-version command reports.
constexpr uint32_t SIVO_DRIVER_STRING_LEN = 32;
struct sivo_driver_ver {
    uint32_t driver_version;
    uint8_t driver_string[SIVO_DRIVER_STRING_LEN];
};

// Bring-up and release.
int32_t sivo_init_hw(sivo_hw *hw);
void sivo_release_hw(sivo_hw *hw);
// Alias of the release named by the adapter module.
inline void sivo_deinit_hw(sivo_hw *hw) { sivo_release_hw(hw); }
int32_t sivo_set_mac_type(sivo_hw *hw);
uint32_t sivo_get_platform_type(sivo_hw *hw);

// Resets.
int32_t sivo_reset(sivo_hw *hw, uint32_t req);
int32_t sivo_wait_reset_done(sivo_hw *hw);

// Device-class predicates.
bool sivo_is_sideband_supported(sivo_hw *hw);
bool sivo_is_mac_type_2(sivo_hw *hw);
bool sivo_is_mac_type_3(sivo_hw *hw);
bool sivo_is_ts_board(sivo_hw *hw);
bool sivo_is_dev_class_a(sivo_hw *hw);
bool sivo_is_dev_class_b(sivo_hw *hw);
bool sivo_is_dev_class_c(sivo_hw *hw);

// Firmware and API versions.
int32_t sivo_aq_get_fw_ver(sivo_hw *hw, sivo_cmd_details *cd);
bool sivo_fw_supports_lenient_mode(sivo_hw *hw);
bool sivo_fw_supports_phy_caps_mode_8(sivo_hw *hw);
bool sivo_fw_supports_api_1_7_1(sivo_hw *hw);
bool sivo_fw_supports_mac_cfg_flag(sivo_hw *hw);
bool sivo_fw_supports_fw_7_1_2(sivo_hw *hw);

// Commands of the bring-up.
int32_t sivo_aq_report_driver_version(sivo_hw *hw, const sivo_driver_ver *dv, sivo_cmd_details *cd);
int32_t sivo_aq_opcode_02a4(sivo_hw *hw);
int32_t sivo_aq_opcode_0682(sivo_hw *hw, uint16_t arg1, uint16_t arg2, uint16_t arg3, uint32_t *result);
int32_t sivo_aq_set_pf_context(sivo_hw *hw, uint8_t pf_ctx, sivo_cmd_details *cd);
int32_t sivo_aq_queue_shutdown(sivo_hw *hw, sivo_ctrlq *cq, bool unloading);
void sivo_aq_opcode_0110(sivo_hw *hw);
void sivo_default_dev_reg_init(sivo_hw *hw);
int32_t sivo_aq_manage_mac_read(sivo_hw *hw, void *buf, uint16_t buf_size, sivo_cmd_details *cd);
int32_t sivo_aq_manage_mac_write(sivo_hw *hw, uint8_t lport, const uint8_t *mac_addr, uint8_t flags,
                                 sivo_cmd_details *cd);

// Switch-information records of the filter management.
int32_t sivo_init_fltr_mgmt(sivo_hw *hw);
void sivo_cleanup_filter_mgmt(sivo_hw *hw);
