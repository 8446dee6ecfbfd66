// The Trallow interconnect of the server chipset LAN MAC: the command words
// of a read and a write, offsets of 32 or more reaching offset mod 32, the
// MAC CSR lock around each access and its time-out, and the settings that
// follow the link speed (interconnect register 16, the transmit gap and
// page 193 register 16 read until two reads agree).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "fumo_api.h"
#include "fumo_q66lan.h"
#include "fumo_q66lan_fixture.h"
#include "fumo_q66lan_model.h"

namespace {

constexpr uint32_t kTrlw = Q66lanModel::kTrlw;
constexpr uint32_t kSync = Q66lanModel::kSync;
constexpr uint32_t kTipg = 0x410;

class FumoQ66lanTrlw : public Q66lanModelTest {};

TEST_F(FumoQ66lanTrlw, ReadsAndWritesReachOffsetMod32UnderTheMacCsrLock)
{
    const struct {
        uint32_t Offset;
        uint32_t Reg;
    } rows[] = {{0, 0}, {4, 4}, {31, 31}, {32, 0}, {132, 4}, {137, 9}, {0xFFFFFFFF, 31}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Offset);
        Model().ClearLogs();
        const uint16_t data = static_cast<uint16_t>(0xA500 | row.Reg);
        const uint64_t start = SimClockNow();
        ASSERT_EQ(FUMO_SUCCESS, fumo_write_trlw_reg_Q66lan(&Hw(), row.Offset, data));
        EXPECT_EQ(std::vector<uint32_t>{(row.Reg << 16) | data}, Model().WritesTo(kTrlw));
        EXPECT_EQ(data, Model().Trlw(row.Reg));
        EXPECT_GE(SimClockNow() - start, 2000u) << "2 us settle";

        Model().ClearLogs();
        uint16_t value = 0;
        ASSERT_EQ(FUMO_SUCCESS, fumo_read_trlw_reg_Q66lan(&Hw(), row.Offset, &value));
        EXPECT_EQ(std::vector<uint32_t>{(row.Reg << 16) | 0x00200000u}, Model().WritesTo(kTrlw));
        EXPECT_EQ(data, value);
        // The command, then the status register read as a flush, then the data.
        const std::vector<uint32_t> &reads = Model().Reads();
        ASSERT_GE(reads.size(), 2u);
        bool flushThenData = false;
        for (size_t i = 0; i + 1 < reads.size(); i++) {
            flushThenData = flushThenData || (reads[i] == 0x8 && reads[i + 1] == kTrlw);
        }
        EXPECT_TRUE(flushThenData);
        EXPECT_EQ(0u, Model().Register(kSync));
        EXPECT_EQ(1u, Model().SyncTakes());
        EXPECT_EQ(std::vector<uint32_t>({0x8u, 0x0u}), Model().WritesTo(kSync)) << "MAC CSR bit taken and given back";
    }
}

TEST_F(FumoQ66lanTrlw, AFirmwareHeldMacCsrTimesOutWithoutTouchingTheInterconnect)
{
    Model().HoldFirmware(0x80000);
    Model().Trlw(9) = 0x1234;
    const uint64_t start = SimClockNow();
    uint16_t value = 0x5A5A;
    EXPECT_EQ(FUMO_ERR_SWFW_SYNC, fumo_read_trlw_reg_Q66lan(&Hw(), 9, &value));
    const uint64_t waited = SimClockNow() - start;
    EXPECT_GE(waited, 250000000u) << "50 attempts 5 ms apart";
    EXPECT_LT(waited, 255000000u);
    EXPECT_EQ(0x5A5Au, value);
    EXPECT_EQ(FUMO_ERR_SWFW_SYNC, fumo_write_trlw_reg_Q66lan(&Hw(), 9, 0));
    EXPECT_TRUE(Model().WritesTo(kTrlw).empty());
    EXPECT_EQ(0x1234u, Model().Trlw(9));
    EXPECT_EQ(0u, Model().Register(kSync));

    // Another resource the firmware holds is no obstacle.
    Model().HoldFirmware(0x10000);
    EXPECT_EQ(FUMO_SUCCESS, fumo_read_trlw_reg_Q66lan(&Hw(), 9, &value));
    EXPECT_EQ(0x1234u, value);
}

TEST_F(FumoQ66lanTrlw, LinkSpeedSettings)
{
    const struct {
        const char *Name;
        bool Gigabit;
        uint16_t Duplex;
        uint16_t Trlw16;
        uint32_t Gap;
        uint16_t Reg16;
    } rows[] = {
        {"1000", true, FUMO_FULL_DUPLEX, 0x0000, 8, 0x00F0},
        {"10/100 full", false, FUMO_FULL_DUPLEX, 0x0004, 9, 0x00F0},
        {"10/100 half", false, FUMO_HALF_DUPLEX, 0x0004, 9, 0x08F0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        SetUp();
        Model().Trlw(16) = 0x5555;
        Model().Register(kTipg) = 0x00602006;
        Model().Phy(193, 16) = 0x08F0;
        const int32_t status =
            row.Gigabit ? fumo_cfg_trlw_1000_Q66lan(&Hw()) : fumo_cfg_trlw_10_100_Q66lan(&Hw(), row.Duplex);
        ASSERT_EQ(FUMO_SUCCESS, status);
        EXPECT_EQ(row.Trlw16, Model().Trlw(16));
        EXPECT_EQ(0x00602000u | row.Gap, Model().Register(kTipg));
        EXPECT_EQ(row.Reg16, Model().Phy(193, 16));
        // Two reads agreed at once: two reads, then the write.
        size_t reads = 0;
        for (const Q66lanPhyAccess &access : Model().PhyLog()) {
            reads += !access.Write && access.Reg == 16 ? 1 : 0;
        }
        EXPECT_EQ(2u, reads);
    }
}

TEST_F(FumoQ66lanTrlw, OnLinkUpTheCopperSpeedPicksTheSetting)
{
    const struct {
        const char *Name;
        uint32_t Status;   // device status: speed bits 7-6, full duplex bit 0
        uint16_t Trlw16;
        uint16_t Reg16;
    } rows[] = {
        {"1000 full", 0x80 | 0x1, 0x0000, 0x0000},
        {"100 half", 0x40, 0x0004, 0x0800},
        {"10 full", 0x01, 0x0004, 0x0000},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        SetUp();
        Model().Register(0x8) = row.Status;
        Model().Trlw(16) = 0xFFFF;
        Model().Phy(193, 16) = 0x0800;
        uint16_t speed = 0;
        uint16_t duplex = 0;
        ASSERT_EQ(FUMO_SUCCESS, fumo_get_speed_and_duplex(&Hw(), &speed, &duplex));
        EXPECT_EQ(row.Trlw16, Model().Trlw(16));
        EXPECT_EQ(row.Reg16, Model().Phy(193, 16));
    }
}

} // namespace
