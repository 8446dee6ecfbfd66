// PHY parameters of the LOM MACs: the operation tables, the identification
// of the first generation's PHYs, and the VOG generations' bring-up of a
// PHY they share with the chipset's firmware (configuration gate,
// reachability check, LANPHYPC toggle, SMBus/MDIO switch-over).
#include "fumo_lom_mac.h"

#include "fumo_api.h"
#include "fumo_lom_i.h"
#include "fumo_lom_regs.h"
#include "fumo_phy.h"
#include "fumo_phy_link.h"

#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_time.h"

using namespace fumo_lom_regs;
using namespace fumo_lom;

namespace {

constexpr uint32_t kPhyAddress = 1;
constexpr uint32_t kResetDelayUs = 100;
constexpr uint16_t kAutonegMask = 0x2F;
constexpr uint16_t kAutonegMaskZav = 0x0F;
constexpr uint32_t kIdentifyReads = 100;
constexpr uint32_t kRetryCountVog29 = 2;
constexpr uint32_t kNoPhyId = 0xFFFFFFF0u;
constexpr uint16_t kIdReadFailed = 0xFFFF;
constexpr uint16_t kId2Mask = 0xFFF0;
constexpr uint16_t kRevisionMask = 0x000F;
constexpr uint32_t kReachAttempts = 2;
constexpr uint16_t kLockedAccessBit = 0x0001;
constexpr uint16_t kLpiBit12 = 0x1000;
constexpr uint32_t kForceSmbusSettleMs = 50;
constexpr uint32_t kToggleAssertMs = 1;
constexpr uint32_t kLpcdPolls = 21;
constexpr uint32_t kLpcdPollMs = 5;
constexpr uint32_t kLpcdSettleMs = 30;
constexpr uint32_t kToggleSettleMs = 50;
constexpr uint32_t kUngateDelayMs = 10;



// The operations both PHY tables share.
void InstallCommonPhyOperations(fumo_hw *hw)
{
    fumo_phy_ops &ops = hw->phy.ops;
    ops.acquire = fumo_acquire_swflag_rux8lan;
    ops.release = fumo_release_swflag_rux8lan;
    ops.check_reset_block = fumo_check_reset_block_rux8lan;
    ops.get_cfg_done = fumo_get_cfg_done_rux8lan;
    ops.reset = fumo_phy_hw_reset_rux8lan;
    ops.power_up = fumo_power_up_phy_copper;
    ops.power_down = fumo_power_down_phy_lom;
}

// One attempt at the identifier through the locked reads: false on an
// access error or an all-ones answer.
bool ReadIdLocked(fumo_hw *hw, uint16_t *id1, uint16_t *id2, bool *accessError)
{
    *accessError = false;
    if (hw->phy.ops.read_reg_locked(hw, FUMO_PHY_REG_ID1, id1) != FUMO_SUCCESS ||
        hw->phy.ops.read_reg_locked(hw, FUMO_PHY_REG_ID2, id2) != FUMO_SUCCESS) {
        *accessError = true;
        return false;
    }
    return *id1 != kIdReadFailed && *id2 != kIdReadFailed;
}

// Step 4 of the reachability check on MAC types 24 and above: without
// firmware, the PHY's locked access is opened and SMBus forcing ends.
bool LateReachable(fumo_hw *hw)
{
    if (FirmwareValid(hw)) {
        return true;
    }
    uint32_t retries = 0;
    fumo_disable_phy_retry_mechanism(hw, &retries);
    uint16_t value = 0;
    if (hw->phy.ops.read_reg_locked(hw, kLockedAccess, &value) == FUMO_SUCCESS) {
        static_cast<void>(hw->phy.ops.write_reg_locked(hw, kLockedAccess, static_cast<uint16_t>(value & ~kLockedAccessBit)));
    }
    fumo_enable_phy_retry_mechanism(hw, retries);
    ClearBits(hw, kCtrlExt, kCtrlExtForceSmbus);
    return true;
}

// Step 4 of the bring-up on MAC types 24 and above without firmware: the
// low-power idle bit 12 is cleared; then the PHY is released.
void FinishBringUp(fumo_hw *hw)
{
    if (hw->mac.type >= fumo_vog_dro && !FirmwareValid(hw)) {
        KepDelayMilliseconds(1);
        uint16_t value = 0;
        if (hw->phy.ops.read_reg_locked(hw, kLpiControl, &value) == FUMO_SUCCESS && (value & kLpiBit12) != 0) {
            static_cast<void>(hw->phy.ops.write_reg_locked(hw, kLpiControl, static_cast<uint16_t>(value & ~kLpiBit12)));
        }
    }
    fumo_release_phy(hw);
}

// Step 3 of the bring-up: whether the PHY answers, toggling LANPHYPC when
// it does not. Called with the PHY acquired.
bool BringPhyUp(fumo_hw *hw)
{
    const uint32_t type = hw->mac.type;
    if (type >= fumo_vog_dro) {
        if (fumo_check_phy_reachable_voglan(hw)) {
            return true;
        }
        SetBits(hw, kCtrlExt, kCtrlExtForceSmbus);
        KepDelayMilliseconds(kForceSmbusSettleMs);
    }
    if (type >= fumo_vog2lan ? fumo_check_phy_reachable_voglan(hw) : FirmwareValid(hw)) {
        return true;
    }
    if (hw->phy.ops.check_reset_block(hw) != FUMO_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Required LANPHYPC toggle blocked by QOZ\n", "fumo_init_phy_workarounds_voglan");
        return false;
    }
    fumo_toggle_lanphypc_vog_dro(hw);
    if (type <= fumo_vog2lan) {
        return true;
    }
    if (fumo_check_phy_reachable_voglan(hw)) {
        return true;
    }
    ClearBits(hw, kCtrlExt, kCtrlExtForceSmbus);
    return fumo_check_phy_reachable_voglan(hw);
}

// Reads the identifier, in MDIO slow mode first when asked.
int32_t ReadIdentifier(fumo_hw *hw, bool slowFirst)
{
    int32_t status = FUMO_SUCCESS;
    if (slowFirst) {
        status = fumo_set_mdio_slow_mode_zbt(hw);
        if (status != FUMO_SUCCESS) {
            return status;
        }
    }
    return fumo_get_phy_id(hw);
}

} // namespace

int32_t fumo_init_phy_params_rux8lan(fumo_hw *hw)
{
    Trace(__func__);
    fumo_phy_part &phy = hw->phy;
    phy.addr = kPhyAddress;
    phy.reset_delay_us = kResetDelayUs;
    InstallCommonPhyOperations(hw);
    phy.ops.read_reg = fumo_read_phy_reg_kyt;
    phy.ops.write_reg = fumo_write_phy_reg_kyt;
    phy.ops.set_d0_lplu_state = fumo_set_d0_lplu_state_rux8lan;
    phy.ops.set_d3_lplu_state = fumo_set_d3_lplu_state_rux8lan;
    phy.ops.get_cable_length = fumo_get_cable_length_kyt_2;

    int32_t status = fumo_find_phy_address(hw);
    if (status != FUMO_SUCCESS) {
        phy.ops.read_reg = fumo_read_phy_reg_stv;
        phy.ops.write_reg = fumo_write_phy_reg_stv;
        status = fumo_find_phy_address(hw);
        if (status != FUMO_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Cannot determine PHY addr. Erroring out\n", __func__);
            return status;
        }
    }
    phy.id = 0;
    for (uint32_t read = 0; read < kIdentifyReads; read++) {
        status = fumo_get_phy_id(hw);
        if (status != FUMO_SUCCESS) {
            return status;
        }
        if (fumo_phy_type_for_id(phy.id) != FUMO_PHY_TYPE_UNKNOWN) {
            break;
        }
        KepDelayMilliseconds(1);
    }
    switch (fumo_phy_type_for_id(phy.id)) {
    case FUMO_PHY_TYPE_STV:
        phy.type = FUMO_PHY_TYPE_STV;
        phy.autoneg_mask = kAutonegMask;
        phy.ops.read_reg = fumo_read_phy_reg_stv;
        phy.ops.write_reg = fumo_write_phy_reg_stv;
        phy.ops.commit = fumo_phy_sw_reset_generic;
        phy.ops.get_info = fumo_get_phy_info_m88;
        phy.ops.check_polarity = fumo_check_polarity_m88;
        phy.ops.force_speed_duplex = fumo_phy_force_speed_duplex_m88;
        return FUMO_SUCCESS;
    case FUMO_PHY_TYPE_ZAV:
        phy.type = FUMO_PHY_TYPE_ZAV;
        phy.autoneg_mask = kAutonegMaskZav;
        phy.ops.get_info = fumo_get_phy_info_zav;
        phy.ops.check_polarity = fumo_check_polarity_zav;
        phy.ops.force_speed_duplex = fumo_phy_force_speed_duplex_zav;
        return FUMO_SUCCESS;
    case FUMO_PHY_TYPE_KYT3:
        phy.type = FUMO_PHY_TYPE_KYT3;
        phy.autoneg_mask = kAutonegMask;
        phy.ops.read_reg_locked = fumo_read_phy_reg_kyt_locked;
        phy.ops.write_reg_locked = fumo_write_phy_reg_kyt_locked;
        phy.ops.get_info = fumo_get_phy_info_kyt;
        phy.ops.check_polarity = fumo_check_polarity_kyt;
        phy.ops.force_speed_duplex = fumo_phy_force_speed_duplex_kyt;
        return FUMO_SUCCESS;
    default:
        return FUMO_ERR_PHY;
    }
}

int32_t fumo_init_phy_params_voglan(fumo_hw *hw)
{
    Trace(__func__);
    fumo_phy_part &phy = hw->phy;
    phy.autoneg_mask = kAutonegMask;
    phy.addr = kPhyAddress;
    phy.id = 0;
    phy.reset_delay_us = kResetDelayUs;
    InstallCommonPhyOperations(hw);
    phy.ops.read_reg = fumo_read_phy_reg_zbt;
    phy.ops.write_reg = fumo_write_phy_reg_zbt;
    phy.ops.read_reg_locked = fumo_read_phy_reg_zbt_locked;
    phy.ops.write_reg_locked = fumo_write_phy_reg_zbt_locked;
    phy.ops.read_reg_page = fumo_read_phy_reg_page_zbt;
    phy.ops.write_reg_page = fumo_write_phy_reg_page_zbt;
    phy.ops.set_page = fumo_set_page_kyt;
    phy.ops.set_d0_lplu_state = fumo_set_lplu_state_voglan;
    phy.ops.set_d3_lplu_state = fumo_set_lplu_state_voglan;
    if (hw->mac.type == fumo_vog_29) {
        phy.retry_count = kRetryCountVog29;
    }
    int32_t status = fumo_init_phy_workarounds_voglan(hw);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    if (phy.id == 0) {
        if (hw->mac.type == fumo_voglan) {
            status = ReadIdentifier(hw, false);
            if (status == FUMO_SUCCESS && (phy.id == 0 || phy.id == kNoPhyId)) {
                status = ReadIdentifier(hw, true);
            }
        } else {
            status = ReadIdentifier(hw, true);
        }
        if (status != FUMO_SUCCESS) {
            return status;
        }
    }
    phy.type = fumo_phy_type_for_id(phy.id);
    switch (phy.type) {
    case FUMO_PHY_TYPE_VOG:
        phy.ops.check_polarity = fumo_check_polarity_m88;
        phy.ops.force_speed_duplex = fumo_phy_force_speed_duplex_m88;
        phy.ops.get_cable_length = fumo_get_cable_length_m88;
        phy.ops.get_info = fumo_get_phy_info_m88;
        return FUMO_SUCCESS;
    case FUMO_PHY_TYPE_Q63:
    case FUMO_PHY_TYPE_VOG_EEE:
    case FUMO_PHY_TYPE_VOG_EEE2:
        phy.ops.check_polarity = fumo_check_polarity_Q63;
        phy.ops.force_speed_duplex = fumo_phy_force_speed_duplex_Q63;
        phy.ops.get_cable_length = fumo_get_cable_length_Q63;
        phy.ops.get_info = fumo_get_phy_info_Q63;
        phy.ops.commit = fumo_phy_sw_reset_generic;
        return FUMO_SUCCESS;
    default:
        return FUMO_ERR_PHY;
    }
}

void fumo_gate_hw_phy_config_rux8lan(fumo_hw *hw, bool gate)
{
    Trace(__func__);
    if (hw->mac.type <= fumo_voglan) {
        return;
    }
    if (gate) {
        SetBits(hw, kExtcnfCtrl, kExtcnfGatePhyCfg);
    } else {
        ClearBits(hw, kExtcnfCtrl, kExtcnfGatePhyCfg);
    }
}

bool fumo_check_phy_reachable_voglan(fumo_hw *hw)
{
    Trace(__func__);
    const bool early = hw->mac.type <= fumo_vog2lan;
    uint16_t id1 = 0;
    uint16_t id2 = 0;
    bool accessError = false;
    bool answered = false;
    for (uint32_t attempt = 0; attempt < kReachAttempts && !answered; attempt++) {
        answered = ReadIdLocked(hw, &id1, &id2, &accessError);
    }
    if (answered) {
        const uint32_t id = static_cast<uint32_t>(id1) << 16 | (id2 & kId2Mask);
        if (hw->phy.id == 0 && id != 0) {
            hw->phy.id = id;
            hw->phy.revision = id2 & kRevisionMask;
        }
        if (hw->phy.id == id) {
            return early ? true : LateReachable(hw);
        }
    }
    if (early) {
        fumo_release_phy(hw);
        int32_t status = fumo_set_mdio_slow_mode_zbt(hw);
        if (status == FUMO_SUCCESS) {
            status = fumo_get_phy_id(hw);
        }
        const int32_t acquired = fumo_acquire_phy(hw);
        return status == FUMO_SUCCESS && acquired == FUMO_SUCCESS;
    }
    // An all-ones or failed answer on both attempts is a PHY that cannot
    // be reached; an identifier that changed still goes on.
    if (!answered) {
        return false;
    }
    return LateReachable(hw);
}

void fumo_toggle_lanphypc_vog_dro(fumo_hw *hw)
{
    Trace(__func__);
    fumo_write_reg(hw, kReg3C, (fumo_read_reg(hw, kReg3C) & kReg3CKeep) | kReg3CSet);
    const uint32_t ctrl = fumo_read_reg(hw, kCtrl);
    fumo_write_reg(hw, kCtrl, (ctrl | kCtrlLanPhyPcOverride) & ~kCtrlLanPhyPcValue);
    fumo_write_flush(hw);
    KepDelayMilliseconds(kToggleAssertMs);
    fumo_write_reg(hw, kCtrl, ctrl & ~kCtrlLanPhyPcBits);
    fumo_write_flush(hw);
    if (hw->mac.type > fumo_vog2lan) {
        for (uint32_t poll = 0; poll < kLpcdPolls; poll++) {
            if ((fumo_read_reg(hw, kCtrlExt) & kCtrlExtLpcd) != 0) {
                break;
            }
            KepDelayMilliseconds(kLpcdPollMs);
        }
        KepDelayMilliseconds(kLpcdSettleMs);
    } else {
        KepDelayMilliseconds(kToggleSettleMs);
    }
}

int32_t fumo_init_phy_workarounds_voglan(fumo_hw *hw)
{
    Trace(__func__);
    const uint32_t type = hw->mac.type;
    const bool firmwareValid = FirmwareValid(hw);
    fumo_gate_hw_phy_config_rux8lan(hw, true);
    int32_t result = fumo_acquire_phy(hw);
    if (result != FUMO_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Failed to initialize PHY flow\n", __func__);
    } else {
        uint32_t retries = 0;
        fumo_disable_phy_retry_mechanism(hw, &retries);
        const bool up = BringPhyUp(hw);
        fumo_enable_phy_retry_mechanism(hw, retries);
        if (up) {
            FinishBringUp(hw);
            if (hw->phy.ops.check_reset_block(hw) == FUMO_SUCCESS) {
                result = fumo_phy_hw_reset_generic(hw);
                if (result == FUMO_SUCCESS) {
                    result = hw->phy.ops.check_reset_block(hw);
                }
            }
        } else {
            if (type > fumo_vog2lan && !firmwareValid) {
                FinishBringUp(hw);
            } else {
                fumo_release_phy(hw);
            }
            result = FUMO_ERR_PHY;
        }
    }
    if (type == fumo_vog2lan && !firmwareValid) {
        KepDelayMilliseconds(kUngateDelayMs);
        fumo_gate_hw_phy_config_rux8lan(hw, false);
    }
    return result;
}
