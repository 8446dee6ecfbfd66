// The MAC link set-up of the embedded MACs' SFP cages and copper ports: on
// J47EM_x the retimer's edge modes and then iXFI (or KR when the internal
// PHY is in KR mode), on J47EM_a the lane mode of the SFP port or the
// external PHY's slice behind MDIO, and on copper ports iXFI towards the
// external PHY before its own set-up.
#include "kepdebugcategories.h"
#include "tesk_common.h"
#include "tesk_flow_control.h"
#include "tesk_i2c.h"
#include "tesk_j47em_ops.h"
#include "tesk_phy.h"

namespace {
// These ids select the two branches of tesk_setup_mac_link_sfp_j47a. Another id passes the module
// check there and then returns success with no link set-up.
constexpr uint16_t kSfpLaneDevice = 0x15C4;
constexpr uint16_t kSfpPhyDevice = 0x15CE;
// SetUpSfpPhySlice treats this value and 0 alike, as no usable PHY address.
constexpr uint32_t kNoMdioAddress = 0xFFFF;

// True selects KR set-up in tesk_setup_mac_link_sfp_j47em and keeps tesk_setup_mac_link_t_J47em
// from setting up iXFI.
bool InternalPhyKr(const tesk_hw *hw) { return (hw->phy.nw_mng_if_sel & TESK_NW_MNG_IF_SEL_INT_PHY_MODE) != 0; }

uint16_t EdcMode(bool linear) { return linear ? TESK_RETIMER_EDC_MODE_CX1 : TESK_RETIMER_EDC_MODE_SR; }

// The module check: no module configures nothing (0), an unsupported one
// is refused. Returns whether to go on.
bool ModuleReady(tesk_hw *hw, bool *linear, int32_t *status)
{
    *status = tesk_supported_sfp_modules_J47em(hw, linear);
    // Callers return *status as it stands when this function gives false, so the empty cage has to
    // be turned into success here. Without that, an unplugged module would fail the link set-up.
    if (*status == TESK_ERR_SFP_NOT_PRESENT) {
        *status = TESK_SUCCESS;
        return false;
    }
    return *status == TESK_SUCCESS;
}

// The port's registers lie lan_id << TESK_RETIMER_PORT_SHIFT above those of port 0, so callers
// pass the port 0 register and lan_id 0 uses it unchanged.
int32_t WriteRetimer(tesk_hw *hw, uint16_t reg, uint16_t value)
{
    const uint16_t offset = static_cast<uint16_t>(hw->bus.lan_id << TESK_RETIMER_PORT_SHIFT);
    return tesk_write_link_reg(hw, hw->link.addr, static_cast<uint16_t>(reg + offset), value);
}

// Sets the internal PHY's KR speed first, then changes the EDC mode of this port's slice in the
// external PHY over MDIO. The address is checked after the KR step, so an invalid one is reported
// with the KR speed already set.
int32_t SetUpSfpPhySlice(tesk_hw *hw, uint32_t speed, bool linear)
{
    int32_t status = tesk_setup_kr_speed_j47em(hw, speed);
    if (status != TESK_SUCCESS) {
        return status;
    }
    if (hw->phy.addr == 0 || hw->phy.addr == kNoMdioAddress) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Invalid NW_MNG_IF_SEL.MDIO_PHY_ADD value\n",
                      "tesk_setup_mac_link_sfp_j47a");
        return TESK_ERR_PHY_ADDR_INVALID;
    }
    uint16_t slice = 0;
    status = tesk_read_phy_reg(hw, TESK_PHY_SLICE_REG, 0, &slice);
    if (status != TESK_SUCCESS) {
        return status;
    }
    // In a dual PHY two instances share the slices, so the instance number moves the port up by
    // two: lan_id 1 on instance 1 gives 1 + 2 * 1 = 3. Otherwise lan_id alone is the port.
    const uint32_t port = slice == TESK_PHY_SLICE_DUAL ? hw->bus.lan_id + 2u * hw->bus.instance_id : hw->bus.lan_id;
    const uint32_t reg = TESK_RETIMER_LINE_EDC_MODE + (port << TESK_RETIMER_PORT_SHIFT);
    uint16_t value = 0;
    status = tesk_read_phy_reg(hw, reg, 0, &value);
    if (status != TESK_SUCCESS) {
        return status;
    }
    // The bits under TESK_RETIMER_EDC_KEEP survive and the rest are replaced by the mode, so the
    // register has to be read first.
    value = static_cast<uint16_t>((value & TESK_RETIMER_EDC_KEEP) | EdcMode(linear));
    status = tesk_write_phy_reg(hw, reg, 0, value);
    if (status != TESK_SUCCESS) {
        return status;
    }
    // The value read back is not examined, but the status of this read is the function's result:
    // success needs the register to answer after the write too.
    return tesk_read_phy_reg(hw, reg, 0, &value);
}
} // namespace

int32_t tesk_setup_mac_link_sfp_j47em(tesk_hw *hw, uint32_t speed, bool)
{
    TESK_DEBUG_ENTER();
    bool linear = false;
    int32_t status = TESK_SUCCESS;
    if (!ModuleReady(hw, &linear, &status)) {
        return status;
    }
    // In KR mode only the line side's EDC mode is written, after the KR speed; the host-side
    // registers and iXFI belong to the path below.
    if (InternalPhyKr(hw)) {
        status = tesk_setup_kr_speed_j47em(hw, speed);
        if (status != TESK_SUCCESS) {
            return status;
        }
        return WriteRetimer(hw, TESK_RETIMER_LINE_EDC_MODE, EdcMode(linear));
    }
    // The four retimer writes run in order and the first failure skips the rest, so iXFI is not
    // started on a half-configured retimer.
    status = WriteRetimer(hw, TESK_RETIMER_HOST_EDC_MODE, 0);
    if (status == TESK_SUCCESS) {
        status = WriteRetimer(hw, TESK_RETIMER_LINE_EDC_MODE, TESK_RETIMER_EDC_MODE_SR);
    }
    if (status == TESK_SUCCESS) {
        // The comparison is exact: a mask holding 1 Gb/s together with 10 Gb/s writes 0, not the
        // 1G value.
        status = WriteRetimer(hw, TESK_RETIMER_LINE_SPARE,
                              speed == TESK_LINK_SPEED_1GB_FULL ? TESK_RETIMER_SPARE_1G : 0);
    }
    if (status == TESK_SUCCESS) {
        status = WriteRetimer(hw, TESK_RETIMER_HOST_LINE_MODE, EdcMode(linear));
    }
    if (status != TESK_SUCCESS) {
        return status;
    }
    // speed is this function's own copy, so a change made through the pointer does not reach the
    // caller.
    return tesk_setup_ixfi_j47em(hw, &speed);
}

int32_t tesk_setup_mac_link_sfp_j47a(tesk_hw *hw, uint32_t speed, bool)
{
    TESK_DEBUG_ENTER();
    bool linear = false;
    int32_t status = TESK_SUCCESS;
    if (!ModuleReady(hw, &linear, &status)) {
        return status;
    }
    if (hw->device_id == kSfpLaneDevice) {
        // Only the limiting bits under the mask are replaced: a linear module clears them and a
        // limiting one sets TESK_KRM_LANE_MODE_LIMITING. This comes before the iXFI speed, and a
        // failure leaves that speed alone.
        status = tesk_krm_update(hw, TESK_KRM_LANE_MODE(hw->bus.lan_id), TESK_KWBX_TARGET_KR,
                                 TESK_KRM_LANE_MODE_LIMITING_MASK, linear ? 0u : TESK_KRM_LANE_MODE_LIMITING);
        if (status != TESK_SUCCESS) {
            return status;
        }
        return tesk_set_ixfi_speed_j47em_a(hw, &speed);
    }
    if (hw->device_id == kSfpPhyDevice) {
        return SetUpSfpPhySlice(hw, speed, linear);
    }
    return TESK_SUCCESS;
}

int32_t tesk_setup_mac_link_t_J47em(tesk_hw *hw, uint32_t speed, bool autoneg_wait_to_complete)
{
    TESK_DEBUG_ENTER();
    if (hw->mac.type == tesk_mac_J47EM_x && !InternalPhyKr(hw)) {
        // iXFI runs at one speed while the request may be a mask, so 10 Gb/s wins when present and
        // anything else becomes 1 Gb/s: 1 and 10 Gb/s together force 10, and 100 Mb/s alone forces
        // 1. The external PHY below still gets the caller's full mask.
        uint32_t forced =
            (speed & TESK_LINK_SPEED_10GB_FULL) != 0 ? TESK_LINK_SPEED_10GB_FULL : TESK_LINK_SPEED_1GB_FULL;
        const int32_t status = tesk_setup_ixfi_j47em(hw, &forced);
        if (status != TESK_SUCCESS) {
            return status;
        }
    }
    return tesk_setup_phy_link_speed(hw, speed, autoneg_wait_to_complete);
}

// The locked and unlocked wrappers differ only in the last argument, which is the lock flag of the
// combined I2C access. Fixing it here gives them signatures without a lock parameter.
int32_t tesk_read_link_locked_J47em_x(tesk_hw *hw, uint8_t addr, uint16_t reg, uint16_t *val)
{
    return tesk_read_i2c_combined_generic_int(hw, addr, reg, val, true);
}

int32_t tesk_read_link_unlocked_J47em_x(tesk_hw *hw, uint8_t addr, uint16_t reg, uint16_t *val)
{
    return tesk_read_i2c_combined_generic_int(hw, addr, reg, val, false);
}

int32_t tesk_write_link_locked_J47em_x(tesk_hw *hw, uint8_t addr, uint16_t reg, uint16_t val)
{
    return tesk_write_i2c_combined_generic_int(hw, addr, reg, val, true);
}

int32_t tesk_write_link_unlocked_J47em_x(tesk_hw *hw, uint8_t addr, uint16_t reg, uint16_t val)
{
    return tesk_write_i2c_combined_generic_int(hw, addr, reg, val, false);
}
