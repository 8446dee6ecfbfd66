// The Q16 generation's KYT PHY tuning on its simulated controller: the
// cable length from the four AGC channels and its table, the DSP
// registers switched after a 1000 Mb/s link on a long cable and restored
// when the link goes, the feed-forward equalizer tuned after idle errors on
// a short cable and restored, and the PHY initialization script with the
// analog fuse trim of MAC type 11; each PHY change is checked as the write
// sequence the PHY received.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "fumo_legacy_sim_fixture.h"
#include "fumo_phy.h"
#include "fumo_q16.h"

namespace {

using Writes = std::vector<std::pair<uint32_t, uint16_t>>;

constexpr uint32_t kTxControl = FUMO_KYT_REG_TX_CONTROL;
// Differs from the 0x0003 written while the PHY is held, so that restoring it is visible among the
// recorded writes.
constexpr uint16_t kSavedTxControl = 0x0055;

class FumoQ16Sim : public FumoLegacySim {
protected:
    // The function set-up has to precede the register write, and the transmit control value seeded
    // last is the one Held() expects to come back. An ASSERT that fails here leaves this helper,
    // not the test that called it.
    void Open(uint16_t DeviceId)
    {
        Start(DeviceId);
        ASSERT_EQ(FUMO_SUCCESS, fumo_setup_init_funcs(&m_hw, true));
        ASSERT_EQ(FUMO_PHY_TYPE_KYT, m_hw.phy.type);
        ASSERT_EQ(FUMO_PHY_ID_KYT, m_hw.phy.id);
        Set(kTxControl, kSavedTxControl);
    }
    void Set(uint32_t Reg, uint16_t Value) { ASSERT_EQ(FUMO_SUCCESS, fumo_write_phy_reg(&m_hw, Reg, Value)); }
    uint16_t Get(uint32_t Reg)
    {
        uint16_t value = 0;
        EXPECT_EQ(FUMO_SUCCESS, fumo_read_phy_reg(&m_hw, Reg, &value));
        return value;
    }
    void SetAgc(const uint16_t (&Agc)[4])
    {
        for (uint32_t i = 0; i < 4; i++) {
            // The channel's index starts at bit 7: 10 is written as 0x0500 and 126 as 0x3F00.
            Set(fumo_kyt_agc_registers_Q16[i], static_cast<uint16_t>(Agc[i] << 7));
        }
    }
    // The writes that hold the PHY, Middle, and let it go again.
    static Writes Held(const Writes &Middle)
    {
        // The lists are compared in order: transmit control changes first and is restored last,
        // with register 0 inside. There 0x0140 has the autonegotiation enable bit (0x1000) clear,
        // and 0x3300 sets it together with the restart bit (0x0200).
        Writes all = {{kTxControl, 0x0003}, {0, 0x0140}};
        all.insert(all.end(), Middle.begin(), Middle.end());
        all.push_back({0, 0x3300});
        all.push_back({kTxControl, kSavedTxControl});
        return all;
    }
};

TEST(FumoQ16CableTable, EachRunOfIndicesGivesItsLength)
{
    const struct {
        uint32_t First;
        uint32_t Last;
        uint8_t Metres;
    } runs[] = {
        {0, 16, 5},    {17, 23, 10},  {24, 28, 20},  {29, 35, 25},   {36, 39, 30},   {40, 48, 40},   {49, 55, 50},
        {56, 64, 60},  {65, 70, 70},  {71, 76, 80},  {77, 85, 90},   {86, 99, 100},  {100, 117, 110}, {118, 127, 120},
    };
    // Carries the expected start of the following run, so a gap or an overlap between runs fails.
    // After the last run it is 128, which must be the size of the table.
    uint32_t next = 0;
    for (const auto &run : runs) {
        SCOPED_TRACE(run.First);
        EXPECT_EQ(next, run.First);
        for (uint32_t index = run.First; index <= run.Last; index++) {
            EXPECT_EQ(run.Metres, fumo_kyt_cable_length_table_Q16[index]) << index;
        }
        next = run.Last + 1;
    }
    EXPECT_EQ(FUMO_KYT_CABLE_LENGTH_ENTRIES, next);
}

TEST_F(FumoQ16Sim, CableLengthFromTheFourAgcChannels)
{
    Open(0x1D90);
    // {1, 66, 66, 66} adds up to 199; without the 1 it is 198 / 3 = 66, which the table gives as
    // 70 m. {2, 66, 66, 66} is 200 / 4 = 50, which gives 50 m. The range is the table's length
    // plus and minus 10, but not below 0, and the length is its middle: 5 m gives 0 to 15 and, in
    // whole numbers, 7.
    const struct {
        const char *Name;
        uint16_t Agc[4];
        int32_t Status;
        uint16_t Min;
        uint16_t Max;
        uint16_t Length;
    } rows[] = {
        {"short cable: index 10", {10, 10, 10, 10}, FUMO_SUCCESS, 0, 15, 7},
        {"sum 199 drops the smallest and divides by three", {1, 66, 66, 66}, FUMO_SUCCESS, 60, 80, 70},
        {"sum 200 divides by four", {2, 66, 66, 66}, FUMO_SUCCESS, 40, 60, 50},
        {"longest", {126, 126, 126, 126}, FUMO_SUCCESS, 110, 130, 120},
        {"a channel at 0", {50, 0, 50, 50}, FUMO_ERR_PHY, 0, 0, 0},
        {"a channel at 127", {50, 50, 50, 127}, FUMO_ERR_PHY, 0, 0, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        // Cleared for each row, so that the zeros expected after an error are not confused with
        // the results of the row before.
        m_hw.phy.min_cable_length = m_hw.phy.max_cable_length = m_hw.phy.cable_length = 0;
        SetAgc(row.Agc);
        EXPECT_EQ(row.Status, fumo_get_cable_length(&m_hw));
        EXPECT_EQ(row.Min, m_hw.phy.min_cable_length);
        EXPECT_EQ(row.Max, m_hw.phy.max_cable_length);
        EXPECT_EQ(row.Length, m_hw.phy.cable_length);
    }
}

TEST_F(FumoQ16Sim, TheDspIsSwitchedOnALongCableAndRestoredWhenTheLinkGoes)
{
    Open(0x1D90);
    // Four channels at 100 average to index 100, which the table gives as 110 m.
    SetAgc({100, 100, 100, 100});
    for (uint32_t reg : fumo_kyt_dsp_registers_Q16) {
        // 0xC123 has bits 15-14 both set. Link up clears them, giving 0x0123; link down makes them
        // binary 10, giving 0x8123, and does not bring back the seeded value.
        Set(reg, 0xC123);
    }
    m_hw.dev_spec._Q16.dsp_config = FUMO_Q16_DSP_ENABLED;
    m_hw.dev_spec._Q16.ffe_config = FUMO_Q16_FFE_ENABLED;

    // Taken after the seeding, so that just the writes of the call that follows are compared.
    size_t mark = Mark();
    ASSERT_EQ(FUMO_SUCCESS, fumo_config_dsp_after_link_change_Q16(&m_hw, true));
    Writes dsp;
    for (uint32_t reg : fumo_kyt_dsp_registers_Q16) {
        dsp.push_back({reg, 0x0123});
    }
    EXPECT_EQ(dsp, PhyWrites(mark)) << "bits 15-14 cleared; a long cable leaves the equalizer alone";
    EXPECT_EQ(FUMO_Q16_DSP_ACTIVATED, m_hw.dev_spec._Q16.dsp_config);

    mark = Mark();
    ASSERT_EQ(FUMO_SUCCESS, fumo_config_dsp_after_link_change_Q16(&m_hw, false));
    Writes restore;
    for (uint32_t reg : fumo_kyt_dsp_registers_Q16) {
        restore.push_back({reg, 0x8123});
    }
    // The restore is wrapped in the hold sequence, while the switch above wrote the DSP registers
    // alone. The state returns to enabled, the one from which a link-up made the switch.
    EXPECT_EQ(Held(restore), PhyWrites(mark));
    EXPECT_EQ(FUMO_Q16_DSP_ENABLED, m_hw.dev_spec._Q16.dsp_config);
    for (uint32_t reg : fumo_kyt_dsp_registers_Q16) {
        EXPECT_EQ(0x8123u, Get(reg));
    }

    // Down again: nothing activated, nothing to restore.
    mark = Mark();
    ASSERT_EQ(FUMO_SUCCESS, fumo_config_dsp_after_link_change_Q16(&m_hw, false));
    EXPECT_EQ(Writes{}, PhyWrites(mark));
}

TEST_F(FumoQ16Sim, IdleErrorsOnAShortCableTuneTheEqualizer)
{
    // The errors of successive polls add up, and the equalizer is tuned once the sum passes 5: one
    // a poll makes 6 at the sixth poll, three a poll make 6 at the second. A poll takes about 1
    // ms.
    const struct {
        const char *Name;
        uint16_t IdleErrors;       // register 10 bits 7-0, each read
        bool Tuned;
        uint64_t MinMs;
        uint64_t MaxMs;
    } rows[] = {
        {"no idle errors: 20 polls and nothing", 0, false, 20, 21},
        {"one a poll: tuned at the sixth", 1, true, 6, 7},
        {"three a poll: tuned at the second", 3, true, 2, 3},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        Open(0x1D80);
        SetAgc({10, 10, 10, 10});
        // The bits of 0x3C00 lie above the error count and must not be added to it; otherwise the
        // row without idle errors would be tuned as well.
        Set(10, static_cast<uint16_t>(0x3C00 | row.IdleErrors));
        m_hw.dev_spec._Q16.dsp_config = FUMO_Q16_DSP_ENABLED;
        m_hw.dev_spec._Q16.ffe_config = FUMO_Q16_FFE_ENABLED;
        size_t mark = Mark();
        const uint64_t start = SimClockNow();
        ASSERT_EQ(FUMO_SUCCESS, fumo_config_dsp_after_link_change_Q16(&m_hw, true));
        const uint64_t elapsedMs = (SimClockNow() - start) / 1000000u;
        EXPECT_GE(elapsedMs, row.MinMs);
        EXPECT_LE(elapsedMs, row.MaxMs);
        const Writes tuned = row.Tuned ? Writes{{FUMO_KYT_REG_FFE, FUMO_KYT_FFE_TUNED}} : Writes{};
        EXPECT_EQ(tuned, PhyWrites(mark)) << "a short cable leaves the DSP registers alone";
        EXPECT_EQ(row.Tuned ? FUMO_Q16_FFE_ACTIVE : FUMO_Q16_FFE_ENABLED, m_hw.dev_spec._Q16.ffe_config);
        EXPECT_EQ(FUMO_Q16_DSP_ENABLED, m_hw.dev_spec._Q16.dsp_config);
        if (!row.Tuned) {
            continue;
        }
        mark = Mark();
        ASSERT_EQ(FUMO_SUCCESS, fumo_config_dsp_after_link_change_Q16(&m_hw, false));
        EXPECT_EQ(Held({{FUMO_KYT_REG_FFE, FUMO_KYT_FFE_DEFAULT}}), PhyWrites(mark));
        EXPECT_EQ(FUMO_Q16_FFE_ENABLED, m_hw.dev_spec._Q16.ffe_config);
    }
}

TEST_F(FumoQ16Sim, TheInitializationScriptWritesItsRevisionsValues)
{
    const Writes firstRevision = {
        {0x1F95, 0x0001}, {0x1F71, 0xBD21}, {0x1F79, 0x0018}, {0x1F30, 0x1600}, {0x1F31, 0x0014},
        {0x1F32, 0x161C}, {0x1F94, 0x0003}, {0x1F96, 0x003F}, {0x2010, 0x0008},
    };
    const Writes secondRevision = {{0x1F73, 0x0099}};
    const struct {
        const char *Name;
        uint16_t DeviceId;
        uint16_t FuseStatus;   // 0x20D1
        uint16_t Fuses;        // 0x20D0
        Writes Expected;
    } rows[] = {
        {"Q16", 0x1D80, 0, 0x1A50, Held(firstRevision)},
        {"Q16 second revision", 0x1D90, 0, 0x1A50, Held(secondRevision)},
        {"Q33 second revision", 0x1DB0, 0, 0x1A50, Held(secondRevision)},
        {"Q33, coarse above 0x40", 0x1DA0, 0, 0x1A50, Held(firstRevision)},
        {"Q33, coarse at 0x40", 0x1DA0, 0, 0x2A40, Held(firstRevision)},
        {"Q33, coarse below 0x40", 0x1DA0, 0, 0x3A20, Held(firstRevision)},
        {"Q33, fuses already programmed", 0x1DA0, 0x0100, 0x1A50, Held(firstRevision)},
    };
    // The trim depends on the coarse part. 0x50 is above 0x40 and the value drops by 0x90, from
    // 0x1A50 to 0x19C0; exactly 0x40 drops it by 0x0500, from 0x2A40 to 0x2540; 0x20 leaves 0x3A20
    // as it is.
    const struct {
        uint16_t Fuses;
        uint16_t Trimmed;
    } trims[] = {{0x1A50, 0x19C0}, {0x2A40, 0x2540}, {0x3A20, 0x3A20}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        Open(row.DeviceId);
        Set(0x20D1, row.FuseStatus);
        Set(0x20D0, row.Fuses);
        // Without the flag the script does nothing.
        size_t mark = Mark();
        EXPECT_EQ(FUMO_SUCCESS, fumo_phy_init_script_Q16(&m_hw));
        EXPECT_EQ(Writes{}, PhyWrites(mark));

        fumo_init_script_state_Q16(&m_hw, true);
        mark = Mark();
        EXPECT_EQ(FUMO_SUCCESS, fumo_phy_init_script_Q16(&m_hw));
        Writes expected = row.Expected;
        // Device 0x1DA0 with a clear fuse status is the one case that is trimmed; status 0x0100
        // and the second revision add nothing. The trim writes come behind the hold sequence,
        // after transmit control has been restored.
        if (row.DeviceId == 0x1DA0 && row.FuseStatus == 0) {
            for (const auto &trim : trims) {
                if (trim.Fuses == row.Fuses) {
                    expected.push_back({0x20DC, trim.Trimmed});
                }
            }
            expected.push_back({0x20DE, 0x0002});
        }
        EXPECT_EQ(expected, PhyWrites(mark));
    }
}

} // namespace
