// The Q36 generation's reset and initialization against a chip model: the
// reset's order with the MDIO ownership and the flash-backed reload, the
// locally administered address of Q36 kept through the receive-address
// set-up, the hardware bits per MAC type, the VLAN filter with the
// manageability VLAN and the statistics.
#include <gtest/gtest.h>

#include <string>

#include "debug_capture.h"
#include "fumo_api.h"
#include "fumo_q36.h"
#include "fumo_q36_chip_model.h"
#include "kepdebugcategories.h"
#include "sim_control.h"

using namespace fumo_q36_test;

namespace {

class FumoQ36ResetTest : public ::testing::Test {
protected:
    void SetUp() override { SimClockUseVirtual(true); }
    void TearDown() override { SimClockUseVirtual(false); }
};

// A chip with the generation's MAC and NVM parameters for its EECD.
void SetUpDevice(FumoQ36Chip &chip, uint16_t DeviceId, uint32_t Eecd)
{
    fumo_hw &hw = chip.Hw();
    hw.device_id = DeviceId;
    chip.Register(kEecd) = Eecd | kEecdAutoReadDone | kEecdGrant;
    chip.FillValidImage();
    chip.Words()[0x37] = 0xFFFF; // no alternate MAC address
    ASSERT_EQ(FUMO_SUCCESS, fumo_setup_init_funcs(&hw, false));
    ASSERT_EQ(FUMO_SUCCESS, fumo_init_mac_params(&hw));
    ASSERT_EQ(FUMO_SUCCESS, fumo_init_nvm_params(&hw));
    chip.ClearLog();
}

long IndexOf(const FumoQ36Chip &chip, bool Write, uint32_t Offset, uint32_t Mask, uint32_t Bits, size_t From = 0)
{
    for (size_t i = From; i < chip.Log().size(); i++) {
        const auto &a = chip.Log()[i];
        if (a.Write == Write && a.Offset == Offset && (a.Value & Mask) == Bits) {
            return static_cast<long>(i);
        }
    }
    return -1;
}

TEST_F(FumoQ36ResetTest, FlashBackedQ38ResetsUnderMdioOwnershipAndReloadsItsNvm)
{
    FumoQ36Chip chip(fumo_undefined);
    SetUpDevice(chip, 0x1DE0, kEecdAddr8 | kEecdAddr16 | kEecdWide);
    ASSERT_EQ(FUMO_NVM_FLASH_HW, chip.Hw().nvm.type);
    DebugCapture capture(KEP_DEBUG_SHARED_CODE);
    const uint64_t start = SimClockNow();
    ASSERT_EQ(FUMO_SUCCESS, fumo_reset_hw_Q36(&chip.Hw()));
    EXPECT_GE(SimClockNow() - start, 35000000ull); // 10 ms quiesce and 25 ms after the reset
    const long take = IndexOf(chip, true, kExtcnf, kMdioOwnership, kMdioOwnership);
    const long reset = IndexOf(chip, true, kCtrl, kCtrlGlobalReset, kCtrlGlobalReset);
    const long give = IndexOf(chip, true, kExtcnf, kMdioOwnership, 0, reset < 0 ? 0 : static_cast<size_t>(reset));
    const long reload = IndexOf(chip, true, kCtrlExt, kCtrlExtReload, kCtrlExtReload);
    ASSERT_GE(take, 0);
    EXPECT_LT(take, reset);
    EXPECT_LT(reset, give);
    EXPECT_LT(give, reload);
    EXPECT_EQ(0u, chip.Register(kExtcnf) & kMdioOwnership);
    EXPECT_EQ(0u, chip.Register(0x0100)); // receiver off
    const std::string text = capture.Text();
    EXPECT_NE(std::string::npos, text.find("fumo_reset_hw_Q36: Masking off all interrupts\n"));
    EXPECT_NE(std::string::npos, text.find("fumo_reset_hw_Q36: Issuing a global reset to MAC\n"));
}

TEST_F(FumoQ36ResetTest, ResetWithoutMdioOwnershipStillResetsAndTakesNothingBack)
{
    FumoQ36Chip chip(fumo_undefined);
    SetUpDevice(chip, 0x1DF0, kEecdWide | 4u << 11);
    chip.RefuseMdio(true);
    ASSERT_EQ(FUMO_SUCCESS, fumo_reset_hw_Q36(&chip.Hw()));
    const long reset = IndexOf(chip, true, kCtrl, kCtrlGlobalReset, kCtrlGlobalReset);
    ASSERT_GE(reset, 0);
    // Only the failed tries and their release come before the reset; nothing after.
    EXPECT_EQ(-1, IndexOf(chip, true, kExtcnf, 0, 0, static_cast<size_t>(reset)));
    EXPECT_EQ(-1, IndexOf(chip, true, kCtrlExt, kCtrlExtReload, kCtrlExtReload)); // an EEPROM: no reload
}

TEST_F(FumoQ36ResetTest, UnfinishedAutoReadFailsTheReset)
{
    FumoQ36Chip chip(fumo_undefined);
    SetUpDevice(chip, 0x1DC0, 2u << 11);
    chip.Register(kEecd) &= ~kEecdAutoReadDone;
    EXPECT_EQ(FUMO_ERR_RESET, fumo_reset_hw_Q36(&chip.Hw()));
}

TEST_F(FumoQ36ResetTest, Q36KeepsItsLocallyAdministeredAddressInTheLastEntry)
{
    FumoQ36Chip chip(fumo_undefined);
    SetUpDevice(chip, 0x1DC0, 2u << 11);
    fumo_hw &hw = chip.Hw();
    const uint8_t laa[6] = {0x02, 0x11, 0x22, 0x33, 0x44, 0x55};
    for (int i = 0; i < 6; i++) {
        hw.mac.addr[i] = laa[i];
    }
    ASSERT_EQ(FUMO_SUCCESS, fumo_reset_hw_Q36(&hw));
    EXPECT_TRUE(fumo_get_laa_state_Q36(&hw));
    const uint32_t lastLow = 0x5400 + 8 * 14;
    EXPECT_EQ(0x33221102u, chip.Register(lastLow));
    // Clear bits 7-6 of EECD after the reset on Q36.
    EXPECT_EQ(0u, chip.Register(kEecd) & 0xC0u);

    chip.ClearLog();
    static_cast<void>(fumo_init_hw_Q36(&hw));
    // 14 entries for the address set-up: the last one is not touched.
    EXPECT_EQ(0u, chip.CountWrites(lastLow));
    EXPECT_GT(chip.CountWrites(0x5400 + 8 * 13), 0u);
    EXPECT_EQ(0x33221102u, chip.Register(lastLow));
    for (uint32_t i = 0; i < 128; i++) {
        ASSERT_EQ(1u, chip.CountWrites(kMta + 4 * i)) << i;
    }

    // Other MAC types have no LAA state.
    FumoQ36Chip sibling(fumo_undefined);
    SetUpDevice(sibling, 0x1DD0, 2u << 11);
    fumo_set_laa_state_Q36(&sibling.Hw(), true);
    EXPECT_FALSE(fumo_get_laa_state_Q36(&sibling.Hw()));
    EXPECT_TRUE(sibling.Log().empty() || sibling.CountWrites(0x5400 + 8 * 14) == 0);
}

TEST_F(FumoQ36ResetTest, HardwareBitsPerMacType)
{
    struct Case {
        uint32_t MacType;
        uint16_t DeviceId;
        uint32_t Tarc0;
        bool Reg1100;
        bool Reg5008;
        bool Reg5B64;
        bool CtrlExt22;
    };
    const Case cases[] = {
        {fumo_Q36, 0x1DC0, 0x07800000, true, true, false, false},
        {fumo_Q36_sibling, 0x1DD0, 0x07800000, false, true, false, false},
        {fumo_Q38, 0x1DE0, 0x00000000, false, true, false, true},
        {fumo_Q39, 0x1DF0, 0x04000000, false, false, true, true},
        {fumo_Q39_sibling, 0x1E00, 0x04000000, false, false, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("MAC type " + std::to_string(c.MacType));
        FumoQ36Chip chip(fumo_undefined);
        SetUpDevice(chip, c.DeviceId, 2u << 11);
        chip.Register(0x3840) = 0x78000000;
        chip.Register(kCtrlExt) = 0x00880000;
        fumo_initialize_hw_bits_Q36(&chip.Hw());
        EXPECT_EQ(c.Tarc0, chip.Register(0x3840));
        EXPECT_EQ(0x00400000u, chip.Register(0x3828) & 0x00400000u);
        EXPECT_EQ(c.Reg1100, (chip.Register(0x1100) & 1u) != 0);
        EXPECT_EQ(c.Reg5008, (chip.Register(0x5008) & 0x30000u) == 0x30000u);
        EXPECT_EQ(c.Reg5B64, (chip.Register(0x5B64) & 1u) != 0);
        EXPECT_EQ(c.CtrlExt22, (chip.Register(kCtrlExt) & 0x00C00000u) == 0x00400000u);
        const bool q36 = c.MacType <= fumo_Q36_sibling;
        EXPECT_EQ(q36, (chip.Register(kCtrlExt) & 0x00080000u) == 0);
        EXPECT_EQ(q36, chip.CountWrites(0x3940) == 1);
    }
}

TEST_F(FumoQ36ResetTest, VlanFilterKeepsTheManageabilityVlanFromQ38On)
{
    for (uint32_t type : {fumo_Q36, fumo_Q38, fumo_Q39}) {
        SCOPED_TRACE("MAC type " + std::to_string(type));
        FumoQ36Chip chip(type);
        fumo_hw &hw = chip.Hw();
        const uint16_t vlan = 100; // dword 3, bit 4
        hw.mng_cookie[6] = static_cast<uint8_t>(vlan);
        hw.mng_cookie[7] = static_cast<uint8_t>(vlan >> 8);
        fumo_clear_vfta_Q36(&hw);
        for (uint32_t i = 0; i < 128; i++) {
            const uint32_t expected = type != fumo_Q36 && i == 3 ? 0x10u : 0u;
            ASSERT_EQ((std::vector<uint32_t>{expected}), chip.WritesTo(kVfta + 4 * i)) << i;
        }
        EXPECT_EQ(128u, chip.CountReads(kStatus)); // a flush after each
    }
}

TEST_F(FumoQ36ResetTest, StatisticsClearReadsTheGenerationsCounters)
{
    FumoQ36Chip chip(fumo_Q38);
    fumo_clear_hw_cntrs_Q36(&chip.Hw());
    for (uint32_t reg : {0x405Cu, 0x40ECu, 0x4004u, 0x403Cu, 0x40FCu, 0x4100u, 0x4124u, 0x4120u}) {
        EXPECT_EQ(1u, chip.CountReads(reg)) << reg;
    }
}

} // namespace
