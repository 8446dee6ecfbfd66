// The LOM MACs' initializers, their MAC operation table, the EXTCNF_CTRL
// software flag, the firmware-mode checks and the bus facts.
#include "fumo_lom_mac.h"

#include "fumo_api.h"
#include "fumo_lom_nvm.h"
#include "fumo_lom_i.h"
#include "fumo_lom_regs.h"
#include "fumo_mac.h"
#include "fumo_osdep.h"

#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_time.h"

using namespace fumo_lom_regs;
using namespace fumo_lom;

namespace {

constexpr uint16_t kMtaRegisters = 32;
constexpr uint16_t kRarEntries = 7;
constexpr uint16_t kRarEntriesRux8 = 6;
constexpr uint16_t kRarEntriesVog2 = 5;
constexpr uint16_t kRarEntriesLate = 12;
constexpr uint32_t kPciRevisionWord = 0x08;
constexpr uint8_t kRevisionLowNibble = 0x0F;



uint16_t RarEntryCount(uint32_t type)
{
    if (type == fumo_rux8lan) {
        return kRarEntriesRux8;
    }
    if (type == fumo_vog2lan) {
        return kRarEntriesVog2;
    }
    return type >= fumo_vog_dro ? kRarEntriesLate : kRarEntries;
}

// The operations of the MAC table by generation: 19-21, 22-23, 24-30.
void InstallMacOperations(fumo_hw *hw)
{
    fumo_mac_ops &ops = hw->mac.ops;
    const uint32_t type = hw->mac.type;
    const bool rux = type <= fumo_rux10lan;
    ops.id_led_init = rux ? fumo_id_led_init_generic : fumo_id_led_init_voglan;
    if (rux) {
        ops.blink_led = fumo_blink_led_generic;
    }
    ops.check_mng_mode = rux ? fumo_check_mng_mode_rux8lan : fumo_check_mng_mode_voglan;
    ops.check_for_link = fumo_check_for_copper_link_rux8lan;
    ops.cleanup_led = rux ? fumo_cleanup_led_rux8lan : fumo_cleanup_led_voglan;
    ops.clear_hw_cntrs = fumo_clear_hw_cntrs_rux8lan;
    ops.get_bus_info = fumo_get_bus_info_rux8lan;
    ops.set_lan_id = fumo_set_lan_id_single;
    ops.get_link_up_info = fumo_get_link_up_info_rux8lan;
    ops.led_on = rux ? fumo_led_on_rux8lan : fumo_led_on_voglan;
    ops.led_off = rux ? fumo_led_off_rux8lan : fumo_led_off_voglan;
    ops.update_mc_addr_list =
        type <= fumo_voglan ? fumo_update_mc_addr_list_generic : fumo_update_mc_addr_list_vog2lan;
    ops.reset_hw = fumo_reset_hw_rux8lan;
    ops.init_hw = fumo_init_hw_rux8lan;
    ops.setup_link = fumo_setup_link_rux8lan;
    ops.setup_physical_interface = type >= fumo_vog_dro ? fumo_setup_copper_link_vog_dro : fumo_setup_copper_link_rux8lan;
    ops.setup_led = rux ? fumo_setup_led_generic : fumo_setup_led_voglan;
    if (type == fumo_vog2lan) {
        ops.rar_set = fumo_rar_set_vog2lan;
    } else if (type >= fumo_vog_dro) {
        ops.rar_set = fumo_rar_set_vog_dro;
        ops.set_obff_timer = fumo_set_obff_timer_vog_dro;
    }
}

} // namespace

void fumo_init_function_pointers_rux8lan(fumo_hw *hw)
{
    Trace(__func__);
    hw->mac.ops.init_mac_params = fumo_init_mac_params_rux8lan;
    hw->nvm.ops.init_nvm_params = fumo_init_nvm_params_rux8lan;
    hw->phy.ops.init_phy_params =
        hw->mac.type <= fumo_rux10lan ? fumo_init_phy_params_rux8lan : fumo_init_phy_params_voglan;
}

int32_t fumo_init_mac_params_rux8lan(fumo_hw *hw)
{
    Trace(__func__);
    fumo_mac_part &mac = hw->mac;
    hw->phy.media_type = FUMO_MEDIA_TYPE_COPPER;
    mac.mta_reg_count = kMtaRegisters;
    mac.rar_entry_count = RarEntryCount(mac.type);
    mac.asf_firmware_present = 1;
    mac.has_fwsm = 1;
    mac.arc_subsystem_valid = 0;
    mac.adaptive_ifs = 1;
    if (mac.type >= fumo_voglan) {
        uint16_t word = 0;
        fumo_read_pci_cfg(hw, kPciRevisionWord, &word);
        hw->revision_id = mac.type > fumo_vog_dro ? static_cast<uint8_t>(word)
                                                  : static_cast<uint8_t>(word & kRevisionLowNibble);
    }
    InstallMacOperations(hw);
    if (mac.type == fumo_rux8lan) {
        fumo_set_trlw_lock_loss_workaround_rux8lan(hw, true);
    }
    if (IsModel(hw, kPreSiliconDeviceIds)) {
        mac.pre_silicon = 1;
    }
    return FUMO_SUCCESS;
}

// ---- Software flag ----------------------------------------------------------------------

int32_t fumo_acquire_swflag_rux8lan(fumo_hw *hw)
{
    Trace(__func__);
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "Shared code requesting mutex acquire, we ignore\n");
    uint32_t extcnf = 0;
    bool free = false;
    for (uint32_t read = 0; read < kSwFlagFreeReads; read++) {
        extcnf = fumo_read_reg(hw, kExtcnfCtrl);
        if ((extcnf & kExtcnfSwFlag) == 0) {
            free = true;
            break;
        }
        KepDelayMilliseconds(1);
    }
    if (!free) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: SW has already locked the resource.\n", __func__);
    } else {
        fumo_write_reg(hw, kExtcnfCtrl, extcnf | kExtcnfSwFlag);
        for (uint32_t read = 0; read < kSwFlagSetReads; read++) {
            extcnf = fumo_read_reg(hw, kExtcnfCtrl);
            if ((extcnf & kExtcnfSwFlag) != 0) {
                return FUMO_SUCCESS;
            }
            KepDelayMilliseconds(1);
        }
        KepDebugPrint(KEP_DEBUG_SHARED_CODE,
                      "%s: Failed to acquire the semaphore, FW or HW has it: FWSM=0x%8.8x EXTCNF_CTRL=0x%8.8x)\n",
                      __func__, fumo_read_reg(hw, kFwsm), extcnf);
        fumo_write_reg(hw, kExtcnfCtrl, extcnf & ~kExtcnfSwFlag);
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "Shared code requesting mutex release, we ignore\n");
    return FUMO_ERR_CONFIG;
}

void fumo_release_swflag_rux8lan(fumo_hw *hw)
{
    Trace(__func__);
    const uint32_t extcnf = fumo_read_reg(hw, kExtcnfCtrl);
    if ((extcnf & kExtcnfSwFlag) != 0) {
        fumo_write_reg(hw, kExtcnfCtrl, extcnf & ~kExtcnfSwFlag);
    } else {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Semaphore unexpectedly released by sw/fw/hw\n", __func__);
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "Shared code requesting mutex release, we ignore\n");
}

// ---- Firmware checks and bus ------------------------------------------------------------

bool fumo_check_mng_mode_rux8lan(fumo_hw *hw)
{
    Trace(__func__);
    return (fumo_read_reg(hw, kFwsm) & kFwsmMngModeMaskEarly) == kFwsmMngModeValue;
}

bool fumo_check_mng_mode_voglan(fumo_hw *hw)
{
    Trace(__func__);
    return (fumo_read_reg(hw, kFwsm) & kFwsmMngModeMaskLate) == kFwsmMngModeValue;
}

int32_t fumo_check_reset_block_rux8lan(fumo_hw *hw)
{
    Trace(__func__);
    if (hw->phy.reset_disable != 0) {
        return FUMO_BLK_PHY_RESET;
    }
    for (uint32_t read = 0; read < kResetBlockReads; read++) {
        if ((fumo_read_reg(hw, kFwsm) & kFwsmResetAllowed) != 0) {
            return FUMO_SUCCESS;
        }
        KepDelayMilliseconds(kResetBlockDelayMs);
    }
    return FUMO_BLK_PHY_RESET;
}

int32_t fumo_get_bus_info_rux8lan(fumo_hw *hw)
{
    Trace(__func__);
    hw->bus.type = FUMO_BUS_TYPE_PCI_EXPRESS;
    hw->bus.width = FUMO_BUS_WIDTH_PCIE_X1;
    hw->bus.func = 0;
    return FUMO_SUCCESS;
}
