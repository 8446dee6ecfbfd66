// The PHY timers of PHY model 2 on the 100-gigabit adapters: the
// time-reference and vernier tables, the port's speed index, stopping and
// starting a port's PHY timer with its speed-dependent clock-unit values,
// synchronizing it to the MAC's source timer, and the lane and Tx memory
// set-up.
#include "sivo_debug.h"
#include "sivo_osdep.h"
#include "sivo_ptp_hw.h"

// Brings a port's PHY timer up in step with the MAC's source timer. A start first stops the port,
// then derives all clock-unit values from one number, the timer units per second, and picks the
// divisors and fixed delays by the port's speed index. The port state register is read once and
// then carried as a cached word through the bit changes that follow, so their order is the
// hardware sequence. Commands are first placed in the MAC and the port and take effect at the
// execute call. The final synchronization runs under the PTP semaphore.
const sivo_time_ref_info sivo_time_ref_table[SIVO_TIME_REF_COUNT] = {
    {823437500ull, 0x136E44FABull, 11}, {783360000ull, 0x146CC2177ull, 12}, {796875000ull, 0x141414141ull, 12},
    {816000000ull, 0x139B9B9BAull, 12}, {830078125ull, 0x134679ACEull, 11}, {783360000ull, 0x146CC2177ull, 12},
};

// Rows are picked by the speed index from sivo_ptp_get_speed, so their order must follow the
// SIVO_PTP_SPEED numbering. The eight divisors of a row line up with kTusRegisters; a 0 means the
// register gets 0 at that speed.
const sivo_vernier_info sivo_vernier_table[SIVO_PTP_SPEED_COUNT] = {
    {{31250000, 31250000, 125000000, 125000000, 0, 0, 0, 0}, 25140, 10000000, 17372},
    {{257812500, 257812500, 156250000, 156250000, 0, 0, 0, 0}, 6938, 82500000, 6212},
    {{644531250, 644531250, 390625000, 390625000, 0, 0, 0, 0}, 2778, 206250000, 2491},
    {{0, 0, 0, 0, 161132812, 161132812, 97656250, 97656250}, 3928, 206250000, 29535},
    {{257812500, 257812500, 156250000, 156250000, 0, 156250000, 0, 156250000}, 5666, 82500000, 4244},
    {{644531250, 644531250, 390625000, 390625000, 0, 195312500, 0, 195312500}, 2778, 206250000, 2868},
    {{0, 644531250, 0, 644531250, 322265625, 322265625, 644531250, 644531250}, 2095, 206250000, 14524},
    {{0, 644531250, 0, 644531250, 644531250, 644531250, 644531250, 644531250}, 1620, 206250000, 7775},
};

namespace {

constexpr uint32_t kSpeedCodeMask = 0x7;
constexpr uint32_t kFecShift = 3;
constexpr uint32_t kFecMask = 0x3;
// Speed index of each link-speed code without and with RS FEC (-1: none).
constexpr int kSpeedNoRs[8] = {SIVO_PTP_SPEED_1G, SIVO_PTP_SPEED_10G, SIVO_PTP_SPEED_25G, SIVO_PTP_SPEED_40G,
                               SIVO_PTP_SPEED_50G, -1, -1, -1};
// A code can be valid in one table and not in the other: code 5 has an index only with RS FEC,
// code 1 only without it.
constexpr int kSpeedRs[8] = {-1, -1, SIVO_PTP_SPEED_25G_RS, -1, SIVO_PTP_SPEED_50G_RS, SIVO_PTP_SPEED_100G_RS, -1, -1};
constexpr uint64_t kUixDivisor = 390625000ull;
constexpr uint64_t kUix10G40G = 640;
constexpr uint64_t kUix25G100G = 256;
constexpr uint32_t kTusShift = 8;
constexpr uint32_t kLaneBit = 0x1;
constexpr uint32_t kTxMemEnable = 0x8000;
constexpr uint32_t kTxMemValueShift = 9;
constexpr uint32_t kTxMemValueMask = 0x3F;
constexpr uint8_t kPortsPerQuad = 4;

// The clock-unit registers in the order of the table's divisors c0-c7.
constexpr uint16_t kTusRegisters[8] = {P_REG_PAR_TX_TUS_L,      P_REG_PAR_RX_TUS_L,      P_REG_PCS_TX_TUS_L,
                                       P_REG_PCS_RX_TUS_L,      P_REG_DESK_PAR_TX_TUS_L, P_REG_DESK_PAR_RX_TUS_L,
                                       P_REG_DESK_PCS_TX_TUS_L, P_REG_DESK_PCS_RX_TUS_L};

// Sets, then clears, so a bit named in both masks ends up cleared. The caller's cached word
// changes even when the write fails, so it should be dropped after an error.
sivo_status UpdatePortState(sivo_hw *hw, uint8_t port, uint32_t *state, uint32_t set, uint32_t clear)
{
    *state = (*state | set) & ~clear;
    return sivo_write_phy_reg(hw, port, P_REG_PS, *state);
}

// A null name only suppresses the log line; the status goes back to the caller either way.
sivo_status Write64(sivo_hw *hw, uint8_t port, uint16_t reg, uint64_t value, const char *what)
{
    const sivo_status status = sivo_write_phy_reg64(hw, port, reg, value);
    if (status != SIVO_SUCCESS && what != nullptr) {
        sivo_debug_print(hw, SIVO_DBG_PTP, "Failed to write %s, err %d\n", what, status);
    }
    return status;
}

} // namespace

// The table frequency times the current source increment. For index 0 with the table's own
// increment, 823437500 * 5215899563 is about 4.295e18, or 2^32 * 10^9, which still fits in 64
// bits. An index beyond the table counts as frequency 0, so the result is 0 instead of a read past
// the array.
uint64_t sivo_ptp_tus_per_second(sivo_hw *hw)
{
    const uint32_t freq = hw->func_caps.ts_func_info.clk_freq;
    const uint64_t pll = freq < SIVO_TIME_REF_COUNT ? sivo_time_ref_table[freq].pll_freq : 0;
    return pll * sivo_ptp_read_src_incval(hw);
}

// Computes tus * delay / 10^11 in two divisions, because the full product would overflow 64 bits.
// With tus 4294967296000000000 and delay 25140, the first step gives 429496729600000 and the
// result is 1079754778214, or 251.4 * 2^32.
uint64_t sivo_ptp_fixed_offset(uint64_t tus, uint32_t delay) { return (tus / 10000ull) * delay / 10000000ull; }

// Both outputs are written only on success; fec may be null when the caller needs just the speed
// index.
sivo_status sivo_ptp_get_speed(sivo_hw *hw, uint8_t port, uint32_t *speed, uint32_t *fec)
{
    uint32_t info = 0;
    const sivo_status status = sivo_read_phy_reg(hw, port, P_REG_LINK_SPEED, &info);
    if (status != SIVO_SUCCESS) {
        sivo_debug_print(hw, SIVO_DBG_PTP, "Failed to read serdes info\n");
        return status;
    }
    const uint32_t code = info & kSpeedCodeMask;
    const uint32_t mode = (info >> kFecShift) & kFecMask;
    // Bits 0-2 hold the speed code and bits 3-4 the FEC mode. Every mode other than RS uses the
    // plain table, so code 2 gives the 25G or the 25G_RS index depending on the mode alone.
    const int index = mode == SIVO_PTP_FEC_RS ? kSpeedRs[code] : kSpeedNoRs[code];
    if (index < 0) {
        return SIVO_ERR_OUT_OF_RANGE;
    }
    *speed = static_cast<uint32_t>(index);
    if (fec != nullptr) {
        *fec = mode;
    }
    return SIVO_SUCCESS;
}

// Undoes the start in steps: both OR registers go to 0 before the timer's start bit and then its
// clock enable are cleared. The first failure ends the sequence and leaves the later steps undone.
sivo_status sivo_ptp_stop_phy_timer(sivo_hw *hw, uint8_t port, bool soft_reset)
{
    sivo_status status = sivo_write_phy_reg(hw, port, P_REG_TX_OR, 0);
    if (status == SIVO_SUCCESS) {
        status = sivo_write_phy_reg(hw, port, P_REG_RX_OR, 0);
    }
    uint32_t state = 0;
    if (status == SIVO_SUCCESS) {
        status = sivo_read_phy_reg(hw, port, P_REG_PS, &state);
    }
    if (status == SIVO_SUCCESS) {
        status = UpdatePortState(hw, port, &state, 0, P_REG_PS_START);
    }
    if (status == SIVO_SUCCESS) {
        status = UpdatePortState(hw, port, &state, 0, P_REG_PS_ENA_CLK);
    }
    // The reset bit is left set here; sivo_ptp_start_phy_timer clears it during its own reset
    // sequence.
    if (status == SIVO_SUCCESS && soft_reset) {
        status = UpdatePortState(hw, port, &state, P_REG_PS_SFT_RESET, 0);
    }
    if (status == SIVO_SUCCESS) {
        sivo_debug_print(hw, SIVO_DBG_PTP, "Disabled clock on PHY port %u\n", port);
    }
    return status;
}

// Returns nothing: a failure is only logged, and the start carries on. An unusable speed still
// stops the start later, when ProgramSpeed asks for it again.
void sivo_ptp_cfg_lane(sivo_hw *hw, uint8_t port)
{
    uint32_t speed = 0;
    sivo_status status = sivo_ptp_get_speed(hw, port, &speed, nullptr);
    if (status != SIVO_SUCCESS) {
        sivo_debug_print(hw, SIVO_DBG_PTP, "Failed to get PHY link speed, err %d\n", status);
        return;
    }
    const uint8_t quad = static_cast<uint8_t>(port / kPortsPerQuad);
    uint32_t cfg = 0;
    status = sivo_read_quad_reg(hw, quad, Q_REG_TX_MEM_GBL_CFG, &cfg);
    if (status != SIVO_SUCCESS) {
        sivo_debug_print(hw, SIVO_DBG_PTP, "Failed to read TX_MEM_GLB_CFG, err %d\n", status);
        return;
    }
    // Relies on the speed indexes up to 25G_RS being numbered below the rest. The register belongs
    // to a quad of four ports (port 5 is in quad 1) and also holds the Tx memory interrupt fields,
    // so only bit 0 may change.
    cfg = speed <= SIVO_PTP_SPEED_25G_RS ? cfg | kLaneBit : cfg & ~kLaneBit;
    status = sivo_write_quad_reg(hw, quad, Q_REG_TX_MEM_GBL_CFG, cfg);
    if (status != SIVO_SUCCESS) {
        sivo_debug_print(hw, SIVO_DBG_PTP, "Failed to write back TX_MEM_GBL_CFG, err %d\n", status);
    }
}

sivo_status sivo_ptp_cfg_tx_mem_intr(sivo_hw *hw, uint8_t quad, bool enable, uint8_t value)
{
    uint32_t cfg = 0;
    sivo_status status = sivo_read_quad_reg(hw, quad, Q_REG_TX_MEM_GBL_CFG, &cfg);
    if (status != SIVO_SUCCESS) {
        return status;
    }
    if (enable) {
        // The old value must be masked out before the new one is merged into bits 9-14. Enabling
        // with value 1 yields 0x8200 in these fields; only six bits of value are kept, so 64 is
        // stored as 0. Disabling clears bit 15 and keeps the stored value.
        cfg = (cfg & ~(kTxMemValueMask << kTxMemValueShift)) | kTxMemEnable |
              (static_cast<uint32_t>(value) & kTxMemValueMask) << kTxMemValueShift;
    } else {
        cfg &= ~kTxMemEnable;
    }
    return sivo_write_quad_reg(hw, quad, Q_REG_TX_MEM_GBL_CFG, cfg);
}

// Reads the MAC and PHY times as a pair that can be subtracted. On a failed capture read phc_time
// is already written, while phy_time is not.
sivo_status sivo_ptp_sync_phy_timer_read(sivo_hw *hw, uint8_t port, uint64_t *phy_time, uint64_t *phc_time)
{
    sivo_ptp_write_mac_cmd(hw, SIVO_PTP_READ_TIME);
    sivo_status status = sivo_ptp_one_port_cmd(hw, port, SIVO_PTP_READ_TIME, true);
    if (status != SIVO_SUCCESS) {
        return status;
    }
    // Both sides already hold the read command, so this one trigger captures both times together.
    // Separate triggers would add the delay between them to the difference.
    sivo_ptp_exec_tmr_cmd(hw);
    const uint8_t t = sivo_ptp_tmr_index(hw);
    *phc_time = static_cast<uint64_t>(sivo_rd32(hw, SIVO_GLTSYN_SHTIME_L(t))) << 32 |
                sivo_rd32(hw, SIVO_GLTSYN_SHTIME_0(t));
    uint64_t tx_time = 0;
    uint64_t rx_time = 0;
    status = sivo_ptp_read_port_capture(hw, port, &tx_time, &rx_time);
    if (status != SIVO_SUCCESS) {
        return status;
    }
    // A mismatch is reported but is no error; the Tx time then stands for the port.
    if (tx_time != rx_time) {
        sivo_warn_print(hw, "PHY port %u Tx and Rx timers do not match, tx_time 0x%016llX, rx_time 0x%016llX\n", port,
                        static_cast<unsigned long long>(tx_time), static_cast<unsigned long long>(rx_time));
    }
    *phy_time = tx_time;
    return SIVO_SUCCESS;
}

namespace {

// Steps 2-4 of the start-up: the UIX66 values, the clock-unit registers of
// the speed and the PHY's increment value.
sivo_status ProgramSpeed(sivo_hw *hw, uint8_t port, uint64_t tus)
{
    // The shift by 8 keeps the products below in 64 bits: 4294967296000000000 becomes
    // 16777216000000000, and times 640 that is about 1.07e19. Divided by 390625000 it gives
    // 27487790694, or 6.4 * 2^32.
    const uint64_t t = tus >> kTusShift;
    sivo_status status = Write64(hw, port, P_REG_UIX66_10G_40G_L, t * kUix10G40G / kUixDivisor, "UIX66_10G_40G");
    if (status == SIVO_SUCCESS) {
        status = Write64(hw, port, P_REG_UIX66_25G_100G_L, t * kUix25G100G / kUixDivisor, "UIX66_25G_100G");
    }
    uint32_t speed = 0;
    if (status == SIVO_SUCCESS) {
        status = sivo_ptp_get_speed(hw, port, &speed, nullptr);
    }
    for (uint32_t i = 0; status == SIVO_SUCCESS && i < 8; i++) {
        const uint32_t divisor = sivo_vernier_table[speed].tus_divisor[i];
        // The zero test also avoids a division by zero. For divisor 31250000 and tus
        // 4294967296000000000 the register gets 137438953472, or 32 * 2^32.
        status = sivo_write_phy_reg40(hw, port, kTusRegisters[i], divisor == 0 ? 0 : tus / divisor);
    }
    if (status == SIVO_SUCCESS) {
        // Gives the PHY the same increment the source timer uses now, ready for the INIT_INCVAL
        // command that the caller issues next.
        status = sivo_write_phy_reg40(hw, port, P_REG_TIMETUS_L, sivo_ptp_read_src_incval(hw));
    }
    return status;
}

// Step 8 with the fixed-offset flag: the offset modes and the fixed offsets.
sivo_status ProgramFixedOffsets(sivo_hw *hw, uint8_t port, uint64_t tus, uint32_t *state)
{
    sivo_status status = UpdatePortState(hw, port, state, P_REG_PS_BYPASS_MODE, 0);
    if (status == SIVO_SUCCESS) {
        status = UpdatePortState(hw, port, state, P_REG_PS_ENA_CLK, 0);
    }
    uint32_t speed = 0;
    if (status == SIVO_SUCCESS) {
        status = sivo_ptp_get_speed(hw, port, &speed, nullptr);
    }
    if (status == SIVO_SUCCESS) {
        status = Write64(hw, port, P_REG_TOTAL_TX_OFFSET_L, sivo_ptp_fixed_offset(tus, sivo_vernier_table[speed].tx_fixed_delay),
                         nullptr);
    }
    // The OR register, cleared by the stop, goes to 1 only after its offset has been written. The
    // Rx side below keeps the same order.
    if (status == SIVO_SUCCESS) {
        status = sivo_write_phy_reg(hw, port, P_REG_TX_OR, 1);
    }
    if (status == SIVO_SUCCESS) {
        status = sivo_ptp_get_speed(hw, port, &speed, nullptr);
    }
    if (status == SIVO_SUCCESS) {
        status = Write64(hw, port, P_REG_TOTAL_RX_OFFSET_L, sivo_ptp_fixed_offset(tus, sivo_vernier_table[speed].rx_fixed_delay),
                         nullptr);
    }
    if (status == SIVO_SUCCESS) {
        status = sivo_write_phy_reg(hw, port, P_REG_RX_OR, 1);
    }
    return status;
}

// Step 11: the port's timer adjusted to the MAC's time, then both read again.
sivo_status SyncToMac(sivo_hw *hw, uint8_t port, uint64_t *phy_time, uint64_t *phc_time)
{
    sivo_status status = sivo_ptp_sync_phy_timer_read(hw, port, phy_time, phc_time);
    if (status == SIVO_SUCCESS) {
        // The unsigned difference wraps when the PHY is ahead: MAC time 100 and PHY time 130 give
        // 2^64 - 30, the bit pattern of -30 in a signed 64-bit value.
        status = sivo_ptp_write_port_adj(hw, port, *phc_time - *phy_time, true);
    }
    if (status == SIVO_SUCCESS) {
        status = sivo_ptp_one_port_cmd(hw, port, SIVO_PTP_ADJ_TIME, true);
    }
    if (status == SIVO_SUCCESS) {
        // The reading above left its read command in the MAC. NOP replaces it, so this execute
        // applies the adjustment to the port alone. The second reading serves the caller's log and
        // is not compared.
        sivo_ptp_write_mac_cmd(hw, SIVO_PTP_NOP);
        sivo_ptp_exec_tmr_cmd(hw);
        status = sivo_ptp_sync_phy_timer_read(hw, port, phy_time, phc_time);
    }
    return status;
}

} // namespace

// With bypass the table's fixed offsets are programmed; without it the clock is enabled first and
// the load-offset bit set after it. A port that is already running can be passed in, since it is
// stopped first.
sivo_status sivo_ptp_start_phy_timer(sivo_hw *hw, uint8_t port, bool bypass)
{
    sivo_status status = sivo_ptp_stop_phy_timer(hw, port, false);
    if (status != SIVO_SUCCESS) {
        return status;
    }
    sivo_ptp_cfg_lane(hw, port);
    const uint64_t tus = sivo_ptp_tus_per_second(hw);
    status = ProgramSpeed(hw, port, tus);
    if (status == SIVO_SUCCESS) {
        status = sivo_ptp_one_port_cmd(hw, port, SIVO_PTP_INIT_INCVAL, true);
    }
    uint32_t state = 0;
    if (status == SIVO_SUCCESS) {
        // The MAC gets NOP so that the execute loads the increment in the port only. The state
        // word read afterwards is the base for all the bit changes below.
        sivo_ptp_write_mac_cmd(hw, SIVO_PTP_NOP);
        sivo_ptp_exec_tmr_cmd(hw);
        status = sivo_read_phy_reg(hw, port, P_REG_PS, &state);
    }
    if (status == SIVO_SUCCESS) {
        // The start bit is set while the reset bit is held, and only then is the reset released.
        status = UpdatePortState(hw, port, &state, P_REG_PS_SFT_RESET, 0);
    }
    if (status == SIVO_SUCCESS) {
        status = UpdatePortState(hw, port, &state, P_REG_PS_START, 0);
    }
    if (status == SIVO_SUCCESS) {
        status = UpdatePortState(hw, port, &state, 0, P_REG_PS_SFT_RESET);
    }
    if (status == SIVO_SUCCESS) {
        // The increment is loaded a second time, now that the reset is over. The MAC still holds
        // the NOP from above, so it needs no new command.
        status = sivo_ptp_one_port_cmd(hw, port, SIVO_PTP_INIT_INCVAL, true);
    }
    if (status == SIVO_SUCCESS) {
        sivo_ptp_exec_tmr_cmd(hw);
        if (bypass) {
            status = ProgramFixedOffsets(hw, port, tus, &state);
        } else {
            status = UpdatePortState(hw, port, &state, P_REG_PS_ENA_CLK, 0);
            if (status == SIVO_SUCCESS) {
                status = UpdatePortState(hw, port, &state, P_REG_PS_LOAD_OFFSET, 0);
            }
        }
    }
    if (status != SIVO_SUCCESS) {
        return status;
    }
    sivo_ptp_exec_tmr_cmd(hw);
    // The semaphore covers just the read, adjust and reread steps, and is released whether they
    // succeed or fail. If it can't be taken, the port's clock is already enabled but its time has
    // not been synchronized.
    if (!sivo_ptp_lock(hw)) {
        sivo_debug_print(hw, SIVO_DBG_PTP, "Failed to acquire PTP semaphore\n");
        return SIVO_ERR_NOT_READY;
    }
    uint64_t phy_time = 0;
    uint64_t phc_time = 0;
    status = SyncToMac(hw, port, &phy_time, &phc_time);
    sivo_ptp_unlock(hw);
    if (status == SIVO_SUCCESS) {
        sivo_info_print(hw, "Port %u PHY time synced to PHC: 0x%016llX, 0x%016llX\n", port,
                        static_cast<unsigned long long>(phc_time), static_cast<unsigned long long>(phy_time));
        sivo_debug_print(hw, SIVO_DBG_PTP, "Enabled clock on PHY port %u\n", port);
    }
    return status;
}
