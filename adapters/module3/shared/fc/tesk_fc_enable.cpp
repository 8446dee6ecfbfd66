// Flow control programmed into the MAC for the mode in use: pause frame
// reception and transmission, the receive thresholds of each traffic class
// and the pause timers; and the installation of the generic operations.
#include "kepdebugcategories.h"
#include "tesk_common.h"
#include "tesk_flow_control.h"

namespace {
bool TransmitsPause(uint32_t mode) { return mode == TESK_FC_TX_PAUSE || mode == TESK_FC_FULL; }

bool WaterMarksValid(tesk_hw *hw)
{
    for (uint32_t i = 0; i < TESK_TRAFFIC_CLASSES; i++) {
        const uint32_t high = hw->mac.fc.high_water[i];
        const uint32_t low = hw->mac.fc.low_water[i];
        if (high != 0 && (low == 0 || low >= high)) {
            return false;
        }
    }
    return true;
}
} // namespace

int32_t tesk_fc_enable_generic(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    tesk_fc_info &fc = hw->mac.fc;
    if (fc.pause_time == 0) {
        return TESK_ERR_INVALID_LINK_SETTINGS;
    }
    if (TransmitsPause(fc.current_mode) && !WaterMarksValid(hw)) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Invalid water mark configuration\n", __func__);
        return TESK_ERR_INVALID_LINK_SETTINGS;
    }
    if (hw->mac.ops.fc_autoneg != nullptr) {
        hw->mac.ops.fc_autoneg(hw);
    }
    uint32_t mflcn = tesk_read_reg(hw, TESK_MFLCN) & ~TESK_MFLCN_RPFCE_MASK;
    uint32_t fccfg = tesk_read_reg(hw, TESK_FCCFG) & ~TESK_FCCFG_TFCE_MASK;
    switch (fc.current_mode) {
    case TESK_FC_NONE:
        break;
    case TESK_FC_RX_PAUSE:
        mflcn |= TESK_MFLCN_RFCE;
        break;
    case TESK_FC_TX_PAUSE:
        fccfg |= TESK_FCCFG_TFCE_802_3X;
        break;
    case TESK_FC_FULL:
        mflcn |= TESK_MFLCN_RFCE;
        fccfg |= TESK_FCCFG_TFCE_802_3X;
        break;
    default:
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Flow control param set incorrectly\n\n", __func__);
        return TESK_ERR_CONFIG;
    }
    mflcn |= TESK_MFLCN_PMCF;
    tesk_write_reg(hw, TESK_MFLCN, mflcn);
    tesk_write_reg(hw, TESK_FCCFG, fccfg);
    for (uint32_t i = 0; i < TESK_TRAFFIC_CLASSES; i++) {
        if (TransmitsPause(fc.current_mode) && fc.high_water[i] != 0) {
            tesk_write_reg(hw, TESK_FCRTL(i), (fc.low_water[i] << TESK_FCRT_SHIFT) | TESK_FCRT_ENABLE);
            tesk_write_reg(hw, TESK_FCRTH(i), (fc.high_water[i] << TESK_FCRT_SHIFT) | TESK_FCRT_ENABLE);
        } else {
            // Without pause transmission the thresholds only keep the
            // buffer's headroom.
            tesk_write_reg(hw, TESK_FCRTL(i), 0);
            tesk_write_reg(hw, TESK_FCRTH(i), tesk_read_reg(hw, TESK_RXPBSIZE(i)) - TESK_FC_HEADROOM_BYTES);
        }
    }
    const uint32_t timer = static_cast<uint32_t>(fc.pause_time) * 0x10001u;
    for (uint32_t i = 0; i < TESK_FCTTV_COUNT; i++) {
        tesk_write_reg(hw, TESK_FCTTV(i), timer);
    }
    tesk_write_reg(hw, TESK_FCRTV, fc.pause_time / 2u);
    return TESK_SUCCESS;
}

void tesk_init_fc_ops_generic(tesk_hw *hw)
{
    hw->mac.ops.fc_enable = tesk_fc_enable_generic;
    hw->mac.ops.setup_fc = tesk_setup_fc_generic;
    hw->mac.ops.fc_autoneg = tesk_fc_autoneg;
}
