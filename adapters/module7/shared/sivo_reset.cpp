// Device resets of the 100-gigabit shared code: core, global and EMP resets
// through the reset trigger, the PF software reset, and the wait for a
// device reset to finish. Every wait goes through the access layer's delay.
#include "kepos_time.h"
#include "sivo_common.h"
#include "sivo_controlq.h"
#include "sivo_debug.h"
#include "sivo_osdep.h"

namespace {

constexpr uint32_t GLGEN_RTRIG = 0xB8190;
constexpr uint32_t GLGEN_RTRIG_CORER_M = 0x1;
constexpr uint32_t GLGEN_RTRIG_GLOBR_M = 0x2;
constexpr uint32_t GLGEN_RTRIG_EMPFWR_M = 0x4;
constexpr uint32_t GLGEN_RSTCTL = 0xB8180;
constexpr uint32_t GLGEN_RSTCTL_GRSTDEL_M = 0x3F;
constexpr uint32_t GLGEN_RSTAT = 0xB8188;
constexpr uint32_t GLGEN_RSTAT_DEVSTATE_M = 0x3;
constexpr uint32_t GLNVM_ULD = 0xB6008;
constexpr uint32_t SIVO_RESET_DONE_MASK = 0x33B;
constexpr uint32_t PFGEN_CTRL = 0x91000;
constexpr uint32_t PFGEN_CTRL_PFSWR_M = 0x1;

constexpr uint32_t kGlobalResetExtraPolls = 10;
constexpr uint32_t kGlobalResetExtraPollsSlow = 3010;
constexpr uint32_t kGlobalResetPollMs = 100;
constexpr uint32_t kResetDonePolls = 500;
constexpr uint32_t kResetDonePollsSlow = 11000;
constexpr uint32_t kResetDonePollMs = 10;
constexpr uint32_t kResetDonePollMsDefaultDev = 100;
constexpr uint32_t kPfResetPolls = 500;
constexpr uint32_t kPfResetPollsDefaultDev = 2000000;
constexpr uint32_t kPfResetExtraPolls = 3000;
constexpr uint32_t kPfResetExtraPollsSlow = 60000;
constexpr uint32_t kPfResetPollMs = 1;

bool sivo_is_slow_platform(const sivo_hw *hw) { return hw->platform_type == SIVO_PLATFORM_HAPS; }

sivo_status sivo_pf_reset(sivo_hw *hw)
{
    const bool device_reset_under_way =
        (sivo_rd32(hw, GLGEN_RSTAT) & GLGEN_RSTAT_DEVSTATE_M) != 0 ||
        (sivo_rd32(hw, GLNVM_ULD) & SIVO_RESET_DONE_MASK) != SIVO_RESET_DONE_MASK;
    if (device_reset_under_way) {
        return sivo_wait_reset_done(hw) == SIVO_SUCCESS ? SIVO_SUCCESS : SIVO_ERR_RESET_FAILED;
    }
    sivo_wr32(hw, PFGEN_CTRL, sivo_rd32(hw, PFGEN_CTRL) | PFGEN_CTRL_PFSWR_M);
    const uint32_t limit = (hw->default_dev_id ? kPfResetPollsDefaultDev : kPfResetPolls) +
                           (sivo_is_slow_platform(hw) ? kPfResetExtraPollsSlow : kPfResetExtraPolls);
    for (uint32_t cnt = 0; cnt < limit; cnt++) {
        if ((sivo_rd32(hw, PFGEN_CTRL) & PFGEN_CTRL_PFSWR_M) == 0) {
            return SIVO_SUCCESS;
        }
        KepDelayMilliseconds(kPfResetPollMs);
    }
    sivo_debug_print(hw, SIVO_DBG_INIT, "PF reset polling failed to complete.\n");
    return SIVO_ERR_RESET_FAILED;
}
} // namespace

sivo_status sivo_wait_reset_done(sivo_hw *hw)
{
    const uint32_t grst_limit = (sivo_rd32(hw, GLGEN_RSTCTL) & GLGEN_RSTCTL_GRSTDEL_M) +
                                (sivo_is_slow_platform(hw) ? kGlobalResetExtraPollsSlow : kGlobalResetExtraPolls);
    uint32_t cnt = 0;
    for (; cnt < grst_limit; cnt++) {
        KepDelayMilliseconds(kGlobalResetPollMs);
        if ((sivo_rd32(hw, GLGEN_RSTAT) & GLGEN_RSTAT_DEVSTATE_M) == 0) {
            break;
        }
    }
    if (cnt == grst_limit) {
        sivo_debug_print(hw, SIVO_DBG_INIT, "Global reset polling failed to complete.\n");
        return SIVO_ERR_RESET_FAILED;
    }
    const uint32_t done_limit = sivo_is_slow_platform(hw) ? kResetDonePollsSlow : kResetDonePolls;
    const uint32_t poll_ms = hw->default_dev_id ? kResetDonePollMsDefaultDev : kResetDonePollMs;
    uint32_t uld = 0;
    for (cnt = 0; cnt < done_limit; cnt++) {
        uld = sivo_rd32(hw, GLNVM_ULD) & SIVO_RESET_DONE_MASK;
        if (uld == SIVO_RESET_DONE_MASK) {
            sivo_debug_print(hw, SIVO_DBG_INIT, "Global reset processes done. %d\n", cnt);
            return SIVO_SUCCESS;
        }
        KepDelayMilliseconds(poll_ms);
    }
    sivo_debug_print(hw, SIVO_DBG_INIT, "Wait for Reset Done timed out. GLNVM_ULD = 0x%x\n", uld);
    return SIVO_ERR_RESET_FAILED;
}

sivo_status sivo_reset(sivo_hw *hw, uint32_t req)
{
    uint32_t trigger = 0;
    switch (req) {
    case SIVO_RESET_CORER:
        sivo_debug_print(hw, SIVO_DBG_INIT, "CoreR requested\n");
        trigger = GLGEN_RTRIG_CORER_M;
        break;
    case SIVO_RESET_GLOBR:
        sivo_debug_print(hw, SIVO_DBG_INIT, "GlobalR requested\n");
        trigger = GLGEN_RTRIG_GLOBR_M;
        break;
    case SIVO_RESET_EMPR:
        sivo_debug_print(hw, SIVO_DBG_INIT, "EMP Reset requested\n");
        trigger = GLGEN_RTRIG_EMPFWR_M;
        break;
    case SIVO_RESET_PFR:
        return sivo_pf_reset(hw);
    default:
        return SIVO_ERR_PARAM;
    }
    sivo_wr32(hw, GLGEN_RTRIG, sivo_rd32(hw, GLGEN_RTRIG) | trigger);
    (void)sivo_rd32(hw, SIVO_GL_FLUSH_REGISTER);
    return sivo_wait_reset_done(hw);
}
