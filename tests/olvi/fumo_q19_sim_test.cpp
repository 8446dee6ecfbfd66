// The Q19 generation on its simulated controller: Q19's PHY answers only
// over the MDIO lines bit-banged through the device control register, in
// frames of exactly 32 preamble bits and 14 command bits with 16 data bits
// after one turnaround clock; a register number above 31 sends nothing;
// Q30 reaches its PHY through MDIC; fiber boards have no PHY; and the
// fiber link check forces the link only on its second call without
// signal, link or /C/.
#include <gtest/gtest.h>

#include "fumo_legacy_sim_fixture.h"
#include "fumo_phy.h"
#include "fumo_q19.h"
#include "sim_fw1_mdio.h"

namespace {

// Runs the shared code's set-up, PHY, link, statistics and VLAN routines against a simulated
// device and checks what they leave in the hardware record and the registers. A test starts a
// board with Start, fills the record through fumo_setup_init_funcs and then calls the routine it
// is about. Where the traffic matters, it takes a Mark beforehand and looks at the register write
// log from there on. EdgesSince turns such a stretch of log into MDIO clock edges, while Frames
// asks the simulator how many whole frames arrived.
constexpr uint32_t kCtrl = 0x0;
constexpr uint32_t kMdioData = 1u << 20;
constexpr uint32_t kMdioClock = 1u << 21;
constexpr uint32_t kMdioDataOutput = 1u << 24;

// The MDIO clock's rising edges in the control register writes since the
// mark, split by who drove the data line, and the bits the MAC drove.
struct Edges {
    uint32_t Driven = 0;
    uint32_t Released = 0;
    std::vector<bool> Bits;
};

// Replays the logged control register writes and counts a bit at each low-to-high step of the
// clock. Writing 0x1100000 and then 0x1300000 gives one driven edge with data bit 1; a further
// write that leaves the clock high adds nothing.
Edges EdgesSince(SimDevice *Device, size_t From)
{
    Edges edges;
    // The clock counts as low at the mark, so a mark has to be taken between frames, with the line
    // at rest.
    bool clock = false;
    const std::vector<SimFw1RegisterWrite> log = SimFw1RegisterWrites(Device);
    for (size_t i = From; i < log.size(); i++) {
        if (log[i].offset != kCtrl) {
            continue;
        }
        const bool high = (log[i].value & kMdioClock) != 0;
        if (high && !clock) {
            // Direction and data come from the very write that raises the clock. The data bit is
            // kept just for driven edges, so Bits holds exactly Driven entries.
            if ((log[i].value & kMdioDataOutput) != 0) {
                edges.Driven++;
                edges.Bits.push_back((log[i].value & kMdioData) != 0);
            } else {
                edges.Released++;
            }
        }
        // Tracked on falling writes too; without that, the second rising edge would go unseen.
        clock = high;
    }
    return edges;
}

class FumoQ19Sim : public FumoLegacySim {
protected:
    // Frames the PHY took over the bit-banged lines: writes, else reads.
    static uint32_t Frames(bool Writes)
    {
        uint32_t reads = 0;
        uint32_t writes = 0;
        // One query fills both counters; the caller picks one.
        SimFw1MdioFrames(Device(), &reads, &writes);
        return Writes ? writes : reads;
    }
};

TEST_F(FumoQ19Sim, BitBangedMdioIdentifiesReadsAndWritesThePhy)
{
    Start(0x1D10);
    ASSERT_EQ(FUMO_SUCCESS, fumo_setup_init_funcs(&m_hw, true));
    EXPECT_EQ(FUMO_MEDIA_TYPE_COPPER, m_hw.phy.media_type);
    EXPECT_EQ(FUMO_PHY_TYPE_M88, m_hw.phy.type);
    EXPECT_EQ(FUMO_PHY_ID_Q19, m_hw.phy.id) << "identified over the bit-banged lines";
    EXPECT_EQ(2u, Frames(false)) << "registers 2 and 3";
    EXPECT_EQ(FUMO_NVM_EEPROM_MICROWIRE, m_hw.nvm.type);
    EXPECT_EQ(64u, m_hw.nvm.word_size);

    // One write and one read, each a frame of its own.
    size_t mark = Mark();
    ASSERT_EQ(FUMO_SUCCESS, fumo_write_phy_reg(&m_hw, 4, 0x0DE1));
    EXPECT_EQ(0x0DE1u, Held(0, 4)) << "the model's register took the frame's data";
    EXPECT_EQ(1u, Frames(true));
    Edges edges = EdgesSince(Device(), mark);
    // The write frame is 14 command bits, 2 turnaround bits and 16 data bits, all driven by the
    // MAC: 32 + 32 = 64.
    EXPECT_EQ(64u, edges.Driven) << "32 preamble bits and the 32-bit write frame";
    EXPECT_EQ(0u, edges.Released);

    mark = Mark();
    uint16_t value = 0;
    ASSERT_EQ(FUMO_SUCCESS, fumo_read_phy_reg(&m_hw, 4, &value));
    EXPECT_EQ(0x0DE1u, value);
    edges = EdgesSince(Device(), mark);
    EXPECT_EQ(46u, edges.Driven) << "32 preamble bits and 14 command bits";
    // 1 + 16 + 1 released clocks; with the 46 driven ones a read takes 64 clocks, as many as a
    // write.
    EXPECT_EQ(18u, edges.Released) << "turnaround, 16 data bits, closing clock";
    // Must stop the test on a mismatch, because the loop and the iterator arithmetic below index
    // up to bit 45.
    ASSERT_EQ(46u, edges.Bits.size());
    for (size_t i = 0; i < 32; i++) {
        EXPECT_TRUE(edges.Bits[i]) << "preamble bit " << i;
    }
    // Start 01, read 10, PHY address 1, register 4.
    const std::vector<bool> command = {0, 1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0};
    // The fields go out most significant bit first: address 1 is 00001 and register 4 is 00100.
    EXPECT_EQ(command, std::vector<bool>(edges.Bits.begin() + 32, edges.Bits.end()));

    // A register the frame cannot name: nothing goes out.
    mark = Mark();
    // The Q19 routines are called directly here. The frame's register field has five bits, so 32
    // is the first number that does not fit.
    EXPECT_EQ(FUMO_ERR_PARAM, fumo_read_phy_reg_Q19(&m_hw, 32, &value));
    EXPECT_EQ(FUMO_ERR_PARAM, fumo_write_phy_reg_Q19(&m_hw, 40, 0x1234));
    EXPECT_EQ(0u, EdgesSince(Device(), mark).Driven);
}

TEST_F(FumoQ19Sim, EachBoardFindsItsPhyOrNone)
{
    // Extra is configuration text handed to Start. MdioReads counts bit-banged frames alone, which
    // is why the Q30 row expects 0 although its PHY is identified.
    const struct {
        const char *Name;
        uint16_t DeviceId;
        const char *Extra;
        uint32_t Media;
        uint32_t PhyType;
        uint32_t PhyId;
        uint32_t MdioReads;
    } rows[] = {
        {"copper Q19 over the bit-banged lines", 0x1D10, "", FUMO_MEDIA_TYPE_COPPER, FUMO_PHY_TYPE_M88, FUMO_PHY_ID_Q19, 2},
        {"copper Q30 over MDIC", 0x1D20, "", FUMO_MEDIA_TYPE_COPPER, FUMO_PHY_TYPE_M88, FUMO_PHY_ID_Q30, 0},
        {"fiber Q19", 0x1D11, "media = fiber\n", FUMO_MEDIA_TYPE_FIBER, FUMO_PHY_TYPE_NONE, 0, 0},
        {"fiber Q30", 0x1D22, "media = fiber\n", FUMO_MEDIA_TYPE_FIBER, FUMO_PHY_TYPE_NONE, 0, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        Start(row.DeviceId, row.Extra);
        ASSERT_EQ(FUMO_SUCCESS, fumo_setup_init_funcs(&m_hw, true));
        EXPECT_EQ(row.Media, m_hw.phy.media_type);
        EXPECT_EQ(row.PhyType, m_hw.phy.type);
        EXPECT_EQ(row.PhyId, m_hw.phy.id);
        // The second row expects 0 after the first counted 2, so the count has to begin anew with
        // each Start.
        EXPECT_EQ(row.MdioReads, Frames(false));
    }
    // A Q19 PHY that answers with another identifier is refused.
    Start(0x1D10, "phy_id = 0x01410C30\n");
    EXPECT_EQ(FUMO_ERR_PHY, fumo_setup_init_funcs(&m_hw, true));
}

TEST_F(FumoQ19Sim, TheFiberCheckForcesTheLinkOnlyOnItsSecondSilentCall)
{
    Start(0x1D11, "media = fiber\nlink = Down\n");
    ASSERT_EQ(FUMO_SUCCESS, fumo_setup_init_funcs(&m_hw, true));
    // The transmit configuration word as the record keeps it. Bit 31 turns autonegotiation on, and
    // forcing the link must write the word without that bit: 0x800001A0 becomes 0x000001A0.
    m_hw.mac.txcw = 0x800001A0;
    const size_t mark = Mark();
    ASSERT_EQ(FUMO_SUCCESS, fumo_check_for_link(&m_hw));
    // This flag is what the first call leaves behind for the second one to act on.
    EXPECT_EQ(1u, m_hw.mac.autoneg_failed);
    // An unchanged mark means that the write log has not grown.
    EXPECT_EQ(mark, Mark()) << "the first silent call writes nothing";
    ASSERT_EQ(FUMO_SUCCESS, fumo_check_for_link(&m_hw));
    uint32_t txcw = 0;
    uint32_t ctrl = 0;
    ASSERT_TRUE(SimDeviceReadRegister(Device(), 0x178, &txcw));
    ASSERT_TRUE(SimDeviceReadRegister(Device(), kCtrl, &ctrl));
    EXPECT_EQ(0x000001A0u, txcw) << "autonegotiation off";
    EXPECT_EQ(0x41u, ctrl & 0x41u) << "link forced up, full duplex";
}

TEST_F(FumoQ19Sim, TbiCorrectionMovesTheFrameIntoItsBins)
{
    Start(0x1D10);
    ASSERT_EQ(FUMO_SUCCESS, fumo_setup_init_funcs(&m_hw, true));
    uint8_t unicast[6] = {0x00, 0x1B, 0x21, 0x00, 0x00, 0x01};
    uint8_t broadcast[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    uint8_t multicast[6] = {0x01, 0x00, 0x5E, 0x00, 0x00, 0x01};
    // The counters start from different values, so a change in the wrong one shows up.
    const fumo_stats_Q19 base = {10, 100, 5000, 3, 4, 2, 20, 30, 40, 50, 60, 70};

    // Nothing without store-bad-packets.
    fumo_stats_Q19 stats = base;
    // Called before the test turns on either switch, so the good-packet count has to stay at 100.
    fumo_tbi_adjust_stats_Q19(&m_hw, &stats, 65, unicast, 1518);
    EXPECT_EQ(base.gprc, stats.gprc);

    fumo_set_tbi_compatibility_Q19(&m_hw, true);
    fumo_set_tbi_sbp_Q19(&m_hw, true);
    // The adjusted length is one byte less than Length. For 65 the frame counts as 64 bytes: one
    // CRC error less (9), one good packet more (101), 5000 + 64 bytes, and a move from the 127 bin
    // (29) to the 64 bin (21). Length 1523 becomes 1522, which fits the maximum, so the oversize
    // count drops to 1. Length 300 becomes 299 and stays in its bin.
    const struct {
        uint32_t Length;
        uint8_t *Address;
        uint32_t MaxFrame;
        fumo_stats_Q19 Expected;
    } rows[] = {
        {65, unicast, 1518, {9, 101, 5064, 3, 4, 2, 21, 29, 40, 50, 60, 70}},
        {128, broadcast, 1518, {9, 101, 5127, 4, 4, 2, 20, 31, 39, 50, 60, 70}},
        {1024, multicast, 1518, {9, 101, 6023, 3, 5, 2, 20, 30, 40, 50, 61, 69}},
        {1523, unicast, 1522, {9, 101, 6522, 3, 4, 1, 20, 30, 40, 50, 60, 71}},
        {300, unicast, 1518, {9, 101, 5299, 3, 4, 2, 20, 30, 40, 50, 60, 70}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Length);
        // The routine changes the counters in place, so each row needs a fresh copy.
        stats = base;
        fumo_tbi_adjust_stats_Q19(&m_hw, &stats, row.Length, row.Address, row.MaxFrame);
        const uint64_t got[] = {stats.crcerrs, stats.gprc,  stats.gorc,   stats.bprc,   stats.mprc,    stats.roc,
                                stats.prc64,   stats.prc127, stats.prc255, stats.prc511, stats.prc1023, stats.prc1522};
        const fumo_stats_Q19 &e = row.Expected;
        const uint64_t want[] = {e.crcerrs, e.gprc,  e.gorc,   e.bprc,   e.mprc,    e.roc,
                                 e.prc64,   e.prc127, e.prc255, e.prc511, e.prc1023, e.prc1522};
        // Vectors are compared by content and printed on failure; plain arrays would be compared
        // by address.
        EXPECT_EQ(std::vector<uint64_t>(std::begin(want), std::end(want)),
                  std::vector<uint64_t>(std::begin(got), std::end(got)));
    }
}

TEST_F(FumoQ19Sim, OddVlanEntriesOnQ30KeepTheEntryBefore)
{
    const uint32_t vfta = 0x5600;
    for (uint16_t deviceId : {0x1D10, 0x1D20}) {
        SCOPED_TRACE(deviceId);
        Start(deviceId);
        ASSERT_EQ(FUMO_SUCCESS, fumo_setup_init_funcs(&m_hw, true));
        // Entries are four bytes wide: entry 6 lies at 0x5618 and entry 7, the odd one written
        // below, at 0x561C.
        ASSERT_TRUE(SimDeviceWriteRegister(Device(), vfta + 4 * 6, 0xAAAA5555));
        // Taken after entry 6 is planted, so that the count below covers just what fumo_write_vfta
        // does.
        const size_t mark = Mark();
        fumo_write_vfta(&m_hw, 7, 0x12345678);
        uint32_t entry = 0;
        ASSERT_TRUE(SimDeviceReadRegister(Device(), vfta + 4 * 7, &entry));
        EXPECT_EQ(0x12345678u, entry);
        ASSERT_TRUE(SimDeviceReadRegister(Device(), vfta + 4 * 6, &entry));
        EXPECT_EQ(0xAAAA5555u, entry);
        uint32_t rewrites = 0;
        const std::vector<SimFw1RegisterWrite> log = SimFw1RegisterWrites(Device());
        // Entry 6 must read the same on both boards, so its value cannot tell them apart; the
        // number of writes to it does.
        for (size_t i = mark; i < log.size(); i++) {
            rewrites += log[i].offset == vfta + 4 * 6 ? 1u : 0u;
        }
        EXPECT_EQ(deviceId == 0x1D20 ? 1u : 0u, rewrites) << "only Q30 puts the even entry back";
    }
}

} // namespace
