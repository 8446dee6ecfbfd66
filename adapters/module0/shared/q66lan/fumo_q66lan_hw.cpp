// Reset, hardware initialization, copper link set-up, link speed, MAC
// address and statistics of the server chipset LAN MAC.
#include "fumo_q66lan.h"

#include "fumo_api.h"
#include "fumo_mac.h"
#include "fumo_phy_link.h"
#include "fumo_q66lan_regs.h"

#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_time.h"

using namespace fumo_q66lan_regs;

namespace {


// The generation's statistics beyond the base set (clear on read).
constexpr uint32_t kQ66lanCounters[] = {
    0x405C, 0x4060, 0x4064, 0x4068, 0x406C, 0x4070, 0x40D8, 0x40DC, 0x40E0, 0x40E4,
    0x40E8, 0x40EC, 0x4004, 0x400C, 0x4034, 0x403C, 0x40F8, 0x40FC, 0x40B4, 0x40B8,
    0x40BC, 0x4100, 0x4124, 0x4104, 0x4108, 0x410C, 0x4110, 0x4118, 0x411C, 0x4120,
};

void Trace(const char *Function) { KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", Function); }

void SetBits(fumo_hw *hw, uint32_t reg, uint32_t bits) { fumo_write_reg(hw, reg, fumo_read_reg(hw, reg) | bits); }
void ClearBits(fumo_hw *hw, uint32_t reg, uint32_t bits) { fumo_write_reg(hw, reg, fumo_read_reg(hw, reg) & ~bits); }

// Interconnect register 9, bit 9: far-end loopback off. A failure is logged
// and does not stop the caller.
void DisableFarEndLoopback(fumo_hw *hw, const char *Caller)
{
    uint16_t value = 0;
    int32_t status = fumo_read_trlw_reg_Q66lan(hw, kTrlwLoopback, &value);
    if (status == FUMO_SUCCESS) {
        status = fumo_write_trlw_reg_Q66lan(hw, kTrlwLoopback, static_cast<uint16_t>(value | kTrlwFarEndLoopbackOff));
    }
    if (status != FUMO_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Error disabling far-end loopback\n", Caller);
    }
}

// Read-modify-write of an interconnect register.
int32_t SetTrlwBits(fumo_hw *hw, uint32_t offset, uint16_t bits)
{
    uint16_t value = 0;
    const int32_t status = fumo_read_trlw_reg_Q66lan(hw, offset, &value);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    return fumo_write_trlw_reg_Q66lan(hw, offset, static_cast<uint16_t>(value | bits));
}

} // namespace

int32_t fumo_reset_hw_Q66lan(fumo_hw *hw)
{
    Trace(__func__);
    fumo_quiesce_pcie_for_reset_generic(hw, __func__, FUMO_TX_STOP_PAD_ONLY);

    const uint32_t ctrl = fumo_read_reg(hw, kCtrl);
    int32_t status = fumo_acquire_phy_Q66lan(hw);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Issuing a global reset to MAC\n", __func__);
    fumo_write_reg(hw, kCtrl, ctrl | kCtrlReset);
    fumo_release_phy_Q66lan(hw);

    DisableFarEndLoopback(hw, __func__);

    status = fumo_get_auto_rd_done_generic(hw);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    fumo_write_reg(hw, kImc, kAllInterrupts);
    static_cast<void>(fumo_read_reg(hw, kIcr));
    return fumo_check_alt_mac_addr_generic(hw);
}

void fumo_initialize_hw_bits_Q66lan(fumo_hw *hw)
{
    Trace(__func__);
    SetBits(hw, kTxdctl0, kTxdctlBit22);
    SetBits(hw, kTxdctl1, kTxdctlBit22);
    uint32_t tarc = fumo_read_reg(hw, kTarc0) & ~kTarc0Bits30To27;
    if (hw->phy.media_type != FUMO_MEDIA_TYPE_COPPER) {
        tarc &= ~kTarc0Bit20;
    }
    fumo_write_reg(hw, kTarc0, tarc);
    tarc = fumo_read_reg(hw, kTarc1);
    if ((fumo_read_reg(hw, kTctl) & kTctlMultipleRequests) != 0) {
        tarc &= ~kTarc1Bit28;
    } else {
        tarc |= kTarc1Bit28;
    }
    fumo_write_reg(hw, kTarc1, tarc);
    SetBits(hw, kReg5008, kReg5008Bits17To16);
}

int32_t fumo_init_hw_Q66lan(fumo_hw *hw)
{
    Trace(__func__);
    fumo_initialize_hw_bits_Q66lan(hw);
    if (fumo_id_led_init(hw) != FUMO_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Error initializing identification LED\n", __func__);
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Initializing the IEEE VLAN\n", __func__);
    fumo_clear_vfta(hw);
    fumo_init_rx_addrs_generic(hw, hw->mac.rar_entry_count);
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Zeroing the MTA\n", __func__);
    for (uint32_t i = 0; i < hw->mac.mta_reg_count; i++) {
        fumo_write_reg(hw, kMta + 4 * i, 0);
    }
    int32_t status = fumo_setup_link(hw);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    DisableFarEndLoopback(hw, __func__);

    constexpr uint32_t kTxdctls[] = {kTxdctl0, kTxdctl1};
    for (uint32_t txdctl : kTxdctls) {
        fumo_write_reg(hw, txdctl, (fumo_read_reg(hw, txdctl) & ~kTxdctlWritebackMask) | kTxdctlWriteback);
    }
    SetBits(hw, kTctl, kTctlRetransmitOnLateCollision);
    fumo_write_reg(hw, kTctlExt, (fumo_read_reg(hw, kTctlExt) & ~kTctlExtColdMask) | kTctlExtCold);
    fumo_write_reg(hw, kTipg, (fumo_read_reg(hw, kTipg) & ~kTipgIpgtMask) | kTipgIpgt1000);
    ClearBits(hw, kReg5F04, kReg5F04Bit20);

    // The page-select read-back stays on unless the interconnect says the
    // PHY does not need it.
    hw->dev_spec._Q66lan.mdic_page_check = 1;
    uint16_t value = 0;
    status = fumo_read_trlw_reg_Q66lan(hw, kTrlw31, &value);
    if (status == FUMO_SUCCESS && (value & kTrlw31PageCheckMask) == kTrlw31PageCheckOff) {
        hw->dev_spec._Q66lan.mdic_page_check = 0;
    }
    fumo_clear_hw_cntrs_Q66lan(hw);
    return status;
}

int32_t fumo_setup_copper_link_Q66lan(fumo_hw *hw)
{
    Trace(__func__);
    fumo_write_reg(hw, kCtrl, (fumo_read_reg(hw, kCtrl) | kCtrlSetLinkUp) & ~kCtrlForcedSpeedDuplex);
    int32_t status = fumo_write_trlw_reg_Q66lan(hw, kTrlw4, kTrlw4Value);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    if ((status = SetTrlwBits(hw, kTrlwLoopback, kTrlw9Bits5To0)) != FUMO_SUCCESS) {
        return status;
    }
    if ((status = SetTrlwBits(hw, kTrlw2, kTrlw2Bit4)) != FUMO_SUCCESS) {
        return status;
    }
    if ((status = fumo_copper_link_setup_q67_Q66lan(hw)) != FUMO_SUCCESS) {
        return status;
    }
    return fumo_setup_copper_link_generic(hw);
}

int32_t fumo_get_link_up_info_Q66lan(fumo_hw *hw, uint16_t *speed, uint16_t *duplex)
{
    Trace(__func__);
    if (hw->phy.media_type != FUMO_MEDIA_TYPE_COPPER) {
        *speed = FUMO_SPEED_1000;
        *duplex = FUMO_FULL_DUPLEX;
        return FUMO_SUCCESS;
    }
    const int32_t status = fumo_get_speed_and_duplex_copper_generic(hw, speed, duplex);
    static_cast<void>(fumo_cfg_on_link_up(hw));
    return status;
}

int32_t fumo_read_mac_addr_Q66lan(fumo_hw *hw)
{
    Trace(__func__);
    const int32_t status = fumo_check_alt_mac_addr_generic(hw);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    return fumo_read_mac_addr_generic(hw);
}

void fumo_clear_hw_cntrs_Q66lan(fumo_hw *hw)
{
    Trace(__func__);
    fumo_clear_hw_cntrs_base_generic(hw);
    for (uint32_t counter : kQ66lanCounters) {
        static_cast<void>(fumo_read_reg(hw, counter));
    }
}
