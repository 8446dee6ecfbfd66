// The embedded MACs' PHY: identification by board, the SFP module check,
// and the PHY-operation initializer that picks the register access, the
// link routines of the PHY type and the MAC link routines of the media.
// The initializer runs again at every reset, so a module change re-selects
// the link routines.
#include "tesk_common.h"
#include "tesk_j47_features.h"
#include "tesk_j47em_ops.h"
#include "tesk_port_services.h"
#include "tesk_sfp.h"

namespace {
constexpr uint16_t kKrDevices[] = {0x15A7, 0x15AB, 0x15C2, 0x15C3};
constexpr uint16_t kKx4Device = 0x15AA;
constexpr uint16_t k1000BaseTDevice = 0x15AE;
constexpr uint16_t kXfiDevice = 0x15B0;
constexpr uint16_t kRetimerSfpDevice = 0x15AC;
constexpr uint16_t kSfpDevice = 0x15C4;
constexpr uint16_t kSfpPhyDevice = 0x15CE;
constexpr uint16_t kCopperDevices[] = {0x15AD, 0x15C8};
constexpr uint16_t kFirmwarePhyDevices[] = {0x15E4, 0x15E5};
constexpr uint16_t kJ47aPhyDevices[] = {0x15C8, 0x15CE};
constexpr uint16_t kSfpMacLinkJ47a[] = {0x15C4, 0x15CE};

void SetLanId(tesk_hw *hw)
{
    if (hw->mac.ops.set_lan_id != nullptr) {
        hw->mac.ops.set_lan_id(hw);
    }
}
} // namespace

int32_t tesk_phy_read_not_supported(tesk_hw *, uint32_t, uint32_t, uint16_t *) { return TESK_NOT_IMPLEMENTED; }

int32_t tesk_phy_write_not_supported(tesk_hw *, uint32_t, uint32_t, uint16_t) { return TESK_NOT_IMPLEMENTED; }

int32_t tesk_supported_sfp_modules_J47em(tesk_hw *hw, bool *linear)
{
    switch (hw->phy.sfp_type) {
    case TESK_SFP_TYPE_DA_CU_CORE0:
    case TESK_SFP_TYPE_DA_CU_CORE1:
        *linear = true;
        return TESK_SUCCESS;
    case TESK_SFP_TYPE_SRLR_CORE0:
    case TESK_SFP_TYPE_SRLR_CORE1:
    case TESK_SFP_TYPE_DA_ACT_LMT_CORE0:
    case TESK_SFP_TYPE_DA_ACT_LMT_CORE1:
    case TESK_SFP_TYPE_1G_SX_CORE0:
    case TESK_SFP_TYPE_1G_SX_CORE1:
    case TESK_SFP_TYPE_1G_LX_CORE0:
    case TESK_SFP_TYPE_1G_LX_CORE1:
        *linear = false;
        return TESK_SUCCESS;
    case TESK_SFP_TYPE_NOT_PRESENT:
        return TESK_ERR_SFP_NOT_PRESENT;
    default:
        return TESK_ERR_SFP_NOT_SUPPORTED;
    }
}

int32_t tesk_identify_sfp_module_J47em(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    const int32_t status = tesk_identify_module_generic(hw);
    if (status != TESK_SUCCESS) {
        return status;
    }
    bool linear = false;
    return tesk_supported_sfp_modules_J47em(hw, &linear);
}

int32_t tesk_identify_phy_j47em(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    SetLanId(hw);
    (void)tesk_read_mng_if_sel_j47em(hw);
    const uint16_t id = hw->device_id;
    if (tesk_device_listed(kKrDevices, id)) {
        hw->phy.type = TESK_PHY_TYPE_KR;
    } else if (id == kKx4Device) {
        hw->phy.type = TESK_PHY_TYPE_KX4;
    } else if (id == k1000BaseTDevice) {
        hw->phy.type = TESK_PHY_TYPE_EXT_1000BASE_T;
    } else if (id == kXfiDevice) {
        hw->phy.type = TESK_PHY_TYPE_XFI;
    } else if (id == kRetimerSfpDevice) {
        tesk_setup_i2c_mux_pins_j47em(hw);
        tesk_check_cs4227(hw);
        return tesk_identify_sfp_module_J47em(hw);
    } else if (id == kSfpDevice) {
        return tesk_identify_sfp_module_J47em(hw);
    } else if (id == kSfpPhyDevice) {
        const int32_t status = tesk_identify_sfp_module_J47em(hw);
        if (status != TESK_SUCCESS) {
            hw->phy.type = TESK_PHY_TYPE_SFP_UNIDENTIFIED;
        }
        return status;
    } else if (tesk_device_listed(kCopperDevices, id)) {
        return tesk_identify_phy_generic(hw);
    } else if (tesk_device_listed(kFirmwarePhyDevices, id)) {
        hw->phy.type = TESK_PHY_TYPE_FW;
        hw->phy.phy_semaphore_mask |= tesk_port_phy_semaphore(hw);
    }
    return TESK_SUCCESS;
}

void tesk_init_mac_link_ops_J47em(tesk_hw *hw)
{
    tesk_mac_operations &mac = hw->mac.ops;
    const uint16_t id = hw->device_id;
    switch (tesk_get_media_type(hw)) {
    case TESK_MEDIA_TYPE_COPPER_PHY:
        if (id == k1000BaseTDevice) {
            break;
        }
        if (hw->mac.type == tesk_mac_J47EM_x) {
            mac.setup_link = tesk_setup_mac_link_t_J47em;
            mac.check_link = tesk_check_link_t_J47em;
        } else if (tesk_device_listed(kFirmwarePhyDevices, id)) {
            mac.setup_link = tesk_setup_sgmii_fw_link_j47em_a;
            mac.check_link = tesk_check_mac_link_generic;
        } else {
            mac.setup_link = tesk_setup_mac_link_t_J47em;
        }
        break;
    case TESK_MEDIA_TYPE_BACKPLANE:
        if (hw->phy.type == TESK_PHY_TYPE_SGMII) {
            mac.setup_link = tesk_setup_sgmii_link_j47em_a;
        }
        break;
    case TESK_MEDIA_TYPE_FIBER:
        mac.disable_tx_laser = nullptr;
        mac.enable_tx_laser = nullptr;
        mac.flap_tx_laser = nullptr;
        mac.setup_link = tesk_setup_mac_link_multispeed_fiber;
        mac.set_rate_select_speed = tesk_set_soft_rate_select_speed;
        mac.setup_mac_link =
            tesk_device_listed(kSfpMacLinkJ47a, id) ? tesk_setup_mac_link_sfp_j47a : tesk_setup_mac_link_sfp_j47em;
        break;
    default:
        break;
    }
}

int32_t tesk_init_phy_ops_J47em(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    tesk_phy_operations &phy = hw->phy.ops;
    const uint16_t id = hw->device_id;
    SetLanId(hw);
    (void)tesk_read_mng_if_sel_j47em(hw);
    if (tesk_get_media_type(hw) == TESK_MEDIA_TYPE_FIBER) {
        hw->phy.phy_semaphore_mask = TESK_GSSR_SFP_PORT_MASK;
        tesk_setup_i2c_mux_pins_j47em(hw);
        phy.identify_module = tesk_identify_sfp_module_J47em;
    }
    if (id == kRetimerSfpDevice) {
        hw->phy.phy_semaphore_mask = TESK_GSSR_SFP_PORT_MASK;
    } else if (id == k1000BaseTDevice) {
        phy.read_reg_mdi = tesk_read_phy_reg_mdi_22;
        phy.write_reg_mdi = tesk_write_phy_reg_mdi_22;
    } else if (tesk_device_listed(kJ47aPhyDevices, id)) {
        phy.read_reg = tesk_read_phy_reg_j47a;
        phy.write_reg = tesk_write_phy_reg_j47a;
        hw->phy.phy_semaphore_mask |= tesk_port_phy_semaphore(hw);
    } else if (tesk_device_listed(kFirmwarePhyDevices, id)) {
        phy.read_reg_mdi = tesk_read_phy_reg_mdi_22;
        phy.write_reg_mdi = tesk_write_phy_reg_mdi_22;
        phy.read_reg = tesk_read_phy_reg_j47a;
        phy.write_reg = tesk_write_phy_reg_j47a;
        phy.check_overtemp = tesk_check_overtemp_fw_j47em_a;
        hw->phy.phy_semaphore_mask |= tesk_port_phy_semaphore(hw);
    }
    const int32_t status = phy.identify != nullptr ? phy.identify(hw) : TESK_NOT_IMPLEMENTED;
    tesk_init_mac_link_ops_J47em(hw);
    if (hw->phy.sfp_type != TESK_SFP_TYPE_UNKNOWN) {
        phy.reset = nullptr;
    }
    switch (hw->phy.type) {
    case TESK_PHY_TYPE_KR:
    case TESK_PHY_TYPE_KX4:
    case TESK_PHY_TYPE_XFI:
        phy.setup_link = hw->phy.type == TESK_PHY_TYPE_KR    ? tesk_setup_internal_link_kr_j47em
                         : hw->phy.type == TESK_PHY_TYPE_KX4 ? tesk_setup_kx4_link_j47em
                                                             : nullptr;
        phy.read_reg = tesk_phy_read_not_supported;
        phy.write_reg = tesk_phy_write_not_supported;
        break;
    case TESK_PHY_TYPE_EXT_10GBASE_T:
        phy.setup_internal_link = tesk_setup_internal_link_t_j47em;
        phy.handle_ext_phy_alarms = tesk_handle_ext_phy_alarms_t_j47em;
        phy.reset = tesk_reset_phy_t_j47em;
        if (hw->mac.type == tesk_mac_J47EM_x &&
            (tesk_read_reg(hw, TESK_EXT_PHY_CONFIG) & TESK_EXT_PHY_CONFIG_LPLU_MASK) == 0) {
            phy.enter_low_power_link = tesk_enter_lplu_t_j47em;
        }
        break;
    case TESK_PHY_TYPE_EXT_1000BASE_T:
        phy.setup_link = nullptr;
        phy.reset = nullptr;
        break;
    case TESK_PHY_TYPE_SGMII:
        phy.setup_link = nullptr;
        break;
    case TESK_PHY_TYPE_FW:
        phy.setup_link = tesk_setup_fw_link;
        phy.reset = tesk_reset_phy_fw_j47em_a;
        break;
    default:
        break;
    }
    return status;
}

int32_t tesk_setup_sfp_modules_J47em(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    bool linear = false;
    const int32_t status = tesk_supported_sfp_modules_J47em(hw, &linear);
    if (status != TESK_SUCCESS) {
        return status;
    }
    tesk_init_mac_link_ops_J47em(hw);
    hw->phy.ops.reset = nullptr;
    return TESK_SUCCESS;
}
