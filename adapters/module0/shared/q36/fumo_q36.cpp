// The Q36 generation's initializers: the MAC part with its media by device
// ID and the SMBI clean-up, the PHY part by MAC type with the PHY
// identification, and the generation's device-ID lists.
#include "fumo_q36.h"

#include "fumo_generic.h"
#include "fumo_mac.h"
#include "fumo_manage.h"
#include "fumo_phy.h"
#include "fumo_phy_link.h"
#include "fumo_q36_i.h"

#include "kepdebugcategories.h"
#include "kepos_time.h"

using namespace fumo_q36;

namespace {

// Boards of the Q36 generation that are not copper.
constexpr uint16_t kSerdesDeviceIds[] = {0x1DC6, 0x1DC7, 0x1DD2, 0x1DD3};
constexpr uint16_t kFiberDeviceIds[] = {0x1DC2, 0x1DC3, 0x1DC4, 0x1DC5, 0x1DD1};

// The array length is deduced from the reference, so an ID added to a list is searched without any
// count to update. The search is linear and compares exact values.
template <size_t N> bool Listed(const uint16_t (&ids)[N], uint16_t id)
{
    for (uint16_t listed : ids) {
        if (listed == id) {
            return true;
        }
    }
    return false;
}

constexpr uint16_t kMulticastTableSize = 128;
constexpr uint16_t kReceiveAddresses = 15;
constexpr uint32_t kPhyAddress = 1;
constexpr uint16_t kAutonegMask = 0x2F;
constexpr uint32_t kPhyResetDelayUs = 100;
constexpr uint32_t kPhyIdReadDelayUs = 20;
// The second PHY identifier register carries 12 identifier bits above 4 revision bits. The two
// masks are complements, so no bit is lost or counted twice when the value is split.
constexpr uint16_t kPhyIdLowMask = 0xFFF0;
constexpr uint16_t kPhyRevisionMask = 0x000F;

// A Q36 MAC and its sibling share one card and one semaphore, which is why the SMBI clean-up
// treats these two types apart from the rest.
bool IsQ36Pair(uint32_t type) { return type == fumo_Q36 || type == fumo_Q36_sibling; }
bool IsQ39Pair(uint32_t type) { return type == fumo_Q39 || type == fumo_Q39_sibling; }

// The SMBI a boot agent may have left set: the first port of a Q36 card
// clears it once (0x5B58 bit 1 marks that it did), the other types always.
void CleanUpSmbi(fumo_hw *hw)
{
    fumo_dev_spec_Q36 &spec = hw->dev_spec._Q36;
    if (IsQ36Pair(hw->mac.type)) {
        // The mark is shared by both ports. Once it is set, SWSM is left untouched, because
        // clearing SMBI again could take the semaphore from the other port while that port holds
        // it.
        const uint32_t mark = fumo_read_reg(hw, kFirstPortMark);
        if ((mark & kFirstPortMarkBit) != 0) {
            spec.smbi_timeout_count = 0;
            return;
        }
        // The mark is written before SMBI is cleared, so a port that reads it from here on skips
        // the clearing. The OR keeps the register's other bits.
        fumo_write_reg(hw, kFirstPortMark, mark | kFirstPortMarkBit);
    }
    const uint32_t swsm = fumo_read_reg(hw, kSwsm);
    // A set SMBI only adds the message; the clearing write below happens either way.
    if ((swsm & kSwsmSmbi) != 0) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Please update your Q36 Bootagent\n", "fumo_init_mac_params_Q36");
    }
    // The bits other than SMBI go back as they were read, SWESMBI included.
    fumo_write_reg(hw, kSwsm, swsm & ~kSwsmSmbi);
    // A zero count gives the SMBI phase its full number of tries again; at
    // FUMO_Q36_SMBI_TIMEOUT_LIMIT timeouts it would try once only.
    spec.smbi_timeout_count = 0;
}

} // namespace

// An ID that is in neither this list nor the fiber list is taken for copper by
// fumo_init_mac_params_Q36, so a new SerDes or fiber board has to be entered in its list.
bool fumo_is_serdes_device_Q36(uint16_t device_id) { return Listed(kSerdesDeviceIds, device_id); }
bool fumo_is_fiber_device_Q36(uint16_t device_id) { return Listed(kFiberDeviceIds, device_id); }

// Installs just the three initializers, which fill the rest of the operation tables when they run.
// The MAC one has to run before the PHY one, since it sets the media type and the pre-silicon flag
// that the PHY one reads.
void fumo_init_function_pointers_Q36(fumo_hw *hw)
{
    Trace(__func__);
    hw->mac.ops.init_mac_params = fumo_init_mac_params_Q36;
    hw->nvm.ops.init_nvm_params = fumo_init_nvm_params_Q36;
    hw->phy.ops.init_phy_params = fumo_init_phy_params_Q36;
}

int32_t fumo_init_mac_params_Q36(fumo_hw *hw)
{
    Trace(__func__);
    fumo_mac_ops &mac = hw->mac.ops;
    // The media choice fixes the link check, the physical set-up and the speed query together.
    // These three entries must match, because the SerDes check works on the link state machine
    // while the copper one deals with a PHY.
    if (fumo_is_serdes_device_Q36(hw->device_id)) {
        hw->phy.media_type = FUMO_MEDIA_TYPE_INTERNAL_SERDES;
        mac.check_for_link = fumo_check_for_serdes_link_Q36;
        mac.setup_physical_interface = fumo_setup_fiber_serdes_link_Q36;
        mac.get_link_up_info = fumo_get_speed_and_duplex_fiber_serdes_generic;
    } else if (fumo_is_fiber_device_Q36(hw->device_id)) {
        hw->phy.media_type = FUMO_MEDIA_TYPE_FIBER;
        mac.check_for_link = fumo_check_for_fiber_link_generic;
        mac.setup_physical_interface = fumo_setup_fiber_serdes_link_Q36;
        mac.get_link_up_info = fumo_get_speed_and_duplex_fiber_serdes_generic;
    } else {
        hw->phy.media_type = FUMO_MEDIA_TYPE_COPPER;
        mac.check_for_link = fumo_check_for_copper_link_generic;
        mac.setup_physical_interface = fumo_setup_copper_link_Q36;
        mac.get_link_up_info = fumo_get_speed_and_duplex_copper_generic;
    }
    // The flag has to be set before the PHY initializer runs, where it selects the M88 register
    // routines instead of the STV ones for the Q39 pair.
    if (hw->device_id == FUMO_DEV_ID_Q39_FPGA) {
        hw->mac.pre_silicon = 1;
    }
    hw->mac.asf_firmware_present = 1;
    hw->mac.mta_reg_count = kMulticastTableSize;
    hw->mac.rar_entry_count = kReceiveAddresses;
    hw->mac.adaptive_ifs = 1;

    // These entries hold for all MAC types; the switch below adds those that differ by type.
    mac.reset_hw = fumo_reset_hw_Q36;
    mac.init_hw = fumo_init_hw_Q36;
    mac.setup_link = fumo_setup_link_Q36;
    mac.clear_vfta = fumo_clear_vfta_Q36;
    mac.read_mac_addr = fumo_read_mac_addr_Q36;
    mac.clear_hw_cntrs = fumo_clear_hw_cntrs_Q36;
    mac.update_mc_addr_list = fumo_update_mc_addr_list_generic;
    mac.write_vfta = fumo_write_vfta_generic;
    mac.id_led_init = fumo_id_led_init_generic;
    mac.setup_led = fumo_setup_led_generic;
    mac.cleanup_led = fumo_cleanup_led_generic;
    mac.led_off = fumo_led_off_generic;

    // A type without a case keeps whatever the table already held for these entries, and the
    // function still succeeds. On copper boards such a type is turned down later by
    // fumo_init_phy_params_Q36.
    switch (hw->mac.type) {
    case fumo_Q36:
    case fumo_Q36_sibling:
        mac.set_lan_id = fumo_set_lan_id_from_status;
        mac.check_mng_mode = fumo_check_mng_mode_generic;
        mac.led_on = fumo_led_on_generic;
        mac.blink_led = fumo_blink_led_generic;
        hw->mac.has_fwsm = 1;
        break;
    case fumo_Q38:
        mac.set_lan_id = fumo_set_lan_id_single;
        mac.check_mng_mode = fumo_check_mng_mode_generic;
        mac.led_on = fumo_led_on_generic;
        mac.blink_led = fumo_blink_led_generic;
        hw->mac.has_fwsm = 1;
        // The flag tells whether the mode field in bits 3-1 of FWSM is non-zero: a value of 0x4
        // gives 1, while 0x1 has only bit 0 set and gives 0.
        hw->mac.arc_subsystem_valid = (fumo_read_reg(hw, kFwsm) & kFwsmModeMask) != 0 ? 1 : 0;
        break;
    case fumo_Q39:
    case fumo_Q39_sibling:
        // blink_led keeps the empty default of the generic table.
        mac.set_lan_id = fumo_set_lan_id_single;
        mac.check_mng_mode = fumo_check_mng_mode_Q39;
        mac.led_on = fumo_led_on_Q39;
        break;
    default:
        break;
    }
    // This has to run before the port first takes the inter-port semaphore, because it clears SMBI
    // without asking who holds it.
    CleanUpSmbi(hw);
    return FUMO_SUCCESS;
}

// Fills the PHY operations first and then identifies the PHY through them. It depends on
// media_type and pre_silicon as left by fumo_init_mac_params_Q36.
int32_t fumo_init_phy_params_Q36(fumo_hw *hw)
{
    Trace(__func__);
    fumo_phy_part &phy = hw->phy;
    // Fiber and SerDes boards leave here with success and no PHY operation installed, so callers
    // that may run on them must test the pointers or the PHY type.
    if (phy.media_type != FUMO_MEDIA_TYPE_COPPER) {
        phy.type = FUMO_PHY_TYPE_NONE;
        return FUMO_SUCCESS;
    }
    phy.addr = kPhyAddress;
    phy.autoneg_mask = kAutonegMask;
    phy.reset_delay_us = kPhyResetDelayUs;
    fumo_phy_ops &ops = phy.ops;
    ops.check_reset_block = fumo_check_reset_block_generic;
    ops.reset = fumo_phy_hw_reset_generic;
    // Both low-power entries are defaults at this point; the Q39 pair replaces them further down.
    ops.set_d0_lplu_state = fumo_set_d0_lplu_state_Q36;
    ops.set_d3_lplu_state = fumo_set_d3_lplu_state_generic;
    ops.power_up = fumo_power_up_phy_copper;
    ops.power_down = fumo_power_down_phy_copper_Q36;

    switch (hw->mac.type) {
    case fumo_Q36:
    case fumo_Q36_sibling:
        phy.type = FUMO_PHY_TYPE_KYT2;
        ops.read_reg = fumo_read_phy_reg_kyt;
        ops.write_reg = fumo_write_phy_reg_kyt;
        ops.acquire = fumo_get_hw_semaphore_Q36;
        ops.release = fumo_put_hw_semaphore_Q36;
        ops.get_cable_length = fumo_get_cable_length_kyt_2;
        ops.get_cfg_done = fumo_get_cfg_done_Q36;
        ops.get_info = fumo_get_phy_info_kyt;
        ops.check_polarity = fumo_check_polarity_kyt;
        ops.force_speed_duplex = fumo_phy_force_speed_duplex_kyt;
        break;
    case fumo_Q38:
    case fumo_Q39:
    case fumo_Q39_sibling: {
        // The register routines follow the PHY type, but the semaphore follows the MAC type. A Q39
        // with pre_silicon set to 1 therefore uses the M88 routines under the Q39 semaphore.
        const bool q39 = IsQ39Pair(hw->mac.type);
        phy.type = q39 && hw->mac.pre_silicon == 0 ? FUMO_PHY_TYPE_STV : FUMO_PHY_TYPE_M88;
        const bool stv = phy.type == FUMO_PHY_TYPE_STV;
        ops.read_reg = stv ? fumo_read_phy_reg_stv2 : fumo_read_phy_reg_m88;
        ops.write_reg = stv ? fumo_write_phy_reg_stv2 : fumo_write_phy_reg_m88;
        // Q38 shares the SMBI/SWESMBI semaphore routines with the Q36 pair here; only the Q39 pair
        // goes through its own.
        ops.acquire = q39 ? fumo_get_hw_semaphore_Q39 : fumo_get_hw_semaphore_Q36;
        ops.release = q39 ? fumo_put_hw_semaphore_Q39 : fumo_put_hw_semaphore_Q36;
        ops.get_cable_length = fumo_get_cable_length_m88;
        ops.get_cfg_done = fumo_get_cfg_done_generic;
        ops.get_info = fumo_get_phy_info_m88;
        ops.check_polarity = fumo_check_polarity_m88;
        ops.force_speed_duplex = fumo_phy_force_speed_duplex_m88;
        ops.commit = fumo_phy_sw_reset_generic;
        // This must stay below the common assignments above, which would otherwise overwrite the
        // Q39 low-power routines.
        if (q39) {
            ops.set_d0_lplu_state = fumo_set_d0_lplu_state_Q39;
            ops.set_d3_lplu_state = fumo_set_d3_lplu_state_Q39;
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "Shared code requesting mutex init, we ignore\n");
        }
        break;
    }
    default:
        return FUMO_ERR_PHY;
    }

    // The identification must follow the switch, because on the Q39 pair it reads through the
    // ops.read_reg installed there.
    const int32_t status = fumo_get_phy_id_Q36(hw);
    if (status != FUMO_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Error getting PHY ID\n", __func__);
        return status;
    }
    bool known = false;
    switch (hw->mac.type) {
    case fumo_Q38:
        known = phy.id == FUMO_PHY_ID_M88_0CC0;
        break;
    case fumo_Q39:
    case fumo_Q39_sibling:
        known = phy.id == FUMO_PHY_ID_STV_A || phy.id == FUMO_PHY_ID_STV_B;
        break;
    // Only the Q36 pair gets here, as other types have returned already. Its identifier was
    // assigned rather than read, so this comparison holds for it.
    default:
        known = phy.id == FUMO_PHY_ID_KYT2;
        break;
    }
    if (!known) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: PHY ID unknown: type = 0x%08x\n", __func__, phy.id);
        return FUMO_ERR_PHY;
    }
    return FUMO_SUCCESS;
}

// Sets phy.id by MAC type: through the generic read on Q38, from a constant on the Q36 pair, and
// from two register reads on the Q39 pair.
int32_t fumo_get_phy_id_Q36(fumo_hw *hw)
{
    Trace(__func__);
    fumo_phy_part &phy = hw->phy;
    switch (hw->mac.type) {
    case fumo_Q38:
        return fumo_get_phy_id(hw);
    case fumo_Q36:
    case fumo_Q36_sibling:
        // The KYT PHY of this generation answers for the MAC: its identifier
        // is known without reading it.
        phy.id = FUMO_PHY_ID_KYT2;
        return FUMO_SUCCESS;
    case fumo_Q39:
    case fumo_Q39_sibling: {
        // The Q39 pair cannot be identified until the PHY initializer has chosen a read routine.
        if (phy.ops.read_reg == nullptr) {
            return FUMO_ERR_PHY;
        }
        uint16_t high = 0;
        uint16_t low = 0;
        int32_t status = phy.ops.read_reg(hw, FUMO_PHY_REG_ID1, &high);
        if (status != FUMO_SUCCESS) {
            return status;
        }
        KepDelayMicroseconds(kPhyIdReadDelayUs);
        status = phy.ops.read_reg(hw, FUMO_PHY_REG_ID2, &low);
        if (status != FUMO_SUCCESS) {
            return status;
        }
        // Both halves are in hand before phy.id changes, so a failed read leaves the old
        // identifier in place. With high 0x1234 and low 0x5678 the identifier becomes 0x12345670
        // and the revision 8.
        phy.id = static_cast<uint32_t>(high) << 16 | (low & kPhyIdLowMask);
        phy.revision = low & kPhyRevisionMask;
        return FUMO_SUCCESS;
    }
    default:
        return FUMO_ERR_PHY;
    }
}
