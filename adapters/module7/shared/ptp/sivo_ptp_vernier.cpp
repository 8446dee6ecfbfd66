// The vernier calibration of PHY model 2 on the 100-gigabit adapters: once
// the PHY has measured a port's offsets, the total Tx and Rx offsets are the
// fixed delays of the speed plus the measured vernier offsets, the Rx one
// corrected by the PMD alignment.
#include "sivo_debug.h"
#include "sivo_osdep.h"
#include "sivo_ptp_hw.h"

namespace {

// Bit 0 of the Tx and Rx OV_STATUS registers; CheckReady ignores the other bits.
constexpr uint32_t kMeasured = 0x1;
constexpr uint64_t kPmdUnitDivisor = 125;
constexpr uint64_t kPmd1gDivisor = 10000000ull;
constexpr uint32_t kPmd1gSpecial = 4;
constexpr uint64_t kPmd1gSpecialFactor = 10;
constexpr uint32_t kPmd1gBias = 6;
constexpr uint32_t kPmd1gModulus = 10;
constexpr uint32_t kPmdNoAdjust = 65;
constexpr uint32_t kFecBaseR = 1;
constexpr uint32_t kPmdRsSmall = 16;
constexpr uint32_t kPmdRsBias = 40;
constexpr uint32_t kRs25gCycleMask = 0x3;
constexpr uint64_t kRs25gBase = 160;
constexpr uint64_t kRs25gStep = 40;
constexpr uint32_t kRs50gCycleBit = 0x1;
constexpr uint64_t kRs50gAdd = 40;

// Step 1 of a calibration: 0 when the offset is ready already (done set),
// -3 while the PHY has not measured it.
sivo_status CheckReady(sivo_hw *hw, uint8_t port, uint16_t or_reg, uint16_t status_reg, const char *dir, bool *done)
{
    uint32_t ready = 0;
    sivo_status status = sivo_read_phy_reg(hw, port, or_reg, &ready);
    if (status != SIVO_SUCCESS) {
        sivo_debug_print(hw, SIVO_DBG_PTP, "Failed to read %s_OR for port %u, err %d\n", dir, port, status);
        return status;
    }
    *done = ready != 0;
    if (*done) {
        return SIVO_SUCCESS;
    }
    uint32_t measured = 0;
    status = sivo_read_phy_reg(hw, port, status_reg, &measured);
    if (status != SIVO_SUCCESS) {
        sivo_debug_print(hw, SIVO_DBG_PTP, "Failed to read %s_OV_STATUS for port %u, err %d\n", dir, port, status);
        return status;
    }
    // Not ready is an expected answer here, not a register failure, so it is returned without a
    // debug message; the caller can try again later.
    return (measured & kMeasured) != 0 ? SIVO_SUCCESS : SIVO_ERR_NOT_READY;
}

// Logs a failed read but leaves the handling to the caller, which must check the status before it
// uses the count.
sivo_status ReadCycles(sivo_hw *hw, uint8_t port, uint16_t reg, const char *what, uint32_t *value)
{
    const sivo_status status = sivo_read_phy_reg(hw, port, reg, value);
    if (status != SIVO_SUCCESS) {
        sivo_debug_print(hw, SIVO_DBG_PTP, "Failed to read %s Rx cycle count, err %d\n", what, status);
    }
    return status;
}

// The PMD adjustment of the Rx offset.
sivo_status PmdAdjustment(sivo_hw *hw, uint8_t port, uint32_t speed, uint32_t fec, uint64_t tus, uint64_t *adj)
{
    uint32_t alignment = 0;
    sivo_status status = sivo_read_phy_reg(hw, port, P_REG_PMD_ALIGNMENT, &alignment);
    if (status != SIVO_SUCCESS) {
        sivo_debug_print(hw, SIVO_DBG_PTP, "Failed to read PMD alignment, err %d\n", status);
        return status;
    }
    // Only the low byte of the register carries the alignment, so p is 0 to 255.
    const uint64_t p = alignment & 0xFF;
    const uint64_t v = tus / kPmdUnitDivisor;
    // The bound only keeps the table index valid; for a speed outside the table the divisor of row
    // 0 is loaded, but the default case returns without using it.
    const uint64_t d = sivo_vernier_table[speed < SIVO_PTP_SPEED_COUNT ? speed : 0].pmd_adj_divisor;
    *adj = 0;
    switch (speed) {
    case SIVO_PTP_SPEED_1G:
        // The factor is (p + 6) % 10, which would be 0 for p = 4; the special case makes it 10
        // instead. So p = 3 gives 9, p = 4 gives 10 and p = 5 gives 1. The product is formed
        // before the division to keep the precision.
        if (p == kPmd1gSpecial) {
            *adj = v * kPmd1gSpecialFactor / kPmd1gDivisor;
        } else {
            *adj = v * ((p + kPmd1gBias) % kPmd1gModulus) / kPmd1gDivisor;
        }
        return SIVO_SUCCESS;
    case SIVO_PTP_SPEED_10G:
    case SIVO_PTP_SPEED_25G:
    case SIVO_PTP_SPEED_40G:
    case SIVO_PTP_SPEED_50G:
        // An alignment of 65 counts as no adjustment unless BASE-R FEC is on, in which case it is
        // scaled like the other values, as 65 * v / d.
        if ((p == kPmdNoAdjust && fec != kFecBaseR) || p == 0) {
            return SIVO_SUCCESS;
        }
        *adj = p * v / d;
        return SIVO_SUCCESS;
    // Alignments up to 16 are raised by 40 before scaling and larger ones are taken as they are:
    // 16 counts as 56, but 17 stays 17. The 25G and 50G speeds then add a part that depends on
    // their cycle count.
    case SIVO_PTP_SPEED_25G_RS:
    case SIVO_PTP_SPEED_50G_RS:
    case SIVO_PTP_SPEED_100G_RS: {
        *adj = (p <= kPmdRsSmall ? p + kPmdRsBias : p) * v / d;
        uint32_t cycles = 0;
        if (speed == SIVO_PTP_SPEED_25G_RS) {
            status = ReadCycles(hw, port, P_REG_RX_25G_RS_CYCLES, "25G-RS", &cycles);
            const uint64_t n = cycles & kRs25gCycleMask;
            // The added part shrinks as the count grows: 120 units for n = 1, 80 for 2 and 40 for
            // 3. A count of 0 adds nothing, although the formula would give 160, so it has to be
            // excluded here.
            if (status == SIVO_SUCCESS && n > 0) {
                *adj += (kRs25gBase - kRs25gStep * n) * v / d;
            }
        } else if (speed == SIVO_PTP_SPEED_50G_RS) {
            status = ReadCycles(hw, port, P_REG_RX_50G_RS_CYCLES, "50G-RS", &cycles);
            if (status == SIVO_SUCCESS && (cycles & kRs50gCycleBit) != 0) {
                *adj += kRs50gAdd * v / d;
            }
        }
        // Still the success of the alignment read for 100G-RS; for the other two it is the result
        // of the cycle read, whose failure makes the caller drop the adjustment.
        return status;
    }
    // An unknown speed is not an error: the adjustment stays 0 and the calibration goes on without
    // it.
    default:
        sivo_debug_print(hw, SIVO_DBG_PTP, "Unknown link speed %d, skipping PMD adjustment\n", speed);
        return SIVO_SUCCESS;
    }
}

} // namespace

// Makes one attempt and does not wait: it returns not ready until the PHY has measured the offset,
// and success at once when the calibration was finished before.
sivo_status sivo_ptp_cfg_tx_offset(sivo_hw *hw, uint8_t port)
{
    bool done = false;
    sivo_status status = CheckReady(hw, port, P_REG_TX_OR, P_REG_TX_OV_STATUS, "TX", &done);
    if (status != SIVO_SUCCESS || done) {
        return status;
    }
    uint32_t speed = 0;
    status = sivo_ptp_get_speed(hw, port, &speed, nullptr);
    if (status != SIVO_SUCCESS) {
        return status;
    }
    uint64_t total = sivo_ptp_fixed_offset(sivo_ptp_tus_per_second(hw), sivo_vernier_table[speed].tx_fixed_delay);
    uint64_t vernier = 0;
    // Tx takes its vernier offset from one register pair only, A below 50G-RS and B from there on,
    // unlike Rx, which adds both from 40G on. The comparison relies on the order of the speed
    // values.
    status = sivo_read_phy_reg64(hw, port, speed < SIVO_PTP_SPEED_50G_RS ? P_REG_TX_OV_A_L : P_REG_TX_OV_B_L,
                                 &vernier);
    if (status != SIVO_SUCCESS) {
        return status;
    }
    total += vernier;
    status = sivo_write_phy_reg64(hw, port, P_REG_TOTAL_TX_OFFSET_L, total);
    if (status == SIVO_SUCCESS) {
        // The ready flag must follow the total. If writing the total fails, the flag is left
        // alone, and the next call computes and writes the offset again.
        status = sivo_write_phy_reg(hw, port, P_REG_TX_OR, 1);
    }
    if (status == SIVO_SUCCESS) {
        sivo_info_print(hw, "Port=%d Tx vernier offset calibration complete\n", port);
    }
    return status;
}

sivo_status sivo_ptp_cfg_rx_offset(sivo_hw *hw, uint8_t port)
{
    bool done = false;
    sivo_status status = CheckReady(hw, port, P_REG_RX_OR, P_REG_RX_OV_STATUS, "RX", &done);
    if (status != SIVO_SUCCESS || done) {
        return status;
    }
    uint32_t speed = 0;
    uint32_t fec = 0;
    status = sivo_ptp_get_speed(hw, port, &speed, &fec);
    if (status != SIVO_SUCCESS) {
        return status;
    }
    const uint64_t tus = sivo_ptp_tus_per_second(hw);
    uint64_t total = sivo_ptp_fixed_offset(tus, sivo_vernier_table[speed].rx_fixed_delay);
    uint64_t vernier = 0;
    status = sivo_read_phy_reg64(hw, port, P_REG_RX_OV_A_L, &vernier);
    // Added before the status is checked; after a failed read the total is discarded further down
    // and never written.
    total += vernier;
    // From 40G on the B offset counts as well, so the total holds the fixed delay plus A plus B.
    if (status == SIVO_SUCCESS && speed >= SIVO_PTP_SPEED_40G) {
        status = sivo_read_phy_reg64(hw, port, P_REG_RX_OV_B_L, &vernier);
        total += vernier;
    }
    uint64_t adj = 0;
    if (status == SIVO_SUCCESS) {
        status = PmdAdjustment(hw, port, speed, fec, tus, &adj);
    }
    if (status != SIVO_SUCCESS) {
        return status;
    }
    // The direction follows the FEC mode, not the speed: with a total of 1000 and an adjustment of
    // 30, RS FEC gives 1030 and the other modes give 970.
    total = fec == SIVO_PTP_FEC_RS ? total + adj : total - adj;
    status = sivo_write_phy_reg64(hw, port, P_REG_TOTAL_RX_OFFSET_L, total);
    if (status == SIVO_SUCCESS) {
        // As for Tx, the flag is set only after the total was written, because a nonzero flag
        // makes later calls skip the work.
        status = sivo_write_phy_reg(hw, port, P_REG_RX_OR, 1);
    }
    if (status == SIVO_SUCCESS) {
        sivo_info_print(hw, "Port=%d Rx vernier offset calibration complete\n", port);
    }
    return status;
}
