// Reset, hardware initialization, copper link set-up and the NVM word
// fix-ups of the server chipset LAN MAC, against a register model: the
// reset under the PHY lock and what it masks and clears, the failures that
// stop it and those it only logs, the transmit settings of initialization
// and the page-select check that interconnect register 31 decides, and the
// words 25 and 27 a write fixes.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "debug_capture.h"
#include "fumo_api.h"
#include "fumo_q66lan.h"
#include "fumo_q66lan_model.h"
#include "kepdebugcategories.h"

namespace {

constexpr uint32_t kCtrl = 0x0;
constexpr uint32_t kEecd = 0x10;
constexpr uint32_t kIcr = 0xC0;
constexpr uint32_t kImc = 0xD8;
constexpr uint32_t kRctl = 0x100;
constexpr uint32_t kTctl = 0x400;
// Taken from the model so that the offsets match the ones it treats specially in its register
// reads and writes.
constexpr uint32_t kSync = Q66lanModel::kSync;
constexpr uint32_t kTrlw = Q66lanModel::kTrlw;

// NVM words for the reset's alternate-address check: none configured.
int32_t BlankNvmRead(fumo_hw *, uint16_t, uint16_t words, uint16_t *data)
{
    // The offset is ignored: a read of any range succeeds and gives erased words.
    std::fill(data, data + words, static_cast<uint16_t>(0xFFFF));
    return FUMO_SUCCESS;
}

// Owns a fresh model for each test. Some test bodies call SetUp again to get another one in the
// middle of a test; the old model, its registers and its logs are then dropped.
class FumoQ66lanHw : public ::testing::Test {
protected:
    void SetUp() override
    {
        SimClockUseVirtual(true);
        m_model = std::make_unique<Q66lanModel>();
        // The reset waits for this bit and fails with FUMO_ERR_RESET when it does not appear.
        Model().Register(kEecd) = 0x200;  // automatic read done
        ASSERT_EQ(FUMO_SUCCESS, fumo_setup_init_funcs(&Hw(), true));
        // Installed after the set-up call, which fills in the operation table and would replace
        // it.
        Hw().nvm.ops.read = BlankNvmRead;
        // Drops the accesses of the set-up itself, so the logs hold only what a test causes.
        m_model->ClearLogs();
    }
    void TearDown() override
    {
        m_model.reset();
        SimClockUseVirtual(false);
    }
    fumo_hw &Hw() { return m_model->Hw(); }
    Q66lanModel &Model() { return *m_model; }
    // Index of the first write of a value to a register, or -1.
    long IndexOf(uint32_t Offset, uint32_t Value) const
    {
        // The model logs writes to all registers in one sequence, so indexes found for different
        // registers can be compared to tell which write came first. The whole value has to match,
        // not just some bits.
        const auto &writes = m_model->Writes();
        for (size_t i = 0; i < writes.size(); i++) {
            if (writes[i].first == Offset && writes[i].second == Value) {
                return static_cast<long>(i);
            }
        }
        return -1;
    }

    std::unique_ptr<Q66lanModel> m_model;
};

TEST_F(FumoQ66lanHw, ResetMasksInterruptsAndResetsUnderThePhyLock)
{
    Model().Register(kCtrl) = 0x00100041;
    Model().Trlw(9) = 0x0001;
    DebugCapture debug(KEP_DEBUG_SHARED_CODE);
    ASSERT_EQ(FUMO_SUCCESS, fumo_reset_hw(&Hw()));
    // Interrupts are masked twice, once before the reset and once after it.
    EXPECT_EQ(std::vector<uint32_t>({0xFFFFFFFFu, 0xFFFFFFFFu}), Model().WritesTo(kImc));
    EXPECT_EQ(std::vector<uint32_t>{0u}, Model().WritesTo(kRctl));
    EXPECT_EQ(std::vector<uint32_t>{0x8u}, Model().WritesTo(kTctl));
    // 0x00100041 with the reset bit 0x04000000 added; the other control bits have to be carried
    // over.
    const long reset = IndexOf(kCtrl, 0x04100041);
    ASSERT_GE(reset, 0) << "the control value with the reset bit";
    // Bit 1 of the sync register is the PHY lock. The search for 0x0 finds the first release, so a
    // lock given back before the reset would fail the check below.
    const long locked = IndexOf(kSync, 0x2);
    const long unlocked = IndexOf(kSync, 0x0);
    EXPECT_TRUE(locked >= 0 && locked < reset && unlocked > reset) << "the PHY lock covers the reset";
    EXPECT_EQ(0x0201u, Model().Trlw(9)) << "far-end loopback disabled";
    // The model does not clear this register when it is read, so the test looks for the read
    // itself.
    EXPECT_NE(Model().Reads().end(), std::find(Model().Reads().begin(), Model().Reads().end(), kIcr));
    EXPECT_EQ(0u, Model().Register(kSync));
    const std::string text = debug.Text();
    EXPECT_NE(std::string::npos, text.find("fumo_reset_hw_Q66lan: Masking off all interrupts\n"));
    EXPECT_NE(std::string::npos, text.find("fumo_reset_hw_Q66lan: Issuing a global reset to MAC\n"));
    EXPECT_EQ(std::string::npos, text.find("Error disabling far-end loopback"));
}

TEST_F(FumoQ66lanHw, ResetStopsWithoutThePhyLockOrTheAutomaticRead)
{
    // The firmware's bits lie 16 above the software's: the PHY lock 0x2 is 0x20000 when the
    // firmware holds it.
    Model().HoldFirmware(0x20000);
    EXPECT_EQ(FUMO_ERR_SWFW_SYNC, fumo_reset_hw_Q66lan(&Hw()));
    // Other control writes are allowed here; only the reset bit is ruled out.
    for (uint32_t value : Model().WritesTo(kCtrl)) {
        EXPECT_EQ(0u, value & 0x04000000u) << "no reset without the PHY lock";
    }
    EXPECT_TRUE(Model().WritesTo(kTrlw).empty());

    Model().HoldFirmware(0);
    // With the lock free again, the reset is issued but the automatic read never reports done. The
    // logs are cleared so that only this second attempt's interrupt masks are counted.
    Model().Register(kEecd) = 0;
    Model().ClearLogs();
    EXPECT_EQ(FUMO_ERR_RESET, fumo_reset_hw_Q66lan(&Hw()));
    EXPECT_EQ(std::vector<uint32_t>{0xFFFFFFFFu}, Model().WritesTo(kImc)) << "stopped before the second mask";
}

TEST_F(FumoQ66lanHw, ALoopbackFailureIsLoggedAndTheResetGoesOn)
{
    Model().HoldFirmware(0x80000);  // the firmware keeps the MAC CSR
    DebugCapture debug(KEP_DEBUG_SHARED_CODE);
    EXPECT_EQ(FUMO_SUCCESS, fumo_reset_hw_Q66lan(&Hw()));
    EXPECT_NE(std::string::npos, debug.Text().find("fumo_reset_hw_Q66lan: Error disabling far-end loopback\n"));
    // The second mask comes late in the reset, so two writes show that it carried on past the
    // failed interconnect access.
    EXPECT_EQ(2u, Model().WritesTo(kImc).size());
}

TEST_F(FumoQ66lanHw, InitializationSetsTheTransmitPathAndThePageCheck)
{
    // Check is the page-check flag expected afterwards: only 01 in bits 3-2 of interconnect
    // register 31 turns it off. Tctl is the starting value and its bit 28 has to end up inverted
    // in Tarc1.
    const struct {
        const char *Name;
        uint16_t Trlw31;
        uint8_t Check;
        uint32_t Tctl;
        uint32_t Tarc1;    // afterwards: bit 28 the opposite of the transmit control's
    } rows[] = {
        {"register 31 bits 3-2 = 01: no check", 0x0004, 0, 0x10000000, 0x00000001},
        {"bits 3-2 = 00", 0x0000, 1, 0x00000000, 0x10000001},
        {"bits 3-2 = 11", 0x000C, 1, 0x10000000, 0x00000001},
        {"bits 3-2 = 10", 0x0008, 1, 0x00000000, 0x10000001},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        // Each row needs a new model, since registers written by the row before would otherwise
        // carry over.
        SetUp();
        Model().Trlw(31) = row.Trlw31;
        Model().Register(kTctl) = row.Tctl;
        Model().Register(0x3828) = 0x00FF00FF;
        Model().Register(0x3928) = 0x02000000;
        Model().Register(0x3840) = 0xFFFFFFFF;
        // Starts with bit 28 opposite to the expected value, so the row passes only if
        // initialization changes it.
        Model().Register(0x3940) = row.Tarc1 ^ 0x10000000;
        Model().Register(0x5008) = 0x1;
        Model().Register(0x404) = 0xFFFFFFFF;
        Model().Register(0x410) = 0x00603FFF;
        Model().Register(0x5F04) = 0xFFFFFFFF;
        for (uint32_t i = 0; i < 128; i++) {
            Model().Register(0x5200 + 4 * i) = 0xA5A5A5A5;
        }
        // The flag also starts opposite to the expected value.
        Hw().dev_spec._Q66lan.mdic_page_check = row.Check ? 0 : 1;
        DebugCapture debug(KEP_DEBUG_SHARED_CODE);
        EXPECT_EQ(FUMO_SUCCESS, fumo_init_hw(&Hw()));
        EXPECT_EQ(row.Check, Hw().dev_spec._Q66lan.mdic_page_check);
        // Bits 21-16 become 1 and bits 24 and 22 are set, the rest is kept: 0x00FF00FF gives
        // 0x01C100FF, and 0x02000000 in the second register gives 0x03410000.
        EXPECT_EQ(0x01C100FFu, Model().Register(0x3828));
        EXPECT_EQ(0x03410000u, Model().Register(0x3928));
        EXPECT_EQ(0x87FFFFFFu, Model().Register(0x3840)) << "bits 30-27 cleared, bit 20 kept on copper";
        EXPECT_EQ(row.Tarc1, Model().Register(0x3940));
        EXPECT_EQ(0x30001u, Model().Register(0x5008));
        EXPECT_EQ(row.Tctl | 0x01000000u, Model().Register(kTctl) & 0x11000000u) << "bit 24 set, bit 28 kept";
        // From all ones, bits 19-10 are replaced by 0x40, which leaves only bit 16 set among them.
        EXPECT_EQ(0xFFF103FFu, Model().Register(0x404));
        // Only the low ten bits are replaced, by 0x008; bits 13-10 keep their ones.
        EXPECT_EQ(0x00603C08u, Model().Register(0x410));
        EXPECT_EQ(0xFFEFFFFFu, Model().Register(0x5F04));
        for (uint32_t i = 0; i < 128; i++) {
            ASSERT_EQ(0u, Model().Register(0x5200 + 4 * i)) << "MTA " << i;
        }
        EXPECT_EQ(0x0808u, Model().Trlw(0)) << "the copper set-up ran";
        EXPECT_EQ(0xFFFFu, Model().Trlw(4));
        EXPECT_NE(0u, Model().Trlw(9) & 0x0200);
        EXPECT_EQ(0u, Model().Register(kSync));
        const std::string text = debug.Text();
        EXPECT_NE(std::string::npos, text.find("fumo_init_hw_Q66lan: Initializing the IEEE VLAN\n"));
        EXPECT_NE(std::string::npos, text.find("fumo_init_hw_Q66lan: Zeroing the MTA\n"));
    }
}

TEST_F(FumoQ66lanHw, TheSerDesDeviceClearsArbitrationBit20)
{
    // The media type follows from the device ID during set-up, so the model is rebuilt with the
    // SerDes ID and the fixture's preparation is repeated on it.
    m_model = std::make_unique<Q66lanModel>(FUMO_DEV_ID_Q66LAN_SERDES);
    Model().Register(kEecd) = 0x200;
    ASSERT_EQ(FUMO_SUCCESS, fumo_setup_init_funcs(&Hw(), true));
    Model().Register(0x3840) = 0xFFFFFFFF;
    fumo_initialize_hw_bits_Q66lan(&Hw());
    EXPECT_EQ(0x87EFFFFFu, Model().Register(0x3840)) << "bits 30-27 and 20 cleared";
}

TEST_F(FumoQ66lanHw, CopperLinkSetUpForcesNothingAndPreparesTheInterconnect)
{
    // Starts with the forced speed and duplex bits set and link up clear, so each of the three has
    // to change.
    Model().Register(kCtrl) = 0x00001800;
    Model().Trlw(9) = 0x0100;
    Model().Trlw(2) = 0x0001;
    ASSERT_EQ(FUMO_SUCCESS, fumo_setup_copper_link_Q66lan(&Hw()));
    const std::vector<uint32_t> ctrl = Model().WritesTo(kCtrl);
    ASSERT_FALSE(ctrl.empty());
    EXPECT_EQ(0x40u, ctrl[0] & 0x1840u) << "link up set, forced speed and duplex cleared";
    EXPECT_EQ(0xFFFFu, Model().Trlw(4));
    // The low six bits are added to 0x0100 and bit 8 stays; likewise register 2 gains bit 4 and
    // keeps bit 0.
    EXPECT_EQ(0x013Fu, Model().Trlw(9));
    EXPECT_EQ(0x0011u, Model().Trlw(2));

    // Without the MAC CSR nothing of the PHY is touched.
    SetUp();
    // The same hold that the reset only logs is returned as an error here.
    Model().HoldFirmware(0x80000);
    EXPECT_EQ(FUMO_ERR_SWFW_SYNC, fumo_setup_copper_link_Q66lan(&Hw()));
    EXPECT_TRUE(Model().PhyLog().empty());
}

TEST_F(FumoQ66lanHw, StatisticsClearReadsTheGenerationsCountersAfterTheBaseSet)
{
    const std::vector<uint32_t> counters = {
        0x405C, 0x4060, 0x4064, 0x4068, 0x406C, 0x4070, 0x40D8, 0x40DC, 0x40E0, 0x40E4,
        0x40E8, 0x40EC, 0x4004, 0x400C, 0x4034, 0x403C, 0x40F8, 0x40FC, 0x40B4, 0x40B8,
        0x40BC, 0x4100, 0x4124, 0x4104, 0x4108, 0x410C, 0x4110, 0x4118, 0x411C, 0x4120,
    };
    fumo_clear_hw_cntrs(&Hw());
    const std::vector<uint32_t> &reads = Model().Reads();
    // Also guards the iterator arithmetic below, which would step before the start of a shorter
    // log.
    ASSERT_GT(reads.size(), counters.size()) << "the base set comes first";
    // Compares the tail of the log, so the order matters and no other register may be read after
    // these.
    EXPECT_EQ(counters, std::vector<uint32_t>(reads.end() - static_cast<long>(counters.size()), reads.end()));
    EXPECT_TRUE(Model().Writes().empty()) << "clear on read: nothing written";
}

TEST_F(FumoQ66lanHw, NvmWritesFixWords25And27)
{
    // Every word starts with bit 12 clear and bits 9-6 set.
    constexpr uint16_t kStart = 0xEFFF;
    // A row covers the words from Offset up to, but not including, Offset + Words. Word 25 gains
    // bit 12 (0xEFFF to 0xFFFF) and word 27 loses bits 9-6 (0xEFFF to 0xEC3F).
    const struct {
        const char *Name;
        uint16_t Offset;
        uint16_t Words;
        std::map<uint16_t, uint16_t> Changed;  // word -> value afterwards
    } rows[] = {
        {"both words", 20, 10, {{25, 0xFFFF}, {27, 0xEC3F}}},
        {"word 25 alone", 25, 1, {{25, 0xFFFF}}},
        {"word 27 alone", 27, 1, {{27, 0xEC3F}}},
        {"ends before 25", 0, 25, {}},
        {"between them", 26, 1, {}},
        {"starts after 27", 28, 8, {}},
        {"from 0 across both", 0, 64, {{25, 0xFFFF}, {27, 0xEC3F}}},
        {"nothing", 25, 0, {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        // One word more than the range: it must stay as it is.
        std::vector<uint16_t> buffer(row.Words + 1u, kStart);
        std::vector<uint16_t> expected(buffer);
        for (const auto &change : row.Changed) {
            // The buffer starts at the row's offset, so word 25 of a write from 20 is element 5.
            expected[change.first - row.Offset] = change.second;
        }
        fumo_validate_nvm_bits_Q66lan(row.Offset, row.Words, buffer.data());
        EXPECT_EQ(expected, buffer);
    }
    // A null buffer has to be tolerated even when the range covers both words.
    fumo_validate_nvm_bits_Q66lan(0, 64, nullptr);
}

} // namespace
