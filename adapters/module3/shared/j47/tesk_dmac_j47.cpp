// DMA coalescing of the J47 generation: the per-class receive thresholds
// and the coalescing control with its watchdog.
#include "tesk_common.h"
#include "tesk_flow_control.h"
#include "tesk_j47_features.h"

namespace {
constexpr uint32_t kHeadroomSlowKb = 1;
constexpr uint32_t kHeadroom1GKb = 9;
constexpr uint32_t kHeadroomKb = 85;
constexpr uint32_t kBufferKbShift = 10;

uint32_t HeadroomKb(uint32_t link_speed)
{
    switch (link_speed) {
    case TESK_LINK_SPEED_10_FULL:
    case TESK_LINK_SPEED_100_FULL:
        return kHeadroomSlowKb;
    case TESK_LINK_SPEED_1GB_FULL:
        return kHeadroom1GKb;
    default:
        return kHeadroomKb;
    }
}
} // namespace

int32_t tesk_dmac_config_tcs_J47(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    const uint32_t headroom = HeadroomKb(hw->mac.dmac_config.link_speed);
    const uint32_t max_frame = tesk_read_reg(hw, TESK_MAXFRS) >> TESK_MAXFRS_KB_SHIFT;
    for (uint32_t i = 0; i < TESK_TRAFFIC_CLASSES; i++) {
        uint32_t reg = tesk_read_reg(hw, TESK_DMCTH(i)) & ~TESK_DMCTH_DMACRXT_MASK;
        if (i < hw->mac.dmac_config.num_tcs) {
            const uint32_t buffer = tesk_read_reg(hw, TESK_RXPBSIZE(i)) >> kBufferKbShift;
            const uint32_t threshold = buffer > headroom && buffer - headroom >= max_frame ? buffer - headroom
                                                                                          : max_frame;
            reg |= threshold & TESK_DMCTH_DMACRXT_MASK;
        }
        tesk_write_reg(hw, TESK_DMCTH(i), reg);
    }
    return TESK_SUCCESS;
}

int32_t tesk_dmac_update_tcs_J47(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    tesk_write_reg(hw, TESK_DMACR, tesk_read_reg(hw, TESK_DMACR) & ~TESK_DMACR_DMAC_EN);
    (void)tesk_dmac_config_tcs_J47(hw);
    tesk_write_reg(hw, TESK_DMACR, tesk_read_reg(hw, TESK_DMACR) | TESK_DMACR_DMAC_EN);
    return TESK_SUCCESS;
}

int32_t tesk_dmac_config_J47(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    const uint32_t old = tesk_read_reg(hw, TESK_DMACR) & ~TESK_DMACR_DMAC_EN;
    tesk_write_reg(hw, TESK_DMACR, old);
    const tesk_dmac_settings &config = hw->mac.dmac_config;
    if (config.watchdog_timer == 0) {
        return TESK_SUCCESS;
    }
    (void)tesk_dmac_config_tcs_J47(hw);
    // The watchdog counts in 40.96 µs units.
    uint32_t value = (old & TESK_DMACR_KEPT) | ((static_cast<uint32_t>(config.watchdog_timer) * 100u) >> 12);
    if (config.fcoe_en) {
        value |= (0x10000u << config.fcoe_tc) & TESK_DMACR_HIGH_PRI_TC_MASK;
    }
    value |= TESK_DMACR_DMAC_EN | TESK_DMACR_LX_COAL_IND;
    tesk_write_reg(hw, TESK_DMACR, value);
    return TESK_SUCCESS;
}
