// Reset, hardware initialization and configuration-done of the LOM MACs.
#include "fumo_lom_mac.h"

#include <initializer_list>

#include "fumo_api.h"
#include "fumo_lom_nvm.h"
#include "fumo_lom_i.h"
#include "fumo_lom_regs.h"
#include "fumo_mac.h"
#include "fumo_phy.h"
#include "fumo_phy_link.h"

#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_time.h"

using namespace fumo_lom_regs;
using namespace fumo_lom;

namespace {

constexpr uint32_t kGlobalResetMs = 20;
constexpr uint32_t kPbaRux8 = 8;
constexpr uint32_t kPbsRux8 = 16;
constexpr uint16_t kK1ConfigWord = 0x1B;
constexpr uint16_t kK1EnableBit = 0x0001;
constexpr uint32_t kTarc0Rux8 = 0x3D800000;
constexpr uint32_t kTarc0Later = 0x0D800000;
constexpr uint32_t kTarc1Set = 0x45000000;
constexpr uint32_t kRfctlRux8 = 0x000300C0;
constexpr uint32_t kRfctlLater = 0x000000C0;
constexpr uint32_t kReg100CLate = 0x00010000;
constexpr uint32_t kNoSnoopRux8 = 0x3F;
constexpr uint32_t kNoSnoopLater = 0xFFFFFFC0;



} // namespace

int32_t fumo_reset_hw_rux8lan(fumo_hw *hw)
{
    Trace(__func__);
    const uint32_t type = hw->mac.type;
    fumo_quiesce_pcie_for_reset_generic(hw, __func__, FUMO_TX_STOP_PAD_ONLY);
    if (type == fumo_rux8lan) {
        fumo_write_reg(hw, kPba, kPbaRux8);
        fumo_write_reg(hw, kPbs, kPbsRux8);
    }
    if (type == fumo_voglan) {
        uint16_t word = 0;
        const int32_t status = fumo_read_nvm(hw, kK1ConfigWord, 1, &word);
        if (status != FUMO_SUCCESS) {
            return status;
        }
        hw->dev_spec.rux8lan.k1_enable = (word & kK1EnableBit) != 0 ? 1 : 0;
    }
    uint32_t ctrl = fumo_read_reg(hw, kCtrl);
    const bool phyReset = ResetAllowed(hw);
    if (phyReset) {
        ctrl |= kCtrlPhyReset;
        if (type == fumo_vog2lan && (fumo_read_reg(hw, kFwsm) & kFwsmFwValid) == 0) {
            fumo_gate_hw_phy_config_rux8lan(hw, true);
        }
    }
    const bool flagTaken = fumo_acquire_swflag_rux8lan(hw) == FUMO_SUCCESS;
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Issuing a global reset to rux8lan\n", __func__);
    fumo_write_reg(hw, kCtrl, ctrl | kCtrlReset);
    KepDelayMilliseconds(kGlobalResetMs);
    if (type == fumo_vog2lan) {
        fumo_write_reg(hw, kReg3C, (fumo_read_reg(hw, kReg3C) & kReg3CKeep) | kReg3CSet);
    }
    if (flagTaken) {
        // The global reset has cleared the flag.
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "Shared code requesting mutex release, we ignore\n");
    }
    if (phyReset) {
        int32_t status = hw->phy.ops.get_cfg_done != nullptr ? hw->phy.ops.get_cfg_done(hw) : FUMO_SUCCESS;
        if (status != FUMO_SUCCESS) {
            return status;
        }
        status = fumo_post_phy_reset_rux8lan(hw);
        if (status != FUMO_SUCCESS) {
            return status;
        }
    }
    if (type == fumo_voglan) {
        fumo_write_reg(hw, kRaiCrc, kRaiCrcVoglanValue);
    }
    fumo_write_reg(hw, kImc, kAllInterrupts);
    static_cast<void>(fumo_read_reg(hw, kIcr));
    if (hw->mac.pre_silicon == 0) {
        SetBits(hw, kReg3004, kReg3004Bits);
    }
    return FUMO_SUCCESS;
}

void fumo_initialize_hw_bits_rux8lan(fumo_hw *hw)
{
    Trace(__func__);
    const uint32_t type = hw->mac.type;
    SetBits(hw, kCtrlExt, type < fumo_voglan ? kCtrlExtDmaDynamicClock : kCtrlExtBits22Up);
    SetBits(hw, kTxdctl0, kTxdctlCount);
    SetBits(hw, kTxdctl1, kTxdctlCount);
    SetBits(hw, kTarc0, type == fumo_rux8lan ? kTarc0Rux8 : kTarc0Later);
    uint32_t tarc1 = fumo_read_reg(hw, kTarc1);
    if ((fumo_read_reg(hw, kTctl) & kTctlBit28) != 0) {
        tarc1 &= ~kTarc1Bit28;
    } else {
        tarc1 |= kTarc1Bit28;
    }
    fumo_write_reg(hw, kTarc1, tarc1 | kTarc1Set);
    if (type == fumo_rux8lan) {
        ClearBits(hw, kStatus, kStatusType19Clear);
    }
    SetBits(hw, kRfctl, type == fumo_rux8lan ? kRfctlRux8 : kRfctlLater);
    if (type >= fumo_vog_dro) {
        SetBits(hw, kReg100C, kReg100CLate);
        SetBits(hw, kCtrl, kCtrlGioDisableAfterReset);
    }
}

int32_t fumo_init_hw_rux8lan(fumo_hw *hw)
{
    Trace(__func__);
    fumo_mac_part &mac = hw->mac;
    fumo_initialize_hw_bits_rux8lan(hw);
    if (mac.pre_silicon == 0 && fumo_id_led_init(hw) != FUMO_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Error initializing identification LED\n", __func__);
    }
    fumo_init_rx_addrs_generic(hw, mac.rar_entry_count);
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Zeroing the MTA\n", __func__);
    for (uint32_t i = 0; i < mac.mta_reg_count; i++) {
        fumo_write_reg(hw, kMta + 4 * i, 0);
    }
    if (hw->phy.type == FUMO_PHY_TYPE_VOG) {
        uint16_t value = 0;
        int32_t status = fumo_read_phy_reg(hw, kPortControl769_17, &value);
        if (status == FUMO_SUCCESS) {
            status = fumo_write_phy_reg(hw, kPortControl769_17, static_cast<uint16_t>(value & ~kBit4));
        }
        if (status == FUMO_SUCCESS) {
            status = fumo_phy_hw_reset_rux8lan(hw);
        }
        if (status != FUMO_SUCCESS) {
            return status;
        }
    }
    const int32_t result = fumo_setup_link(hw);
    for (uint32_t reg : {kTxdctl0, kTxdctl1}) {
        fumo_write_reg(hw, reg, (fumo_read_reg(hw, reg) & kTxdctlKeep) | kTxdctlSet);
    }
    fumo_set_pcie_no_snoop_generic(hw, mac.type == fumo_rux8lan ? kNoSnoopRux8 : kNoSnoopLater);
    if (mac.type == fumo_vog_27 || mac.type == fumo_vog_28) {
        SetBits(hw, kReg5F04, kReg5F04Bit12);
    }
    SetBits(hw, kCtrlExt, kCtrlExtBit17);
    fumo_clear_hw_cntrs_rux8lan(hw);
    return result;
}

void fumo_lan_init_done_rux8lan(fumo_hw *hw)
{
    Trace(__func__);
    bool done = false;
    for (uint32_t read = 0; read < kLanInitDoneReads; read++) {
        if ((fumo_read_reg(hw, kStatus) & kStatusLanInitDone) != 0) {
            done = true;
            break;
        }
        KepDelayMicroseconds(kLanInitDoneDelayUs);
    }
    if (!done) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: LAN_INIT_DONE not set, increase timeout\n", __func__);
    }
    ClearBits(hw, kStatus, kStatusLanInitDone);
}

int32_t fumo_get_cfg_done_rux8lan(fumo_hw *hw)
{
    Trace(__func__);
    const uint32_t type = hw->mac.type;
    static_cast<void>(fumo_get_cfg_done_generic(hw));
    if (type > fumo_rux9lan) {
        fumo_lan_init_done_rux8lan(hw);
    } else if (fumo_get_auto_rd_done_generic(hw) != FUMO_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Auto Read Done did not complete\n", __func__);
    }
    const uint32_t status = fumo_read_reg(hw, kStatus);
    if ((status & kStatusPhyResetAsserted) != 0) {
        fumo_write_reg(hw, kStatus, status & ~kStatusPhyResetAsserted);
    } else {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: PHY Reset Asserted not set - needs delay\n", __func__);
    }
    if (type <= fumo_rux9lan) {
        if ((fumo_read_reg(hw, kExtension10) & kEecdBankDetectMask) == 0 && hw->phy.type == FUMO_PHY_TYPE_KYT3) {
            static_cast<void>(fumo_phy_init_script_kyt3(hw));
        }
    } else {
        uint32_t bank = 0;
        if (fumo_valid_nvm_bank_detect_rux8lan(hw, &bank) != FUMO_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: EEPROM not present\n", __func__);
            return FUMO_ERR_CONFIG;
        }
    }
    return FUMO_SUCCESS;
}
