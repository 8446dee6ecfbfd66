// Malicious-driver detection of the J47 generation: the detection bits of
// the transmit and receive DMA, the pools whose queues the hardware
// stopped, and the release of a pool's queues.
#include "tesk_common.h"
#include "tesk_j47_features.h"

namespace {
// How many queue-number bits a pool number drops, by the receive queueing
// mode: 8, 4 or 2 queues a pool.
uint32_t PoolShift(tesk_hw *hw)
{
    switch (tesk_read_reg(hw, TESK_MRQC) & TESK_MRQC_MRQE_MASK) {
    case 12:
        return 3;
    case 13:
    case 10:
        return 2;
    default:
        return 1;
    }
}
} // namespace

void tesk_enable_mdd_J47(tesk_hw *hw)
{
    tesk_write_reg(hw, TESK_DMATXCTL, tesk_read_reg(hw, TESK_DMATXCTL) | TESK_DMATXCTL_MDP_EN);
    tesk_write_reg(hw, TESK_RDRXCTL, tesk_read_reg(hw, TESK_RDRXCTL) | TESK_RDRXCTL_MDP_EN);
}

void tesk_disable_mdd_J47(tesk_hw *hw)
{
    tesk_write_reg(hw, TESK_DMATXCTL, tesk_read_reg(hw, TESK_DMATXCTL) & ~TESK_DMATXCTL_MDP_EN);
    tesk_write_reg(hw, TESK_RDRXCTL, tesk_read_reg(hw, TESK_RDRXCTL) & ~TESK_RDRXCTL_MDP_EN);
}

void tesk_mdd_event_J47(tesk_hw *hw, uint32_t *vf_bitmap)
{
    const uint32_t shift = PoolShift(hw);
    for (uint32_t i = 0; i < TESK_MDD_QUEUE_GROUPS; i++) {
        const uint32_t hit = tesk_read_reg(hw, TESK_WQBR_TX(i)) | tesk_read_reg(hw, TESK_WQBR_RX(i));
        for (uint32_t j = 0; j < 32; j++) {
            if ((hit & (1u << j)) == 0) {
                continue;
            }
            const uint32_t pool = (32 * i + j) >> shift;
            vf_bitmap[pool / 32] |= 1u << (pool % 32);
        }
    }
}

void tesk_restore_mdd_vf_J47(tesk_hw *hw, uint32_t vf)
{
    const uint32_t queues = 1u << PoolShift(hw);
    const uint32_t first = vf * queues;
    const uint32_t group = first / 32;
    if (group >= TESK_MDD_QUEUE_GROUPS) {
        return;
    }
    // Writing ones clears the pool's bits.
    const uint32_t mask = ((1u << queues) - 1u) << (first % 32);
    tesk_write_reg(hw, TESK_WQBR_TX(group), mask);
    tesk_write_reg(hw, TESK_WQBR_RX(group), mask);
}
