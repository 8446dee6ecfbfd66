// The 100-gigabit time-sync hardware against a simulated adapter: the PHY
// register roads of PHY model 2, the timer commands that set, adjust and
// read the MAC's clock and the ports' PHY timers on the virtual clock, the
// PHY timer start-up with its vernier calibration, the semaphore and its
// time-out, and the model checks.
#include <string>
#include <vector>

#include "kepos_time.h"
#include "sim_fw100.h"
#include "sivo_brought_up.h"
#include "sivo_common.h"
#include "sivo_osdep.h"
#include "sivo_ptp_hw.h"

namespace {

// Sent-command counts under this opcode show whether a call reached the PHY's registers at all.
constexpr uint16_t kOpSideband = 0x0C00;
constexpr uint64_t kMs = 1000000ull;
// Chosen value needs more than 32 bits: its high word is 1 and its low word 705,032,704, so checks
// that use only the low word differ from those that use the whole time.
constexpr uint64_t kStartTime = 5000000000ull; // 5 s in nanoseconds
// Port 1 and other ports left out of this mask serve as the ones that timer commands must not
// touch.
constexpr uint32_t kEnabledPorts = 1u << 0 | 1u << 5 | 1u << 13;

class SivoPtp : public SivoBroughtUp {
protected:
    void SetUp() override
    {
        SivoBroughtUp::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // checked before hw_ is used.
        if (HasFatalFailure()) {
            return;
        }
        sivo_ptp_init_phy_model(hw_);
        // Set after sivo_ptp_init_phy_model, so that the tests run on model 2 whatever that call
        // chose. Tests of other models change it again themselves.
        hw_->ptp_phy_model = SIVO_PHY_MODEL_2;
        hw_->ena_lports = kEnabledPorts;
        hw_->lport_groups = 0x3;
        // Has to stay 0 as long as Nominal() and Tus() take row 0 of the time reference table.
        hw_->func_caps.ts_func_info.clk_freq = 0;
        // MacTime() reads the shadow registers of timer 0, so timer 0 must be the owned one. A
        // test that changes this has to set it back before it reads the time.
        hw_->func_caps.ts_func_info.tmr_index_owned = 0;
    }
    SimFw100Ptp &Ptp() { return SimFw100Of(SivoSimDevice())->timing.ptp; }
    // A port register as the PHY holds it (0 when never written).
    uint32_t PortReg(uint8_t port, uint16_t offset)
    {
        auto &registers = Ptp().ports[port].registers;
        // Looked up with find, so that a check never creates a register entry in the simulated
        // PHY.
        auto found = registers.find(offset);
        return found == registers.end() ? 0 : found->second;
    }
    uint64_t PortReg64(uint8_t port, uint16_t low)
    {
        // The upper half of a pair lies 4 above the lower one. This joins two full 32-bit halves
        // and does not fit the 40-bit pairs, whose lower register holds only 8 bits.
        return static_cast<uint64_t>(PortReg(port, static_cast<uint16_t>(low + 4))) << 32 | PortReg(port, low);
    }
    uint64_t Sideband() { return SimFwCommandCount(SivoSimDevice(), kOpSideband); }
    // The MAC's time of timer 0 read through a read-time command.
    uint64_t MacTime()
    {
        // The command latches the running time into the shadow registers; without it they would
        // hold an older value. It is not a pure read: it also writes the command registers of
        // every enabled port and moves the virtual clock on a little.
        EXPECT_EQ(SIVO_SUCCESS, sivo_ptp_tmr_cmd(hw_, SIVO_PTP_READ_TIME, true));
        return static_cast<uint64_t>(sivo_rd32(hw_, SIVO_GLTSYN_SHTIME_H(0))) << 32 | sivo_rd32(hw_, SIVO_GLTSYN_SHTIME_L(0));
    }
    // The MAC's time as expected: each register access and command takes the
    // virtual clock a few nanoseconds further.
    void ExpectTime(uint64_t expected, uint64_t actual)
    {
        // The subtraction is unsigned, so one comparison covers both directions. A clock 5 ns
        // behind gives 2^64 - 5, which is far above the limit and fails as well.
        EXPECT_LT(actual - expected, 1000u) << "expected " << expected << ", got " << actual;
    }
    uint64_t Nominal() const { return sivo_time_ref_table[0].nominal_incval; }
    // The clock running at the nominal increment value from kStartTime.
    void StartClock()
    {
        // The time is loaded last, so kStartTime counts from the end of this function and not from
        // before the increment value was written.
        ASSERT_EQ(SIVO_SUCCESS, sivo_ptp_init_phc(hw_));
        ASSERT_EQ(SIVO_SUCCESS, sivo_ptp_write_incval(hw_, Nominal(), true));
        ASSERT_EQ(SIVO_SUCCESS, sivo_ptp_init_time(hw_, kStartTime, true));
    }
    // PLL frequency times increment value, the common factor from which the tests derive clock
    // units, fixed offsets and alignment corrections. The formulas divide it with integer
    // arithmetic, so the expected values must round at the same steps.
    uint64_t Tus() const { return sivo_time_ref_table[0].pll_freq * sivo_time_ref_table[0].nominal_incval; }
};

TEST_F(SivoPtp, PortAndQuadRegistersReachTheirPhy)
{
    struct Row {
        uint8_t port;
        uint16_t offset;
        uint32_t value;
    };
    // Ports 0 and 19 are the ends of the accepted range; 20 is refused further down. The values
    // all differ, so a write that lands on the wrong port shows up.
    const Row rows[] = {
        {0, P_REG_WL, 0x11}, {3, P_REG_WL, 0x33}, {5, P_REG_TIMETUS_L, 0x55}, {7, P_REG_TX_OR, 0x77},
        {8, P_REG_WL, 0x88}, {13, P_REG_TIMETUS_L, 0xDD}, {16, P_REG_RX_OR, 0x16}, {19, P_REG_PS, 0x19},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "port " << int(row.port) << " offset 0x" << std::hex << row.offset);
        ASSERT_EQ(SIVO_SUCCESS, sivo_write_phy_reg(hw_, row.port, row.offset, row.value));
        // Checked in the simulator's own store before reading back through the shared code, since
        // a write and a read that were wrong in the same way would agree with each other.
        EXPECT_EQ(row.value, PortReg(row.port, row.offset));
        uint32_t back = 0;
        ASSERT_EQ(SIVO_SUCCESS, sivo_read_phy_reg(hw_, row.port, row.offset, &back));
        EXPECT_EQ(row.value, back);
    }
    // No other port saw those writes.
    EXPECT_EQ(0u, PortReg(4, P_REG_TIMETUS_L));
    EXPECT_EQ(0u, PortReg(12, P_REG_TIMETUS_L));
    const uint64_t before = Sideband();
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_write_phy_reg(hw_, 20, P_REG_WL, 1));
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_write_quad_reg(hw_, 5, Q_REG_TX_MEM_GBL_CFG, 1));
    // An unchanged count shows that port 20 and quad 5 were refused before anything was sent.
    EXPECT_EQ(before, Sideband());
    ASSERT_EQ(SIVO_SUCCESS, sivo_write_quad_reg(hw_, 1, Q_REG_TX_MEM_GBL_CFG, 0xABC));
    // The simulator files a quad register under the quad number shifted left by 16, joined with
    // the offset. The same offset under quad 0 must stay 0.
    EXPECT_EQ(0xABCu, Ptp().quadRegisters[1u << 16 | Q_REG_TX_MEM_GBL_CFG]);
    EXPECT_EQ(0u, Ptp().quadRegisters[0u << 16 | Q_REG_TX_MEM_GBL_CFG]);
}

TEST_F(SivoPtp, WideRegistersSplitIntoTheirHalves)
{
    // A 40-bit value is split at bit 8: the low register takes 0x9A and the upper one the
    // remaining 32 bits, 0x12345678. Reading the increment value of the port joins this same pair
    // again.
    ASSERT_EQ(SIVO_SUCCESS, sivo_write_phy_reg40(hw_, 5, P_REG_TIMETUS_L, 0x123456789Aull));
    EXPECT_EQ(0x9Au, PortReg(5, P_REG_TIMETUS_L));
    EXPECT_EQ(0x12345678u, PortReg(5, P_REG_TIMETUS_U));
    uint64_t value = 0;
    ASSERT_EQ(SIVO_SUCCESS, sivo_ptp_read_phy_incval(hw_, 5, &value));
    EXPECT_EQ(0x123456789Aull, value);
    // A 64-bit value is split at bit 32 instead, so each register takes a full word.
    ASSERT_EQ(SIVO_SUCCESS, sivo_write_phy_reg64(hw_, 5, P_REG_TOTAL_TX_OFFSET_L, 0x1122334455667788ull));
    EXPECT_EQ(0x55667788u, PortReg(5, P_REG_TOTAL_TX_OFFSET_L));
    EXPECT_EQ(0x11223344u, PortReg(5, P_REG_TOTAL_TX_OFFSET_U));
    ASSERT_EQ(SIVO_SUCCESS, sivo_read_phy_reg64(hw_, 5, P_REG_TOTAL_TX_OFFSET_L, &value));
    EXPECT_EQ(0x1122334455667788ull, value);
    // Only the listed pairs are wide registers.
    const uint64_t before = Sideband();
    // Each pair has one fixed split, so the 64-bit call refuses a 40-bit pair, the 40-bit call
    // refuses a 64-bit pair, and a single register is refused too. Otherwise a value would be cut
    // at the wrong bit.
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_write_phy_reg64(hw_, 5, P_REG_TIMETUS_L, 1));
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_write_phy_reg40(hw_, 5, P_REG_TOTAL_TX_OFFSET_L, 1));
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_read_phy_reg64(hw_, 5, P_REG_WL, &value));
    EXPECT_EQ(before, Sideband());
}

TEST_F(SivoPtp, TimerCommandsEncodeTheOwnedTimer)
{
    struct Row {
        uint32_t command;
        uint8_t timer;
        uint32_t mac;
        uint32_t port;
    };
    // Timer 1 adds 0x100 to the MAC's code and 8 to the port's: adjusting is 4 and 3 on timer 0,
    // and 0x104 and 0x0B on timer 1. Command 6 is not a known one and encodes as the timer
    // selection alone. The MAC's no-op is 0x80, the same code as reading the time.
    const Row rows[] = {
        {SIVO_PTP_INIT_TIME, 0, 0x01, 1},  {SIVO_PTP_INIT_INCVAL, 0, 0x02, 2}, {SIVO_PTP_ADJ_TIME, 1, 0x104, 0x0B},
        {SIVO_PTP_ADJ_TIME_AT_TIME, 0, 0x0C, 5}, {SIVO_PTP_READ_TIME, 1, 0x180, 0x0F}, {SIVO_PTP_NOP, 0, 0x80, 0},
        {6, 0, 0x000, 0},                  {6, 1, 0x100, 0x08},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "command " << row.command << " timer " << int(row.timer));
        hw_->func_caps.ts_func_info.tmr_index_owned = row.timer;
        EXPECT_EQ(row.mac, sivo_ptp_mac_cmd(hw_, row.command));
        EXPECT_EQ(row.port, sivo_ptp_port_cmd(hw_, row.command));
        // The encoders are checked by themselves first, then the same codes are looked for in the
        // registers after the real command.
        ASSERT_EQ(SIVO_SUCCESS, sivo_ptp_tmr_cmd(hw_, row.command, true));
        EXPECT_EQ(row.mac, sivo_rd32(hw_, SIVO_GLTSYN_CMD));
        // Every enabled port is prepared, Rx with 0x180; the others are not.
        for (uint8_t port : {0, 5, 13}) {
            EXPECT_EQ(row.port, PortReg(port, P_REG_TX_TMR_CMD)) << "port " << int(port);
            EXPECT_EQ(row.port | 0x180, PortReg(port, P_REG_RX_TMR_CMD)) << "port " << int(port);
        }
        EXPECT_EQ(0u, PortReg(1, P_REG_TX_TMR_CMD));
    }
    // One port's command: the others get the no-op.
    hw_->func_caps.ts_func_info.tmr_index_owned = 0;
    // The last row left 0x08 in the ports' Tx command registers. The 0 expected on port 0
    // therefore shows that the no-op is really written there and not just left out.
    ASSERT_EQ(SIVO_SUCCESS, sivo_ptp_one_port_cmd(hw_, 5, SIVO_PTP_ADJ_TIME, true));
    EXPECT_EQ(3u, PortReg(5, P_REG_TX_TMR_CMD));
    EXPECT_EQ(0u, PortReg(0, P_REG_TX_TMR_CMD));
    EXPECT_EQ(0x180u, PortReg(13, P_REG_RX_TMR_CMD));
}

TEST_F(SivoPtp, ClockRunsWithTheVirtualClockAndTakesAdjustments)
{
    StartClock();
    EXPECT_EQ(Nominal(), sivo_ptp_read_src_incval(hw_));
    uint64_t incval = 0;
    // The increment value written through the MAC call must have reached the enabled ports too,
    // here the highest of them.
    ASSERT_EQ(SIVO_SUCCESS, sivo_ptp_read_phy_incval(hw_, 13, &incval));
    EXPECT_EQ(Nominal(), incval);
    // The ports were loaded with the time's low word as their integer part.
    EXPECT_EQ((kStartTime & 0xFFFFFFFFull) << 32, PortReg64(0, P_REG_TX_TIMER_INC_PRE_L));
    // 5,000,000,000 has 705,032,704 as its low word, and that goes into the upper half of the
    // preload with a zero fraction. The time's high word does not appear in the port.
    EXPECT_EQ((kStartTime & 0xFFFFFFFFull) << 32, PortReg64(13, P_REG_RX_TIMER_INC_PRE_L));
    struct Row {
        uint32_t waitMs;
        int32_t adjust;
    };
    // The rows add up on one clock. The last one is the smallest 32-bit value, written as a
    // difference because 2147483648 does not fit an int. It takes the time from about 5.026 s to
    // 2.879 s, below 2^32 ns, so the high word has to change as well.
    const Row rows[] = {{0, 0}, {5, 0}, {0, 1000}, {20, -3000}, {1, 0}, {0, -2147483647 - 1}};
    uint64_t expected = kStartTime;
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "wait " << row.waitMs << " ms, adjust " << row.adjust);
        KepDelayMilliseconds(row.waitMs);
        expected += row.waitMs * kMs;
        if (row.adjust != 0) {
            // The port gets the 32-bit pattern of the adjustment as its integer part: -3000
            // becomes 0xFFFFF448 in the upper half, with a zero fraction.
            ASSERT_EQ(SIVO_SUCCESS, sivo_ptp_adj_clock(hw_, row.adjust, true));
            // Widened with its sign before the unsigned addition, so that a negative adjustment
            // wraps around to a subtraction.
            expected += static_cast<uint64_t>(static_cast<int64_t>(row.adjust));
            // Every enabled port got the adjustment in its preloads.
            EXPECT_EQ(static_cast<uint64_t>(static_cast<uint32_t>(row.adjust)) << 32,
                      PortReg64(5, P_REG_RX_TIMER_INC_PRE_L));
        }
        // The expected time never takes in the few nanoseconds that register accesses cost, so
        // these add up over all rows and together must stay under the 1000 ns limit.
        ExpectTime(expected, MacTime());
    }
}

TEST_F(SivoPtp, StoppedClockKeepsItsTime)
{
    // Loading a time does not start the clock: 50 ms later it still shows kStartTime. After
    // sivo_ptp_init_phc it runs on from that loaded time.
    ASSERT_EQ(SIVO_SUCCESS, sivo_ptp_init_time(hw_, kStartTime, true));
    KepDelayMilliseconds(50);
    ExpectTime(kStartTime, MacTime());
    ASSERT_EQ(SIVO_SUCCESS, sivo_ptp_init_phc(hw_));
    KepDelayMilliseconds(50);
    ExpectTime(kStartTime + 50 * kMs, MacTime());
}

TEST_F(SivoPtp, AdjustmentAtATimeWaitsForItsTime)
{
    StartClock();
    ASSERT_EQ(SIVO_SUCCESS, sivo_ptp_adj_clock_at_time(hw_, kStartTime + 10 * kMs, 777));
    EXPECT_EQ(0u, PortReg(0, P_REG_TX_TIMER_CNT_ADJ_L));
    // The port compares against the low word of the target time, held in the upper register:
    // 5,010,000,000 gives 715,032,704. The lower register, the fraction, stays 0.
    EXPECT_EQ(static_cast<uint32_t>(kStartTime + 10 * kMs), PortReg(0, P_REG_TX_TIMER_CNT_ADJ_U));
    EXPECT_EQ(static_cast<uint32_t>(kStartTime + 10 * kMs), PortReg(13, P_REG_RX_TIMER_CNT_ADJ_U));
    KepDelayMilliseconds(5);
    ExpectTime(kStartTime + 5 * kMs, MacTime());
    KepDelayMilliseconds(10);
    ExpectTime(kStartTime + 15 * kMs + 777, MacTime());
}

TEST_F(SivoPtp, PhyTimerStartsAndFollowsTheMacClock)
{
    StartClock();
    // Lets the MAC's time move away from kStartTime, so the start-up has to hand over the current
    // time and not the one first loaded.
    KepDelayMilliseconds(3);
    ASSERT_EQ(SIVO_SUCCESS, sivo_ptp_start_phy_timer(hw_, 0, false));
    // Speed index 7 (100G RS) from the serdes information: the clock-unit
    // values of its row, the UIX66 values and the increment value.
    const uint64_t tus = Tus();
    const sivo_vernier_info &row = sivo_vernier_table[SIVO_PTP_SPEED_100G_RS];
    const struct {
        uint16_t reg;
        uint32_t divisor;
    } units[] = {{P_REG_PAR_TX_TUS_L, row.tus_divisor[0]}, {P_REG_PAR_RX_TUS_L, row.tus_divisor[1]},
                 {P_REG_PCS_TX_TUS_L, row.tus_divisor[2]}, {P_REG_PCS_RX_TUS_L, row.tus_divisor[3]},
                 {P_REG_DESK_PAR_TX_TUS_L, row.tus_divisor[4]}, {P_REG_DESK_PCS_RX_TUS_L, row.tus_divisor[7]}};
    for (const auto &unit : units) {
        SCOPED_TRACE(testing::Message() << "register 0x" << std::hex << unit.reg);
        // A divisor of 0 in the table means that the speed does not use this unit. Its register
        // must then hold 0, and the division is skipped.
        const uint64_t expected = unit.divisor == 0 ? 0 : tus / unit.divisor;
        // These are 40-bit pairs, so the low 8 bits are in one register and the rest in the next.
        EXPECT_EQ(expected & 0xFF, PortReg(0, unit.reg));
        EXPECT_EQ(expected >> 8, PortReg(0, static_cast<uint16_t>(unit.reg + 4)));
    }
    // The shift comes before the multiplication and the division, and each step truncates, so the
    // order belongs to the expected value. With a tus of 100,000,000,000 the shift gives exactly
    // 390,625,000 and the two results are 640 and 256.
    EXPECT_EQ((tus >> 8) * 640 / 390625000, PortReg64(0, P_REG_UIX66_10G_40G_L));
    EXPECT_EQ((tus >> 8) * 256 / 390625000, PortReg64(0, P_REG_UIX66_25G_100G_L));
    EXPECT_EQ(P_REG_PS_START | P_REG_PS_ENA_CLK | P_REG_PS_LOAD_OFFSET, PortReg(0, P_REG_PS));
    // The PHY's timer shows the MAC's time and runs with it.
    for (uint32_t waitMs : {0u, 1u, 250u}) {
        SCOPED_TRACE(testing::Message() << "after " << waitMs << " ms");
        // The waits add up, so the timers are compared 0, 1 and 251 ms after the start-up.
        KepDelayMilliseconds(waitMs);
        uint64_t phy = 0;
        uint64_t phc = 0;
        ASSERT_EQ(SIVO_SUCCESS, sivo_ptp_sync_phy_timer_read(hw_, 0, &phy, &phc));
        EXPECT_EQ(phc, phy);
        // Both timer values carry nanoseconds in their upper 32 bits, so the MAC's low word is
        // shifted up and the limit of 1000 ns is shifted with it. The MAC is read second; a
        // reading earlier than phc would wrap and fail.
        EXPECT_LT(((MacTime() & 0xFFFFFFFFull) << 32) - phc, 1000ull << 32);
    }
    // Stopping takes the run and clock bits away; the soft reset holds the timer.
    ASSERT_EQ(SIVO_SUCCESS, sivo_ptp_stop_phy_timer(hw_, 0, true));
    EXPECT_EQ(P_REG_PS_LOAD_OFFSET | P_REG_PS_SFT_RESET, PortReg(0, P_REG_PS));
    EXPECT_EQ(0u, PortReg(0, P_REG_TX_OR));
}

TEST_F(SivoPtp, FixedOffsetStartWritesTheTotalsAtOnce)
{
    StartClock();
    // With the last argument true the fixed delays go into the totals and both ready flags are set
    // during the start-up, with no measurement to wait for and no separate calibration call. The
    // port then runs with the bypass bit and without the load-offset bit.
    ASSERT_EQ(SIVO_SUCCESS, sivo_ptp_start_phy_timer(hw_, 5, true));
    const sivo_vernier_info &row = sivo_vernier_table[SIVO_PTP_SPEED_100G_RS];
    EXPECT_EQ(sivo_ptp_fixed_offset(Tus(), row.tx_fixed_delay), PortReg64(5, P_REG_TOTAL_TX_OFFSET_L));
    EXPECT_EQ(sivo_ptp_fixed_offset(Tus(), row.rx_fixed_delay), PortReg64(5, P_REG_TOTAL_RX_OFFSET_L));
    EXPECT_EQ(1u, PortReg(5, P_REG_TX_OR));
    EXPECT_EQ(1u, PortReg(5, P_REG_RX_OR));
    EXPECT_EQ(P_REG_PS_START | P_REG_PS_BYPASS_MODE | P_REG_PS_ENA_CLK, PortReg(5, P_REG_PS));
    // The edge case of the table: clk_freq 0 at 25G.
    EXPECT_EQ((Tus() / 10000) * 2778 / 10000000, sivo_ptp_fixed_offset(Tus(), sivo_vernier_table[2].tx_fixed_delay));
}

TEST_F(SivoPtp, SpeedIndexOfTheSerdesInformation)
{
    struct Row {
        uint32_t serdes;
        sivo_status status;
        uint32_t speed;
    };
    // The low three bits give the link speed and the two above them the FEC code. 0x12 is speed 2
    // with FEC code 2, so 25G RS, while 0x0C is speed 4 with code 1 and counts as plain 50G. 40G
    // with code 2 (0x13) and speed 5 without it (0x05) have no row of their own and are out of
    // range.
    const Row rows[] = {
        {0x00, SIVO_SUCCESS, SIVO_PTP_SPEED_1G},     {0x01, SIVO_SUCCESS, SIVO_PTP_SPEED_10G},
        {0x02, SIVO_SUCCESS, SIVO_PTP_SPEED_25G},    {0x03, SIVO_SUCCESS, SIVO_PTP_SPEED_40G},
        {0x04, SIVO_SUCCESS, SIVO_PTP_SPEED_50G},    {0x0C, SIVO_SUCCESS, SIVO_PTP_SPEED_50G},
        {0x12, SIVO_SUCCESS, SIVO_PTP_SPEED_25G_RS}, {0x14, SIVO_SUCCESS, SIVO_PTP_SPEED_50G_RS},
        {0x15, SIVO_SUCCESS, SIVO_PTP_SPEED_100G_RS}, {0x13, SIVO_ERR_OUT_OF_RANGE, 0},
        {0x05, SIVO_ERR_OUT_OF_RANGE, 0},            {0x17, SIVO_ERR_OUT_OF_RANGE, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "serdes 0x" << std::hex << row.serdes);
        ASSERT_EQ(SIVO_SUCCESS, sivo_write_phy_reg(hw_, 0, P_REG_LINK_SPEED, row.serdes));
        // Neither 99 is a possible answer here, so an output that a successful call did not write
        // is noticed. For refused values the outputs are not looked at, and the 0 in those rows is
        // only a filler.
        uint32_t speed = 99;
        uint32_t fec = 99;
        EXPECT_EQ(row.status, sivo_ptp_get_speed(hw_, 0, &speed, &fec));
        if (row.status == SIVO_SUCCESS) {
            EXPECT_EQ(row.speed, speed);
            EXPECT_EQ((row.serdes >> 3) & 3, fec);
        }
    }
}

TEST_F(SivoPtp, TxCalibrationWaitsForTheMeasurementAndAddsTheVernierOffset)
{
    StartClock();
    ASSERT_EQ(SIVO_SUCCESS, sivo_ptp_start_phy_timer(hw_, 0, false));
    // Straight after the start-up the offsets are not measured yet. The call must say so and leave
    // the ready flag at 0, so that an unfinished offset is not taken as valid.
    EXPECT_EQ(SIVO_ERR_NOT_READY, sivo_ptp_cfg_tx_offset(hw_, 0));
    EXPECT_EQ(SIVO_ERR_NOT_READY, sivo_ptp_cfg_rx_offset(hw_, 0));
    EXPECT_EQ(0u, PortReg(0, P_REG_TX_OR));
    KepDelayMilliseconds(10);
    struct Row {
        uint32_t serdes;
        uint32_t speed;
        uint16_t vernier; // the measured offset the speed adds
    };
    // The two RS speeds add the measured offset B and the other three offset A.
    const Row rows[] = {
        {0x15, SIVO_PTP_SPEED_100G_RS, P_REG_TX_OV_B_L}, {0x14, SIVO_PTP_SPEED_50G_RS, P_REG_TX_OV_B_L},
        {0x02, SIVO_PTP_SPEED_25G, P_REG_TX_OV_A_L},     {0x03, SIVO_PTP_SPEED_40G, P_REG_TX_OV_A_L},
        {0x04, SIVO_PTP_SPEED_50G, P_REG_TX_OV_A_L},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "serdes 0x" << std::hex << row.serdes);
        // Writing the link speed by hand is enough to move the calibration to another row of the
        // table; the timer is not started again.
        ASSERT_EQ(SIVO_SUCCESS, sivo_write_phy_reg(hw_, 0, P_REG_LINK_SPEED, row.serdes));
        // A calibration that finds the flag set does nothing, as the end of this test shows, so
        // without this write every row after the first would keep the first row's total.
        ASSERT_EQ(SIVO_SUCCESS, sivo_write_phy_reg(hw_, 0, P_REG_TX_OR, 0));
        uint64_t vernier = 0;
        ASSERT_EQ(SIVO_SUCCESS, sivo_read_phy_reg64(hw_, 0, row.vernier, &vernier));
        ASSERT_EQ(SIVO_SUCCESS, sivo_ptp_cfg_tx_offset(hw_, 0));
        EXPECT_EQ(sivo_ptp_fixed_offset(Tus(), sivo_vernier_table[row.speed].tx_fixed_delay) + vernier,
                  PortReg64(0, P_REG_TOTAL_TX_OFFSET_L));
        EXPECT_EQ(1u, PortReg(0, P_REG_TX_OR));
    }
    // Once ready, a calibration reads the ready flag and writes nothing.
    const uint64_t before = Sideband();
    const uint64_t total = PortReg64(0, P_REG_TOTAL_TX_OFFSET_L);
    ASSERT_EQ(SIVO_SUCCESS, sivo_ptp_cfg_tx_offset(hw_, 0));
    // The single access is the read of the ready flag.
    EXPECT_EQ(1u, Sideband() - before);
    EXPECT_EQ(total, PortReg64(0, P_REG_TOTAL_TX_OFFSET_L));
}

TEST_F(SivoPtp, RxCalibrationCorrectsByThePmdAlignment)
{
    StartClock();
    ASSERT_EQ(SIVO_SUCCESS, sivo_ptp_start_phy_timer(hw_, 0, false));
    KepDelayMilliseconds(10);
    const uint64_t v = Tus() / 125;
    struct Row {
        uint32_t serdes;
        uint32_t speed;
        uint32_t pmd;
        uint32_t cycles25, cycles50;
        // The adjustment: (n1 × V) / d + (n2 × V) / d.
        uint64_t n1, n2, d;
    };
    const uint64_t rs = 206250000;
    // For 1G, pmd 14 corrects by 0 but pmd 4 by a full 10. In the RS rows pmd 10 counts as 50 and
    // pmd 20 as 20. The second term follows the cycle count: at 25G (4 - 3) * 40 = 40 and (4 - 1)
    // * 40 = 120, and at 50G a count of 1 adds 40. 100G RS adds nothing for either count, although
    // both are set.
    const Row rows[] = {
        {0x00, SIVO_PTP_SPEED_1G, 4, 0, 0, 10, 0, 10000000},  // the factor 10
        {0x00, SIVO_PTP_SPEED_1G, 14, 0, 0, 0, 0, 10000000},  // k = 0
        {0x00, SIVO_PTP_SPEED_1G, 7, 0, 0, 3, 0, 10000000},   // k = 13 mod 10
        {0x01, SIVO_PTP_SPEED_10G, 65, 0, 0, 0, 0, 82500000}, // 65 without FEC 1
        {0x09, SIVO_PTP_SPEED_10G, 65, 0, 0, 65, 0, 82500000},
        {0x02, SIVO_PTP_SPEED_25G, 0, 0, 0, 0, 0, 206250000},
        {0x12, SIVO_PTP_SPEED_25G_RS, 10, 3, 0, 50, 40, rs}, // cycle count 3 adds 40
        {0x12, SIVO_PTP_SPEED_25G_RS, 20, 1, 0, 20, 120, rs},
        {0x14, SIVO_PTP_SPEED_50G_RS, 20, 0, 1, 20, 40, rs},
        {0x15, SIVO_PTP_SPEED_100G_RS, 10, 3, 1, 50, 0, rs},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "serdes 0x" << std::hex << row.serdes << " pmd " << std::dec << row.pmd);
        ASSERT_EQ(SIVO_SUCCESS, sivo_write_phy_reg(hw_, 0, P_REG_LINK_SPEED, row.serdes));
        // The bits above the alignment value are filled with 0xAB, and they must not enter the
        // result.
        ASSERT_EQ(SIVO_SUCCESS, sivo_write_phy_reg(hw_, 0, P_REG_PMD_ALIGNMENT, 0xAB00 | row.pmd));
        ASSERT_EQ(SIVO_SUCCESS, sivo_write_phy_reg(hw_, 0, P_REG_RX_25G_RS_CYCLES, row.cycles25));
        ASSERT_EQ(SIVO_SUCCESS, sivo_write_phy_reg(hw_, 0, P_REG_RX_50G_RS_CYCLES, row.cycles50));
        // Put back to 0, so the 1 checked at the end of the row can only come from this row's
        // calibration.
        ASSERT_EQ(SIVO_SUCCESS, sivo_write_phy_reg(hw_, 0, P_REG_RX_OR, 0));
        ASSERT_EQ(SIVO_SUCCESS, sivo_ptp_cfg_rx_offset(hw_, 0));
        uint64_t total = sivo_ptp_fixed_offset(Tus(), sivo_vernier_table[row.speed].rx_fixed_delay) +
                         PortReg64(0, P_REG_RX_OV_A_L);
        // This comparison depends on the order of the speed indices: from 40G upwards the second
        // measured offset is part of the total as well.
        if (row.speed >= SIVO_PTP_SPEED_40G) {
            total += PortReg64(0, P_REG_RX_OV_B_L);
        }
        // The two terms are divided one by one, as a single division of the sum can come out one
        // higher: 7 / 4 + 7 / 4 is 2, but 14 / 4 is 3.
        const uint64_t adjust = row.n1 * v / row.d + row.n2 * v / row.d;
        // The correction is added with RS FEC and subtracted otherwise.
        total = (row.serdes >> 3 & 3) == SIVO_PTP_FEC_RS ? total + adjust : total - adjust;
        EXPECT_EQ(total, PortReg64(0, P_REG_TOTAL_RX_OFFSET_L));
        EXPECT_EQ(1u, PortReg(0, P_REG_RX_OR));
    }
}

// Reading the semaphore register while bit 0 is clear takes the semaphore, so the bare read below
// is enough to play the other owner.
TEST_F(SivoPtp, SemaphoreHeldElsewhereTimesOutAfterFifteenReads)
{
    StartClock();
    // Another owner takes the semaphore first.
    EXPECT_EQ(0u, sivo_rd32(hw_, SIVO_GLTSYN_SEM(hw_->pf_id)) & 1);
    const uint64_t start = SimClockNow();
    EXPECT_FALSE(sivo_ptp_lock(hw_));
    // Fifteen reads 5 ms apart have 14 gaps, or 70 ms; the upper bound of 80 ms leaves room for
    // one more wait and the accesses themselves.
    EXPECT_LE(14 * 5 * kMs, SimClockNow() - start);
    EXPECT_GT(16 * 5 * kMs, SimClockNow() - start);
    EXPECT_EQ(SIVO_ERR_NOT_READY, sivo_ptp_write_incval_locked(hw_, Nominal() + 1, true));
    // Without the semaphore the locked write must not touch the clock, so the rate is still the
    // nominal one.
    EXPECT_EQ(Nominal(), sivo_ptp_read_src_incval(hw_));
    EXPECT_EQ(SIVO_ERR_NOT_READY, sivo_ptp_start_phy_timer(hw_, 0, false));
    // Given back, it can be taken again, and the start-up completes.
    sivo_ptp_unlock(hw_);
    ASSERT_EQ(SIVO_SUCCESS, sivo_ptp_start_phy_timer(hw_, 0, false));
    EXPECT_EQ(0u, Ptp().semaphore[hw_->pf_id]); // released after the start-up
    ASSERT_EQ(SIVO_SUCCESS, sivo_ptp_write_incval_locked(hw_, Nominal() + 1, true));
    EXPECT_EQ(Nominal() + 1, sivo_ptp_read_src_incval(hw_));
}

TEST_F(SivoPtp, TimestampsAndMemoryOfTheQuads)
{
    Ptp().quadRegisters[1u << 16 | Q_REG_TS_L(3)] = 0x12345678;
    Ptp().quadRegisters[1u << 16 | Q_REG_TS_H(3)] = 0xABCDEF;
    uint64_t ts = 0;
    // The result is the high word shifted up by 8 with the low 8 bits of the low word: 0xABCDEF
    // and 0x78. The other bits of 0x12345678 are dropped.
    ASSERT_EQ(SIVO_SUCCESS, sivo_ptp_read_tstamp(hw_, 1, 3, &ts));
    EXPECT_EQ(0xABCDEF78ull, ts);
    Ptp().quadRegisters[1u << 16 | Q_REG_TX_MEMORY_STATUS_U] = 0x1;
    Ptp().quadRegisters[1u << 16 | Q_REG_TX_MEMORY_STATUS_L] = 0x80000002;
    // Here both words count in full, the upper one as bits 32 to 63.
    ASSERT_EQ(SIVO_SUCCESS, sivo_ptp_read_tx_memory_status(hw_, 1, &ts));
    EXPECT_EQ(0x180000002ull, ts);
    sivo_ptp_reset_ts_memory(hw_);
    EXPECT_EQ(0xFFFFFFFEu, Ptp().quadRegisters[0u << 16 | Q_REG_TS_CTRL]);
    EXPECT_EQ(0xFFFFFFFEu, Ptp().quadRegisters[1u << 16 | Q_REG_TS_CTRL]);
    // The register ends as 0x8000 + 0x7E00 = 0xFE00, the enable in bit 15 and a threshold of six
    // bits from bit 9.
    ASSERT_EQ(SIVO_SUCCESS, sivo_ptp_cfg_tx_mem_intr(hw_, 1, true, 0x7F));
    EXPECT_EQ(0x8000u | 0x3Fu << 9, Ptp().quadRegisters[1u << 16 | Q_REG_TX_MEM_GBL_CFG]);
    // Switching off clears only the enable bit; the threshold given here is ignored and the
    // earlier one stays.
    ASSERT_EQ(SIVO_SUCCESS, sivo_ptp_cfg_tx_mem_intr(hw_, 1, false, 0));
    EXPECT_EQ(0x3Fu << 9, Ptp().quadRegisters[1u << 16 | Q_REG_TX_MEM_GBL_CFG]);
    // The offset-ready flags of every port are cleared, enabled or not.
    ASSERT_EQ(SIVO_SUCCESS, sivo_write_phy_reg(hw_, 19, P_REG_TX_OR, 1));
    ASSERT_EQ(SIVO_SUCCESS, sivo_ptp_clear_offset_ready(hw_));
    EXPECT_EQ(0u, PortReg(19, P_REG_TX_OR));
}

TEST_F(SivoPtp, LowLatencyTimestampOfModelOne)
{
    hw_->ptp_phy_model = SIVO_PHY_MODEL_1;
    hw_->dev_caps.ts_dev_info.ts_ll_read = 1;
    uint64_t ts = 0;
    ASSERT_EQ(SIVO_SUCCESS, sivo_ptp_read_tstamp(hw_, 0, 2, &ts));
    EXPECT_EQ(1u, ts); // an empty timestamp memory: data 0 with bit 0 set
    // The slot number is in the bits from 24 up, and no other bit is left set once the read is
    // over.
    EXPECT_EQ(2u << 24, sivo_rd32(hw_, SIVO_PTP_LL_TS_REQ));
    // On this model the status has all 64 bits set, even for the empty memory just read.
    ASSERT_EQ(SIVO_SUCCESS, sivo_ptp_read_tx_memory_status(hw_, 0, &ts));
    EXPECT_EQ(~0ull, ts);
}

TEST_F(SivoPtp, StuckLowLatencyReadTimesOutAfterAThousandPolls)
{
    // The switch takes effect at the next load of the host: open again.
    ASSERT_EQ(KEP_SUCCESS, KepReleaseAdapter(handle_));
    // The handle is no longer valid, and the assertions below can leave the test before a new one
    // is opened.
    handle_ = nullptr;
    ExitOsStateForTest();
    std::string error;
    ASSERT_TRUE(host_->SetFault("port0.ptp_ll_stuck", "yes", &error)) << error;
    KepResetLayerStateForTest();
    ASSERT_EQ(0u, KepInitializeOsEx(0x01000001u));
    ASSERT_EQ(KEP_SUCCESS, KepInitializeAdapter(location_, nullptr, &handle_, kSivoUpdateFlags));
    // The old pointer belonged to the released adapter, so it is fetched again. The settings made
    // by SetUp went with it, and the model and the low-latency flag are set anew.
    hw_ = _KepSivoGetHw(handle_);
    hw_->ptp_phy_model = SIVO_PHY_MODEL_1;
    hw_->dev_caps.ts_dev_info.ts_ll_read = 1;
    const uint64_t start = SimClockNow();
    // A recognisable value, to show that a read that times out leaves the caller's result alone.
    uint64_t ts = 0xABCD;
    EXPECT_EQ(SIVO_ERR_NOT_READY, sivo_ptp_read_tstamp(hw_, 0, 1, &ts));
    EXPECT_EQ(0xABCDu, ts);
    EXPECT_LE(1000u * 10u * 1000u, SimClockNow() - start); // 1000 polls 10 us apart
    // The upper bound is one more poll plus 1 ms for the accesses, 11.01 ms in all against the 10
    // ms of the polls.
    EXPECT_GT(1001u * 10u * 1000u + 1000000u, SimClockNow() - start);
}

TEST_F(SivoPtp, SingleAndMacOnlyModelsReachTheirRegisters)
{
    // Model 1: the PHY's shadow time and adjustment behind destination 2.
    hw_->ptp_phy_model = SIVO_PHY_MODEL_1;
    // The simulator keeps the words of this PHY in the same map as the quad registers, under keys
    // with the top byte inverted, so the two kinds do not meet.
    auto phy1 = [&](uint32_t address) { return Ptp().quadRegisters[0xFF000000u ^ address]; };
    ASSERT_EQ(SIVO_SUCCESS, sivo_ptp_init_time(hw_, 0x0000000700000123ull, true));
    EXPECT_EQ(0u, phy1(SIVO_PHY1_SHTIME_0(0)));
    EXPECT_EQ(0x123u, phy1(SIVO_PHY1_SHTIME_L(0)));
    EXPECT_EQ(0x01u, phy1(SIVO_PHY1_GLTSYN_CMD)); // the MAC's init-time encoding
    // The adjustment goes into the high word as its 32-bit pattern, 0xFFFFFFFB for -5, and the low
    // word, the fraction, is 0.
    ASSERT_EQ(SIVO_SUCCESS, sivo_ptp_adj_clock(hw_, -5, true));
    EXPECT_EQ(0u, phy1(SIVO_PHY1_SHADJ_L(0)));
    EXPECT_EQ(0xFFFFFFFBu, phy1(SIVO_PHY1_SHADJ_H(0)));
    EXPECT_EQ(0x04u, phy1(SIVO_PHY1_GLTSYN_CMD));
    ASSERT_EQ(SIVO_SUCCESS, sivo_ptp_init_phc(hw_));
    EXPECT_EQ(1u, phy1(SIVO_PHY1_TSYN_ENA(0)));
    // Reading a timestamp, then clearing it.
    Ptp().quadRegisters[0xFF000000u ^ SIVO_PHY1_TS_L(2, 1)] = 0x89ABCDEF;
    Ptp().quadRegisters[0xFF000000u ^ (SIVO_PHY1_TS_L(2, 1) + 4)] = 0x1234;
    uint64_t ts = 0;
    // Only the low 8 bits of the upper word belong to the timestamp: 0x34 of 0x1234 goes above the
    // 32 bits of the lower word.
    ASSERT_EQ(SIVO_SUCCESS, sivo_ptp_read_tstamp(hw_, 2, 1, &ts));
    EXPECT_EQ(0x3489ABCDEFull, ts);
    ASSERT_EQ(SIVO_SUCCESS, sivo_ptp_clear_tstamp(hw_, 2, 1));
    EXPECT_EQ(0u, phy1(SIVO_PHY1_TS_L(2, 1)));
    EXPECT_EQ(0u, phy1(SIVO_PHY1_TS_L(2, 1) + 4));
    // Model 3: the time and the increment value go straight into the MAC.
    hw_->ptp_phy_model = SIVO_PHY_MODEL_3;
    hw_->platform_type = SIVO_PLATFORM_SILICON;
    const uint64_t sidebands = Sideband();
    ASSERT_EQ(SIVO_SUCCESS, sivo_ptp_init_time(hw_, 0x0000000200000456ull, true));
    EXPECT_EQ(0x456u, sivo_rd32(hw_, SIVO_GLTSYN_TIME_L(0)));
    EXPECT_EQ(0x2u, sivo_rd32(hw_, SIVO_GLTSYN_TIME_H(0)));
    // A value of more than 32 bits, so reading it back checks both halves of the MAC's increment
    // registers.
    ASSERT_EQ(SIVO_SUCCESS, sivo_ptp_write_incval(hw_, 0x13456789Aull, false));
    EXPECT_EQ(0x13456789Aull, sivo_ptp_read_src_incval(hw_));
    EXPECT_EQ(SIVO_SUCCESS, sivo_ptp_adj_clock(hw_, 10, true));
    // None of the three model 3 calls may use the sideband, as the count has not moved since
    // before the first.
    EXPECT_EQ(sidebands, Sideband());
}

TEST_F(SivoPtp, ModelWithoutPhyAccessAnswersNotSupported)
{
    hw_->ptp_phy_model = SIVO_PHY_MODEL_NONE;
    uint64_t a = 0;
    uint64_t b = 0;
    // The calls run while this array is being filled, so the model has to be set before it. The
    // loop only compares the stored answers and names the call that differs.
    const struct {
        const char *name;
        sivo_status status;
    } rows[] = {
        {"init_time", sivo_ptp_init_time(hw_, 1, true)},
        {"write_incval", sivo_ptp_write_incval(hw_, 1, true)},
        {"adj_clock", sivo_ptp_adj_clock(hw_, 1, true)},
        {"adj_clock_at_time", sivo_ptp_adj_clock_at_time(hw_, 1, 1)},
        {"tmr_cmd", sivo_ptp_tmr_cmd(hw_, SIVO_PTP_READ_TIME, true)},
        {"one_port_cmd", sivo_ptp_one_port_cmd(hw_, 0, SIVO_PTP_READ_TIME, true)},
        {"init_phc", sivo_ptp_init_phc(hw_)},
        {"read_tstamp", sivo_ptp_read_tstamp(hw_, 0, 0, &a)},
        {"clear_tstamp", sivo_ptp_clear_tstamp(hw_, 0, 0)},
        {"clear_offset_ready", sivo_ptp_clear_offset_ready(hw_)},
        {"read_tx_memory_status", sivo_ptp_read_tx_memory_status(hw_, 0, &a)},
        {"read_port_capture", sivo_ptp_read_port_capture(hw_, 0, &a, &b)},
        {"read_phy_incval", sivo_ptp_read_phy_incval(hw_, 0, &a)},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(SIVO_ERR_NOT_SUPPORTED, row.status);
    }
}

} // namespace
