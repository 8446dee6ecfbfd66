// Q33's transmit path workarounds: the transmit FIFO whose pointers must
// not wrap inside a packet (MAC type 11), and the KYT PHY's TTL workaround
// of the first revisions while the link is down.
#include <initializer_list>

#include "fumo_q16.h"
#include "fumo_q16_i.h"

#include "fumo_legacy_i.h"
#include "fumo_phy_link.h"

using namespace fumo_legacy;
using namespace fumo_q16;

namespace {

// Keeps a software estimate of where the next packet starts in the transmit FIFO, in tx_fifo_head,
// and moves an idle FIFO back to its start before a packet that would wrap badly. The check does
// not advance the estimate; the head update has to be called for each packet queued, with the same
// length rule. The TTL workaround is separate and steps once per call, keeping its place in
// ttl_workaround_cnt.
constexpr uint32_t kFifoHeader = 16;
constexpr uint32_t kFifoGranularity = 16;
constexpr uint32_t kFifoSmallPacket = 1008;
constexpr uint32_t kFifoSlack = 992;

constexpr uint32_t kTdh = 0x03810;   // transmit descriptor head
constexpr uint32_t kTdt = 0x03818;   // transmit descriptor tail
constexpr uint32_t kTdfh = 0x03410;  // FIFO head
constexpr uint32_t kTdft = 0x03418;  // FIFO tail
constexpr uint32_t kTdfhs = 0x03420; // saved FIFO head
constexpr uint32_t kTdfts = 0x03428; // saved FIFO tail

constexpr uint16_t kExpansionPageReceived = 0x0010;  // register 6 bit 4
constexpr uint16_t kTtlOdd = 2;
constexpr uint16_t kTtlLastStep = 10;

uint32_t FifoLength(uint32_t length)
{
    // A header is added and the sum rounded up to 16 bytes: 1514 becomes 1530, then 1536.
    return (length + kFifoHeader + kFifoGranularity - 1) / kFifoGranularity * kFifoGranularity;
}

int32_t WriteTtl(fumo_hw *hw, uint16_t value) { return fumo_write_phy_reg(hw, FUMO_KYT_REG_TTL, value); }

} // namespace

int32_t fumo_fifo_workaround_Q33(fumo_hw *hw, uint16_t length)
{
    Trace(__func__);
    if (hw->mac.type != fumo_Q33) {
        return FUMO_SUCCESS;
    }
    fumo_dev_spec_Q16 &spec = hw->dev_spec._Q16;
    const uint32_t fifoLength = FifoLength(length);
    // A 1536-byte entry with 512 bytes left before the end reaches 992 + 512 = 1504 and needs the
    // reset; with 560 left the limit is 1552 and it may go.
    if (fifoLength <= kFifoSmallPacket || spec.tx_fifo_head + fifoLength < spec.tx_fifo_size + kFifoSlack) {
        return FUMO_SUCCESS;
    }
    // The FIFO can be moved back to its start only while nothing is queued.
    if (fumo_read_reg(hw, kTdt) != fumo_read_reg(hw, kTdh) || fumo_read_reg(hw, kTdft) != fumo_read_reg(hw, kTdfh) ||
        fumo_read_reg(hw, kTdfts) != fumo_read_reg(hw, kTdfhs)) {
        // Nothing has been changed at this point, so the same packet can be tried again once the
        // queue has drained.
        return FUMO_ERR_FIFO_WORKAROUND;
    }
    const uint32_t tctl = fumo_read_reg(hw, kTctl);
    // The transmitter is off while the four pointers are moved, so it never runs with only some of
    // them changed; the saved control value then restores its earlier state.
    fumo_write_reg(hw, kTctl, tctl & ~kTctlEnable);
    for (uint32_t reg : {kTdft, kTdfh, kTdfts, kTdfhs}) {
        fumo_write_reg(hw, reg, spec.tx_fifo_start);
    }
    fumo_write_reg(hw, kTctl, tctl);
    fumo_write_flush(hw);
    spec.tx_fifo_head = 0;
    return FUMO_SUCCESS;
}

void fumo_update_tx_fifo_head_Q33(fumo_hw *hw, uint32_t length)
{
    Trace(__func__);
    if (hw->mac.type != fumo_Q33) {
        return;
    }
    fumo_dev_spec_Q16 &spec = hw->dev_spec._Q16;
    spec.tx_fifo_head += FifoLength(length);
    if (spec.tx_fifo_head > spec.tx_fifo_size) {
        // The estimate wraps with the FIFO: with a size of 8192, 7680 + 1536 = 9216 becomes 1024.
        spec.tx_fifo_head -= spec.tx_fifo_size;
    }
}

int32_t fumo_kyt_ttl_workaround_Q33(fumo_hw *hw)
{
    Trace(__func__);
    if (!fumo_ttl_workaround_enabled_Q16(hw)) {
        return FUMO_SUCCESS;
    }
    uint16_t &counter = hw->dev_spec._Q16.ttl_workaround_cnt;
    bool up = false;
    const int32_t status = fumo_phy_has_link_generic(hw, 1, 0, &up);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    if (up) {
        // A zero counter means no sequence is running, so an established link costs no register
        // write. Otherwise the link came up midway and the sequence is ended with 0.
        if (counter == 0) {
            return FUMO_SUCCESS;
        }
        counter = 0;
        return WriteTtl(hw, 0);
    }
    if (counter == 0) {
        uint16_t expansion = 0;
        const int32_t read = fumo_read_phy_reg(hw, kPhyAutonegExpansion, &expansion);
        if (read != FUMO_SUCCESS) {
            return read;
        }
        // While the link is down, a sequence starts only when this bit of the expansion register
        // is set.
        if ((expansion & kExpansionPageReceived) == 0) {
            return FUMO_SUCCESS;
        }
        counter = 1;
    }
    // Steps 1 to 10 write 2 and 0 in turn, one per call; the eleventh call finds 11, writes 0 and
    // ends the sequence.
    if (counter > kTtlLastStep) {
        counter = 0;
        return WriteTtl(hw, 0);
    }
    const uint16_t value = (counter & 1u) != 0 ? kTtlOdd : 0;
    counter++;
    return WriteTtl(hw, value);
}
