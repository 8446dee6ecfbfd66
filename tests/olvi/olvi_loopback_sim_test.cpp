// The loopback modes of the 1-gigabit module on the simulated adapter: the
// link reset with a loopback mode replays each PHY family's register script
// in order (the PHY's own write log), sets the MAC's speed bits, and the
// link state then reports the mode; mode 0 takes the loopback off again.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "devicegen_i.h"
#include "keplink.h"
#include "keplinkstate.h"
#include "kepregister.h"
#include "olvi_link.h"
#include "olvi_link_sim_fixture.h"
#include "olvi_loopback.h"
#include "sim_control.h"

namespace {

using W = OlviPhyWrite;

struct ScriptCase {
    const char *Name;
    uint32_t MacType;
    uint32_t Mode;
    uint32_t Forced;
    std::vector<W> Writes;     // the PHY's writes, in order
    uint32_t CtrlMask;         // the CTRL bits the script sets
    uint32_t Ctrl;
};

class OlviLoopbackSim : public OlviLinkSim {
protected:
    // A link reset into the case's loopback; the status of the reset.
    KEP_STATUS Loop(uint32_t Mode, uint32_t Forced, KEP_LINK_STATE *State)
    {
        KEP_LINK_SETTINGS settings = {};
        EXPECT_EQ(KEP_SUCCESS, KepGetLinkSettings(m_handle, &settings));
        settings.AutoNegEnabled = 0;
        settings.ForcedSpeedDuplex = Forced;
        settings.LoopbackMode = Mode;
        SimFw1PhyClearWrites(Device());
        return KepResetLink(m_handle, &settings, State);
    }
    uint32_t Ctrl()
    {
        uint32_t value = 0;
        EXPECT_EQ(KEP_SUCCESS, KepReadMacRegister32(m_handle, 0x0, &value));
        return value;
    }
};

uint32_t Loopback(const KEP_LINK_STATE &State)
{
    uint32_t value = 0;
    std::memcpy(&value, State.Bytes + KEP_LINK_STATE_OFFSET_LOOPBACK, sizeof(value));
    return value;
}

TEST_F(OlviLoopbackSim, EachPhyFamilysScriptIsReplayedInOrder)
{
    const std::vector<ScriptCase> cases = {
        // Q76 (MAC id 20): the control register, then the speed bits.
        {"Q76 at 1000", fumo_Q36, OLVI_LOOPBACK_PHY, OLVI_SPEED_1000_FULL, {{0, 0, 0x4140}}, 0x1B41, 0x1A01},
        {"Q76 at 100", fumo_Q36, OLVI_LOOPBACK_PHY, OLVI_SPEED_100_FULL, {{0, 0, 0x6100}}, 0x1B41, 0x1901},
        {"Q76 at 10", fumo_Q36, OLVI_LOOPBACK_PHY, OLVI_SPEED_10_FULL, {{0, 0, 0x4100}, {0, 16, 0x4000}}, 0x1B41,
         0x1801},
        // Morvagh (MAC id 63): its own control write before the Q76 part.
        {"Morvagh at 1000", fumo_Q60, OLVI_LOOPBACK_PHY, OLVI_SPEED_1000_FULL, {{0, 0, 0x4140}, {0, 0, 0x4140}},
         0x1B41, 0x1A01},
        {"Morvagh at 100", fumo_Q60, OLVI_LOOPBACK_PHY, OLVI_SPEED_100_FULL, {{0, 0, 0x6100}, {0, 0, 0x6100}},
         0x1B41, 0x1901},
        // Strevan for Wendrith (MAC id 31): the speed code on page 2
        // register 21, a PHY reset, then the Q76 part.
        {"Strevan at 1000", fumo_Q39, OLVI_LOOPBACK_PHY, OLVI_SPEED_1000_FULL,
         {{2, 21, 0x6}, {0, 0, 0x9140}, {0, 0, 0x4140}}, 0x1BC1, 0x1A81},
        {"Strevan at 10", fumo_Q39, OLVI_LOOPBACK_PHY, OLVI_SPEED_10_FULL,
         {{2, 21, 0x4}, {0, 0, 0x9140}, {0, 0, 0x4100}, {0, 16, 0x4000}}, 0x1BC1, 0x1881},
        // M88 (MAC id 30): the Marvell preparation, the loopback and the
        // debug-register write.
        {"M88 at 1000", fumo_Q38, OLVI_LOOPBACK_PHY, OLVI_SPEED_1000_FULL,
         {{0, 16, 0x808}, {0, 0, 0x9140}, {0, 0, 0x8140}, {0, 0, 0x4140}, {0, 29, 0x1F}, {0, 30, 0x8FFC},
          {0, 29, 0x1A}, {0, 30, 0x8FF0}},
         0x1BC1, 0x1A81},
        // Q70 (MAC id 70): the speed code with bit 14 on page 2 register 21,
        // the control register with its reset bit, then without it.
        {"Q70 at 1000", fumo_Q70, OLVI_LOOPBACK_PHY, OLVI_SPEED_1000_FULL,
         {{2, 21, 0x4006}, {0, 0, 0xC140}, {0, 0, 0x4140}}, 0x1B41, 0x1A01},
        {"Q70 at 100", fumo_Q70, OLVI_LOOPBACK_PHY, OLVI_SPEED_100_FULL,
         {{2, 21, 0x4005}, {0, 0, 0xE100}, {0, 0, 0x6100}}, 0x1B41, 0x1901},
        // External loopback at 100 Mb/s on a PHY without its own script.
        {"External at 100", fumo_Q36, OLVI_LOOPBACK_EXTERNAL, OLVI_SPEED_100_FULL, {{0, 0, 0xA100}, {0, 0, 0x2100}},
         0x1B41, 0x1941},
    };
    for (const ScriptCase &c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_NO_FATAL_FAILURE(Open(c.MacType, "link = Up\n"));
        KEP_LINK_STATE state = {};
        EXPECT_EQ(KEP_SUCCESS, Loop(c.Mode, c.Forced, &state));
        EXPECT_EQ(c.Writes, PhyWrites());
        EXPECT_EQ(c.Ctrl, Ctrl() & c.CtrlMask);
        const uint32_t expectedMode = c.Mode == OLVI_LOOPBACK_TRANSCEIVER ? OLVI_LOOPBACK_PHY : c.Mode;
        EXPECT_EQ(expectedMode, Interface()->LoopbackMode);
        EXPECT_EQ(expectedMode, Loopback(state));
        EXPECT_EQ(0u, Interface()->Hw.mac.autoneg);
    }
}

TEST_F(OlviLoopbackSim, MacLoopbackAndItsRemoval)
{
    ASSERT_NO_FATAL_FAILURE(Open(fumo_Q60, "link = Up\n"));
    KEP_LINK_STATE state = {};
    EXPECT_EQ(KEP_SUCCESS, Loop(OLVI_LOOPBACK_MAC, OLVI_SPEED_NONE, &state));
    EXPECT_TRUE(PhyWrites().empty());
    EXPECT_EQ(0x1A41u, Ctrl() & 0x1BC1u);
    uint32_t rctl = 0;
    ASSERT_EQ(KEP_SUCCESS, KepReadMacRegister32(m_handle, 0x100, &rctl));
    EXPECT_EQ(0x40u, rctl & 0xC0u);
    EXPECT_EQ(OLVI_LOOPBACK_MAC, Loopback(state));

    // A PHY loopback, then mode 0: the loopback bit goes and the PHY is reset.
    EXPECT_EQ(KEP_SUCCESS, Loop(OLVI_LOOPBACK_PHY, OLVI_SPEED_1000_FULL, &state));
    EXPECT_EQ(OLVI_LOOPBACK_PHY, Loopback(state));
    EXPECT_EQ(KEP_SUCCESS, Loop(OLVI_LOOPBACK_NONE, OLVI_SPEED_NONE, &state));
    ASSERT_FALSE(PhyWrites().empty());
    EXPECT_EQ((W{0, 0, 0x0140}), PhyWrites().front());
    ASSERT_EQ(KEP_SUCCESS, KepReadMacRegister32(m_handle, 0x100, &rctl));
    EXPECT_EQ(0u, rctl & 0xC0u);
    EXPECT_EQ(OLVI_LOOPBACK_NONE, Interface()->LoopbackMode);
    EXPECT_EQ(OLVI_LOOPBACK_NONE, Loopback(state));

    // An unknown mode is refused and clears the mode in effect.
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, Loop(9, OLVI_SPEED_NONE, &state));
    EXPECT_EQ(OLVI_LOOPBACK_NONE, Interface()->LoopbackMode);
}

TEST_F(OlviLoopbackSim, ScriptsRefuseTheSpeedsTheyDoNotKnow)
{
    struct Case {
        const char *Name;
        uint32_t MacType;
        uint32_t Forced;
    };
    // Q76 knows 10, 100 and 1000 only; an external loopback at 1000 Mb/s
    // with no known PHY type has no script.
    for (const Case &c : {Case{"Q76 at 2500", fumo_Q36, OLVI_SPEED_2500_FULL}}) {
        SCOPED_TRACE(c.Name);
        ASSERT_NO_FATAL_FAILURE(Open(c.MacType, "link = Up\n"));
        KEP_LINK_SETTINGS settings = {};
        settings.LoopbackMode = OLVI_LOOPBACK_PHY;
        settings.ForcedSpeedDuplex = c.Forced;
        // Not MAC id 72: any other speed means 1000.
        EXPECT_TRUE(_KepOlviSetLoopbackMode(Adapter(), &settings));
        EXPECT_FALSE(_KepOlviLoopbackQ76(Adapter(), 2500));
        EXPECT_FALSE(_KepOlviLoopbackQ70(Adapter(), 2500));
        EXPECT_FALSE(_KepOlviLoopbackBrakkel(Adapter(), 2500));
    }
    ASSERT_NO_FATAL_FAILURE(Open(fumo_Q36, "link = Up\n"));
    Interface()->Hw.phy.type = 0;
    KEP_LINK_SETTINGS settings = {};
    settings.LoopbackMode = OLVI_LOOPBACK_EXTERNAL;
    settings.ForcedSpeedDuplex = OLVI_SPEED_1000_FULL;
    SimFw1PhyClearWrites(Device());
    EXPECT_FALSE(_KepOlviSetExternalLoopback(Adapter(), &settings));
    EXPECT_TRUE(PhyWrites().empty());
    // The maximum falls back to the forced 100 Mb/s path.
    settings.ForcedSpeedDuplex = OLVI_SPEED_MAXIMUM;
    EXPECT_TRUE(_KepOlviSetExternalLoopback(Adapter(), &settings));
    EXPECT_EQ((std::vector<W>{{0, 0, 0xA100}, {0, 0, 0x2100}}), PhyWrites());
    EXPECT_EQ(OLVI_LOOPBACK_EXTERNAL, Interface()->LoopbackMode);
}

} // namespace

namespace {

TEST_F(OlviLoopbackSim, LoopbackWithoutLinkSkipsTheLinkSetUpAndReportsNoLink)
{
    ASSERT_NO_FATAL_FAILURE(Open(fumo_Q60, "link = Down\n"));
    const uint64_t start = SimClockNow();
    KEP_LINK_STATE state = {};
    // Only the script reaches the PHY: no advertisement, no restart.
    EXPECT_EQ(KEP_STATUS_NO_LINK, Loop(OLVI_LOOPBACK_PHY, OLVI_SPEED_100_FULL, &state));
    EXPECT_EQ((std::vector<W>{{0, 0, 0x6100}, {0, 0, 0x6100}}), PhyWrites());
    // The script forces 100 Mb/s in CTRL, so the Morvagh poll sees the
    // 100 Mb/s speed bit of STATUS without link and stops before its 500
    // polls of 10 ms; the loopback is set all the same.
    EXPECT_LT(SimClockNow() - start, 5000ull * 1000 * 1000);
    EXPECT_EQ(OLVI_LOOPBACK_PHY, Interface()->LoopbackMode);
    EXPECT_EQ(OLVI_LOOPBACK_PHY, Loopback(state));
}

} // namespace

namespace {

// The Q19's PHY loopback after the copper link set-up: that set-up leaves
// its downshift bits in register 20 beside the clock bits the Q19's
// script asserts, and the loop is in place all the same. The link reset
// reports it set at the first try; a PHY that loses the control register's
// writes never loops, and the script's ten tries end in a refused reset.
struct Q19Case {
    const char *Name;
    const char *Lines;
    KEP_STATUS Expected;
    size_t Tries;  // the script's runs (its reset writes of register 0)
    uint32_t Mode;
};

TEST_F(OlviLoopbackSim, TheQ19LoopsWithTheLinkSetUpsDownshiftBitsInRegister20)
{
    constexpr uint32_t kQ19Forced = 0x80000000u;  // the preferred loopback's forced word
    constexpr uint16_t kQ19Reset = 0x8100;
    constexpr uint16_t kSetUpDownshift = 0x0100;
    const Q19Case cases[] = {
        {"healthy", "link = Up\n", KEP_SUCCESS, 1, OLVI_LOOPBACK_PHY},
        {"control writes lost", "link = Up\n[faults]\nport0.phy_write_lost = 0\n", KEP_STATUS_ADAPTER_HANDLE_INVALID,
         10, OLVI_LOOPBACK_NONE},
    };
    for (const Q19Case &c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_NO_FATAL_FAILURE(Open(fumo_Q19, c.Lines));
        ASSERT_EQ(KEP_SUCCESS, KepResetAdapter(m_handle));
        uint16_t before = 0;
        ASSERT_EQ(KEP_SUCCESS, KepReadPhyRegister16(m_handle, 20, &before));
        EXPECT_EQ(kSetUpDownshift, before & kSetUpDownshift);
        KEP_LINK_STATE state = {};
        EXPECT_EQ(c.Expected, Loop(OLVI_LOOPBACK_PHY, kQ19Forced, &state));
        size_t tries = 0;
        for (const W &write : PhyWrites()) {
            tries += write.Page == 0 && write.Reg == 0 && write.Value == kQ19Reset ? 1 : 0;
        }
        EXPECT_EQ(c.Tries, tries);
        EXPECT_EQ(c.Mode, Interface()->LoopbackMode);
        uint16_t control = 0;
        uint16_t clock = 0;
        ASSERT_EQ(KEP_SUCCESS, KepReadPhyRegister16(m_handle, 0, &control));
        ASSERT_EQ(KEP_SUCCESS, KepReadPhyRegister16(m_handle, 20, &clock));
        if (c.Expected == KEP_SUCCESS) {
            EXPECT_EQ(0x4100u, control);
            EXPECT_EQ(before | 0x70u, clock);
            EXPECT_EQ(OLVI_LOOPBACK_PHY, Loopback(state));
        }
    }
}

} // namespace
