// PHY parameters of the server family: the PHY operations common to the
// family, the register road (MDIO or the SGMII I2C path), the PHY's
// identification and the table of supported PHYs with the operations each
// one gets.
#include "fumo_q60_phy.h"

#include "fumo_api.h"
#include "fumo_generic.h"
#include "fumo_phy.h"
#include "fumo_phy_link.h"
#include "fumo_q60.h"
#include "fumo_q60_nvm.h"
#include "fumo_q60_phy_i.h"

#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_time.h"

using namespace fumo_q60_phy_regs;

namespace {

constexpr uint32_t kResetDelayUs = 100;
constexpr uint16_t kAutonegMask = 0x2F;
constexpr uint32_t kDefaultPhyAddress = 1;
constexpr uint32_t kSgmiiSettleMs = 300;
constexpr uint16_t kMediaSwapModeFiberCopper = 2;
constexpr uint16_t kMediaSwapModeFiberCopperAuto = 3;

void Trace(const char *Function) { KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", Function); }

// Turns the copper/fiber media-swap link check on when the PHY's MAC
// interface mode (page 2, register 16, bits 9-7) is one of the two modes
// that switch between copper and fiber. The page is left at 2.
int32_t DetectMediaSwap(fumo_hw *hw)
{
    int32_t status = fumo_write_phy_reg(hw, kPhyM88Page, kPhyM88PageMacControl);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    uint16_t control = 0;
    status = fumo_read_phy_reg(hw, kPhyM88MacControl, &control);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    const uint16_t mode = static_cast<uint16_t>((control & kPhyM88ModeMask) >> kPhyM88ModeShift);
    if (mode == kMediaSwapModeFiberCopper || mode == kMediaSwapModeFiberCopperAuto) {
        hw->mac.ops.check_for_link = fumo_check_for_link_media_swap;
    }
    return FUMO_SUCCESS;
}

// One supported PHY: its type and the operations it gets; a null operation
// keeps what was installed before.
struct SupportedPhy {
    uint32_t Id;
    uint32_t Type;
    int32_t (*CheckPolarity)(fumo_hw *hw);
    int32_t (*GetInfo)(fumo_hw *hw);
    int32_t (*GetCableLength)(fumo_hw *hw);
    int32_t (*SetD0LpluState)(fumo_hw *hw, bool active);
    int32_t (*SetD3LpluState)(fumo_hw *hw, bool active);
    int32_t (*ForceSpeedDuplex)(fumo_hw *hw);
    int32_t (*ExtraStep)(fumo_hw *hw);
};

// clang-format off
const SupportedPhy kSupportedPhys[] = {
    {FUMO_Q60_PHY_ID_M88_INTERNAL, kPhyTypeM88Internal, fumo_check_polarity_m88, fumo_get_phy_info_m88,
     fumo_get_cable_length_m88_gen2, fumo_set_d0_lplu_state_Q64, fumo_set_d3_lplu_state_Q64, fumo_phy_force_speed_duplex_m88, nullptr},
    {FUMO_Q60_PHY_ID_M88_SWAP, kPhyTypeM88, fumo_check_polarity_m88, fumo_get_phy_info_m88,
     fumo_get_cable_length_m88_gen2, nullptr, nullptr, fumo_phy_force_speed_duplex_m88, DetectMediaSwap},
    {FUMO_Q60_PHY_ID_M88_CC0, kPhyTypeM88, fumo_check_polarity_m88, fumo_get_phy_info_m88,
     fumo_get_cable_length_m88_gen2, nullptr, nullptr, fumo_phy_force_speed_duplex_m88, nullptr},
    {FUMO_Q60_PHY_ID_M88_CD0, kPhyTypeM88, fumo_check_polarity_m88, fumo_get_phy_info_m88,
     nullptr, nullptr, nullptr, nullptr, nullptr},
    {FUMO_Q60_PHY_ID_M88_DC0, kPhyTypeM88, fumo_check_polarity_m88, fumo_get_phy_info_m88,
     fumo_get_cable_length_m88_gen2, nullptr, nullptr, fumo_phy_force_speed_duplex_m88, nullptr},
    {FUMO_Q60_PHY_ID_M88_DF0, kPhyTypeM88, fumo_check_polarity_m88, fumo_get_phy_info_m88,
     fumo_get_cable_length_m88_gen2, nullptr, nullptr, fumo_phy_force_speed_duplex_m88, nullptr},
    {FUMO_Q60_PHY_ID_M88E1512, kPhyTypeM88, fumo_check_polarity_m88, fumo_get_phy_info_m88,
     fumo_get_cable_length_m88_gen2, nullptr, nullptr, fumo_phy_force_speed_duplex_m88, fumo_initialize_M88E1512_phy},
    {FUMO_Q60_PHY_ID_M88E1543, kPhyTypeM88, fumo_check_polarity_m88, fumo_get_phy_info_m88,
     fumo_get_cable_length_m88_gen2, nullptr, nullptr, fumo_phy_force_speed_duplex_m88, fumo_initialize_M88E1543_phy},
    {FUMO_Q60_PHY_ID_Q64_INTERNAL, kPhyTypeQ64Internal, fumo_check_polarity_Q63, fumo_get_phy_info_Q63,
     fumo_get_cable_length_Q63, fumo_set_d0_lplu_state_Q64, fumo_set_d3_lplu_state_Q64, fumo_phy_force_speed_duplex_Q63, nullptr},
    {FUMO_Q60_PHY_ID_Q64_INTERNAL_2, kPhyTypeQ64Internal, fumo_check_polarity_Q63, fumo_get_phy_info_Q63,
     fumo_get_cable_length_Q63, fumo_set_d0_lplu_state_Q64, fumo_set_d3_lplu_state_Q64, fumo_phy_force_speed_duplex_Q63, nullptr},
    {FUMO_Q60_PHY_ID_KYT, kPhyTypeKyt3, fumo_check_polarity_kyt, fumo_get_phy_info_kyt,
     fumo_get_cable_length_kyt_2, fumo_set_d0_lplu_state_Q60, fumo_set_d3_lplu_state_generic, fumo_phy_force_speed_duplex_kyt, nullptr},
    {FUMO_Q60_PHY_ID_KYT_2, kPhyTypeKyt3, fumo_check_polarity_kyt, fumo_get_phy_info_kyt,
     fumo_get_cable_length_kyt_2, fumo_set_d0_lplu_state_Q60, fumo_set_d3_lplu_state_generic, fumo_phy_force_speed_duplex_kyt, nullptr},
};
// clang-format on

const SupportedPhy *FindSupportedPhy(uint32_t Id)
{
    for (const SupportedPhy &row : kSupportedPhys) {
        if (row.Id == Id) {
            return &row;
        }
    }
    return nullptr;
}

// A pre-silicon (FPGA) platform carries the generation's internal PHY, whose
// identifier registers it does not model: the identity is set, not read.
void SetPreSiliconPhyIdentity(fumo_hw *hw)
{
    hw->phy.id = FUMO_Q60_PHY_ID_Q64_INTERNAL;
    hw->phy.revision = 0;
}

// The register pair by road: the SGMII (I2C) pair for an SGMII PHY that is
// not on MDIO, otherwise the MAC type's MDIO pair.
void InstallRegisterAccess(fumo_hw *hw)
{
    fumo_phy_ops &ops = hw->phy.ops;
    if (fumo_sgmii_active(hw) && !fumo_sgmii_uses_mdio_Q60(hw)) {
        ops.read_reg = fumo_read_phy_reg_sgmii_Q60;
        ops.write_reg = fumo_write_phy_reg_sgmii_Q60;
        return;
    }
    switch (hw->mac.type) {
    case fumo_Q70:
    case fumo_Q70_flashless:
        ops.read_reg = fumo_read_phy_reg_q79;
        ops.write_reg = fumo_write_phy_reg_q79;
        break;
    case fumo_Q64:
    case fumo_Q73:
    case fumo_Q74:
        ops.read_reg = fumo_read_phy_reg_Q64;
        ops.write_reg = fumo_write_phy_reg_Q64;
        break;
    default:
        ops.read_reg = fumo_read_phy_reg_kyt;
        ops.write_reg = fumo_write_phy_reg_kyt;
        break;
    }
}

// The SGMII PHY's address on the I2C road: the first of addresses 1..7 whose
// identifier register answers the m88 vendor half. CTRL_EXT is restored
// whatever the outcome.
int32_t FindSgmiiPhyOverI2c(fumo_hw *hw)
{
    const uint32_t ctrlExt = fumo_read_reg(hw, kCtrlExt);
    fumo_write_reg(hw, kCtrlExt, ctrlExt & ~kCtrlExtSdp3Data);
    fumo_write_flush(hw);
    KepDelayMilliseconds(kSgmiiSettleMs);

    bool found = false;
    for (uint32_t address = kSgmiiFirstPhyAddress; address <= kSgmiiLastPhyAddress; address++) {
        hw->phy.addr = address;
        uint16_t vendor = 0;
        if (fumo_read_phy_reg_sgmii_Q60(hw, kPhyIdHigh, &vendor) == FUMO_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Vendor ID 0x%08X read at address %u\n", "fumo_get_phy_id_Q60",
                          static_cast<uint32_t>(vendor), address);
            if (vendor == FUMO_Q60_PHY_VENDOR_M88) {
                found = true;
                break;
            }
        } else {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: PHY address %u was unreadable\n", "fumo_get_phy_id_Q60", address);
        }
    }
    if (!found) {
        hw->phy.addr = 0;
        fumo_write_reg(hw, kCtrlExt, ctrlExt);
        return FUMO_ERR_PHY;
    }
    const int32_t status = fumo_get_phy_id(hw);
    fumo_write_reg(hw, kCtrlExt, ctrlExt);
    return status;
}

} // namespace

int32_t fumo_get_phy_id_Q60(fumo_hw *hw)
{
    Trace(__func__);
    // Q74 reads the identifier once first, at whatever address it has.
    if (hw->mac.type == fumo_Q74) {
        (void)fumo_get_phy_id(hw);
    }
    if (!fumo_sgmii_active(hw)) {
        hw->phy.addr = kDefaultPhyAddress;
        return fumo_get_phy_id(hw);
    }
    if (fumo_sgmii_uses_mdio_Q60(hw)) {
        uint32_t config = 0;
        switch (hw->mac.type) {
        case fumo_Q60:
        case fumo_Q61:
            config = fumo_read_reg(hw, kMdic);
            break;
        case fumo_Q64:
        case fumo_Q73:
        case fumo_Q74:
        case fumo_Q70:
        case fumo_Q70_flashless:
            config = fumo_read_reg(hw, kMdicnfg);
            break;
        default:
            return FUMO_ERR_PHY;
        }
        hw->phy.addr = (config & kMdioPhyAddressMask) >> kMdioPhyAddressShift;
        return fumo_get_phy_id(hw);
    }
    return FindSgmiiPhyOverI2c(hw);
}

int32_t fumo_install_phy_ops_by_id_Q60(fumo_hw *hw)
{
    Trace(__func__);
    const SupportedPhy *row = FindSupportedPhy(hw->phy.id);
    if (row == nullptr) {
        return FUMO_ERR_PHY;
    }
    fumo_phy_ops &ops = hw->phy.ops;
    hw->phy.type = row->Type;
    if (row->CheckPolarity != nullptr) {
        ops.check_polarity = row->CheckPolarity;
    }
    if (row->GetInfo != nullptr) {
        ops.get_info = row->GetInfo;
    }
    if (row->GetCableLength != nullptr) {
        ops.get_cable_length = row->GetCableLength;
    }
    if (row->SetD0LpluState != nullptr) {
        ops.set_d0_lplu_state = row->SetD0LpluState;
    }
    if (row->SetD3LpluState != nullptr) {
        ops.set_d3_lplu_state = row->SetD3LpluState;
    }
    if (row->ForceSpeedDuplex != nullptr) {
        ops.force_speed_duplex = row->ForceSpeedDuplex;
    }
    return row->ExtraStep != nullptr ? row->ExtraStep(hw) : FUMO_SUCCESS;
}

int32_t fumo_init_phy_params_Q60(fumo_hw *hw)
{
    Trace(__func__);
    fumo_phy_part &phy = hw->phy;
    fumo_phy_ops &ops = phy.ops;
    ops.read_i2c_byte = fumo_read_i2c_byte_generic;
    ops.write_i2c_byte = fumo_write_i2c_byte_generic;
    if (phy.media_type != FUMO_MEDIA_TYPE_COPPER) {
        phy.type = FUMO_PHY_TYPE_NONE;
        return FUMO_SUCCESS;
    }

    phy.reset_delay_us = kResetDelayUs;
    phy.autoneg_mask = kAutonegMask;
    ops.power_up = fumo_power_up_phy_copper;
    ops.power_down = fumo_power_down_phy_copper_base;
    ops.acquire = fumo_acquire_phy_base;
    ops.check_reset_block = fumo_check_reset_block_generic;
    ops.commit = fumo_phy_sw_reset_generic;
    ops.get_cfg_done = fumo_get_cfg_done_Q60;
    ops.release = fumo_release_phy_base;

    // The I2C interface stays enabled for an SGMII PHY.
    uint32_t ctrlExt = fumo_read_reg(hw, kCtrlExt);
    if (fumo_sgmii_active(hw)) {
        ops.reset = fumo_phy_hw_reset_sgmii_Q60;
        ctrlExt |= kCtrlExtI2cEnable;
    } else {
        ops.reset = fumo_phy_hw_reset_generic;
        ctrlExt &= ~kCtrlExtI2cEnable;
    }
    fumo_write_reg(hw, kCtrlExt, ctrlExt);
    // The MDIO destination and address come from the NVM on Q64; a failed
    // NVM read leaves the register as the hardware set it.
    (void)fumo_reset_mdicnfg_Q64(hw);
    InstallRegisterAccess(hw);

    int32_t status = FUMO_SUCCESS;
    if (hw->mac.pre_silicon != 0) {
        ops.acquire = fumo_null_ops_generic;
        ops.release = fumo_null_phy_generic;
        SetPreSiliconPhyIdentity(hw);
    } else {
        status = fumo_get_phy_id_Q60(hw);
        if (status != FUMO_SUCCESS) {
            return status;
        }
    }
    return fumo_install_phy_ops_by_id_Q60(hw);
}
