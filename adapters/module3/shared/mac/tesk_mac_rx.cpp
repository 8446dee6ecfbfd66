// Receive control: receive enable and disable around the virtualization
// switch's loopback bit, the receive security path, the receive
// packet-buffer split, the per-pool transmit-queue cycling and the
// user-priority map.
#include "kepdebugcategories.h"
#include "tesk_common.h"
#include "tesk_mac_generic.h"

// Leaves receive off and records in rx_pause_was_set whether the loopback bit was on, which
// tesk_enable_rx_generic uses to restore it. Each disable that finds receive on needs a later
// enable, or the loopback stays off.
void tesk_disable_rx_generic(tesk_hw *hw)
{
    const uint32_t rxctrl = tesk_read_reg(hw, TESK_RXCTRL);
    // Receive already off returns before the flag is touched, so a second disable in a row cannot
    // overwrite the loopback state saved by the first.
    if ((rxctrl & TESK_RXCTRL_RXEN) == 0) {
        return;
    }
    // J21 skips the loopback handling here and in the enable.
    if (hw->mac.type != tesk_mac_J21) {
        const uint32_t pfdtxgswc = tesk_read_reg(hw, TESK_PFDTXGSWC);
        hw->rx_pause_was_set = (pfdtxgswc & TESK_PFDTXGSWC_VT_LBEN) != 0;
        if (hw->rx_pause_was_set) {
            tesk_write_reg(hw, TESK_PFDTXGSWC, pfdtxgswc & ~TESK_PFDTXGSWC_VT_LBEN);
        }
    }
    tesk_write_reg(hw, TESK_RXCTRL, rxctrl & ~TESK_RXCTRL_RXEN);
}

void tesk_enable_rx_generic(tesk_hw *hw)
{
    // Receive comes back before the loopback, the reverse of the disable. The flag is then cleared
    // so that a later enable without a disable does not set the bit again.
    tesk_write_reg(hw, TESK_RXCTRL, tesk_read_reg(hw, TESK_RXCTRL) | TESK_RXCTRL_RXEN);
    if (hw->mac.type != tesk_mac_J21 && hw->rx_pause_was_set) {
        tesk_write_reg(hw, TESK_PFDTXGSWC, tesk_read_reg(hw, TESK_PFDTXGSWC) | TESK_PFDTXGSWC_VT_LBEN);
        hw->rx_pause_was_set = false;
    }
}

int32_t tesk_enable_rx_dma_generic(tesk_hw *hw, uint32_t regval)
{
    // Only the RXEN bit of regval is used; its other bits are not written to RXCTRL.
    if ((regval & TESK_RXCTRL_RXEN) != 0) {
        tesk_enable_rx(hw);
    } else {
        tesk_disable_rx(hw);
    }
    return TESK_SUCCESS;
}

int32_t tesk_disable_sec_rx_path_generic(tesk_hw *hw)
{
    tesk_write_reg(hw, TESK_SECRXCTRL, tesk_read_reg(hw, TESK_SECRXCTRL) | TESK_SECRXCTRL_RX_DIS);
    // Waits for the path to report ready, at most TESK_SECRX_POLLS reads. Running out of polls is
    // only logged and still returns success, so a caller cannot tell the two outcomes apart.
    for (uint32_t i = 0; i < TESK_SECRX_POLLS; i++) {
        if ((tesk_read_reg(hw, TESK_SECRXSTAT) & TESK_SECRXSTAT_SECRX_RDY) != 0) {
            return TESK_SUCCESS;
        }
        KepDelayMicroseconds(TESK_SECRX_POLL_US);
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE,
                  "%s: Rx unit being enabled before security path fully disabled.  Continuing with init.\n",
                  __func__);
    return TESK_SUCCESS;
}

int32_t tesk_enable_sec_rx_path_generic(tesk_hw *hw)
{
    tesk_write_reg(hw, TESK_SECRXCTRL, tesk_read_reg(hw, TESK_SECRXCTRL) & ~TESK_SECRXCTRL_RX_DIS);
    tesk_write_flush(hw);
    return TESK_SUCCESS;
}

// Splits the receive space, less the headroom, over num_pb buffers, which is first forced into 1
// to TESK_MAX_PACKET_BUFFERS. A headroom larger than the whole buffer gives a space of 0 instead
// of wrapping. With an unknown strategy the receive sizes of the buffers in use keep their old
// values.
void tesk_setup_rx_packet_buffers_generic(tesk_hw *hw, uint32_t num_pb, uint32_t headroom, int32_t strategy)
{
    if (num_pb == 0) {
        num_pb = 1;
    }
    if (num_pb > TESK_MAX_PACKET_BUFFERS) {
        num_pb = TESK_MAX_PACKET_BUFFERS;
    }
    const uint32_t space = hw->mac.rx_pb_size > headroom ? hw->mac.rx_pb_size - headroom : 0;
    uint32_t i = 0;
    if (strategy == TESK_PBA_STRATEGY_WEIGHTED) {
        // The first half gets a quarter more than an equal share; the rest
        // share what is left.
        uint32_t remaining = space;
        // With a space of 512 and 8 buffers the share is 2560 / 32 = 80. Four buffers take 320,
        // and the other four get 192 / 4 = 48 each. With one buffer the first loop does not run
        // and it gets everything.
        const uint32_t weighted = space * 5 / (num_pb * 4);
        for (; i < num_pb / 2; i++) {
            tesk_write_reg(hw, TESK_RXPBSIZE(i), weighted << 10);
            remaining -= weighted;
        }
        const uint32_t rest = remaining / (num_pb - i);
        for (; i < num_pb; i++) {
            tesk_write_reg(hw, TESK_RXPBSIZE(i), rest << 10);
        }
    } else if (strategy == TESK_PBA_STRATEGY_EQUAL) {
        for (; i < num_pb; i++) {
            tesk_write_reg(hw, TESK_RXPBSIZE(i), (space / num_pb) << 10);
        }
    }
    const uint32_t tx_size = TESK_TXPBSIZE_MAX / num_pb;
    const uint32_t tx_threshold = tx_size / 1024 - TESK_TXPKT_SIZE_MAX;
    for (i = 0; i < num_pb; i++) {
        tesk_write_reg(hw, TESK_TXPBSIZE(i), tx_size);
        tesk_write_reg(hw, TESK_TXPBTHRESH(i), tx_threshold);
    }
    // The unused buffers are zeroed so that sizes from an earlier, larger split do not remain.
    for (; i < TESK_MAX_PACKET_BUFFERS; i++) {
        tesk_write_reg(hw, TESK_RXPBSIZE(i), 0);
        tesk_write_reg(hw, TESK_TXPBSIZE(i), 0);
        tesk_write_reg(hw, TESK_TXPBTHRESH(i), 0);
    }
}

// Pulses the enable bit of each transmit queue of the pool. The queues per pool follow from the
// virtualization mode: pool 3 in 32-pool mode covers queues 12 to 15.
int32_t tesk_cycle_pool_tx_queues_generic(tesk_hw *hw, uint32_t pool)
{
    if (pool > TESK_MAX_POOL) {
        return TESK_ERR_PARAM;
    }
    uint32_t pool_size = 0;
    switch (tesk_read_reg(hw, TESK_GCR_EXT) & TESK_GCR_EXT_VT_MODE_MASK) {
    case TESK_GCR_EXT_VT_MODE_16:
        pool_size = 8;
        break;
    case TESK_GCR_EXT_VT_MODE_32:
        pool_size = 4;
        break;
    case TESK_GCR_EXT_VT_MODE_64:
        pool_size = 2;
        break;
    default:
        return TESK_ERR_CONFIG; // virtualization off
    }
    for (uint32_t queue = pool * pool_size; queue < pool * pool_size + pool_size; queue++) {
        const uint32_t control = tesk_read_reg(hw, TESK_TXDCTL(queue));
        // The flush after each write makes the device see the enable and the disable as separate
        // steps. The queue ends disabled whatever its state was before.
        tesk_write_reg(hw, TESK_TXDCTL(queue), control | TESK_XDCTL_ENABLE);
        tesk_write_flush(hw);
        tesk_write_reg(hw, TESK_TXDCTL(queue), control & ~TESK_XDCTL_ENABLE);
        tesk_write_flush(hw);
    }
    return TESK_SUCCESS;
}

void tesk_get_rx_priority_tc_map(tesk_hw *hw, uint8_t *map)
{
    const uint32_t rtrup2tc = tesk_read_reg(hw, TESK_RTRUP2TC);
    for (uint32_t i = 0; i < 8; i++) {
        // Each priority has three bits, so priority 2 comes from bits 6 to 8. The map must have
        // room for 8 entries.
        map[i] = static_cast<uint8_t>((rtrup2tc >> (3 * i)) & 0x7u);
    }
}
