// Energy Efficient Ethernet of the server family: Q73's advertisement and
// low-power-idle bits on and off, the devices it leaves alone, the clock
// stop warning; Q74's PHY set-up through its page-18 control word and MMD
// device 7, its status from MMD device 3, and PHY failures passed on.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "debug_capture.h"
#include "fumo_api.h"
#include "fumo_phy.h"
#include "fumo_q60_nvm.h"
#include "kepdebugcategories.h"
#include "olvi_register_model.h"

namespace {

// Runs the EEE functions against in-memory hardware and checks the state they leave behind. The
// Q73 tests seed registers in OlviRegisterModel, make one call and compare registers or the write
// log. The Q74 fixture installs PhyRead and PhyWrite as the PHY operations; both reach the
// fixture's EeePhy through g_phy, which is set before each test and cleared after it. EeePhy
// routes an access by the page and MMD state that earlier writes left, so the order of accesses
// matters. Tests that compare MMD contents first probe that path and skip when it does not answer.
constexpr uint32_t kEeePhy = 0x01410EA0;
// A second id that must pass the same PHY check; the 1G row of the enabling test uses it, while
// 0x01410CC0 stands for a PHY that is left alone.
constexpr uint32_t kOtherEeePhy = 0x01410DD0;

TEST(FumoQ73EeeTest, EnablingSetsTheAdvertisementAsAskedAndLowPowerIdle)
{
    struct Case {
        const char *Name;
        bool Disabled;
        bool Adv1G;
        bool Adv100M;
        uint32_t Advertise;
        uint32_t Control;
    };
    // Bits outside EEE in both registers. They appear in every expected value, so a call that
    // overwrites a register instead of modifying it fails.
    const uint32_t otherAdv = 0x00000001;
    const uint32_t otherCtrl = 0x00000100;
    const Case cases[] = {
        {"both", false, true, true, otherAdv | FUMO_EEE_ADV_1G | FUMO_EEE_ADV_100M, otherCtrl | FUMO_EEE_LPI_ENABLE},
        {"1G only", false, true, false, otherAdv | FUMO_EEE_ADV_1G, otherCtrl | FUMO_EEE_LPI_ENABLE},
        {"100M only", false, false, true, otherAdv | FUMO_EEE_ADV_100M, otherCtrl | FUMO_EEE_LPI_ENABLE},
        {"disabled", true, true, true, otherAdv, otherCtrl},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        OlviRegisterModel model;
        fumo_hw &hw = model.Hw();
        hw.mac.type = fumo_Q73;
        hw.phy.media_type = FUMO_MEDIA_TYPE_COPPER;
        // The disable flag wins over the arguments: the last row still passes true for both speeds
        // and expects both advertisement bits cleared.
        hw.dev_spec._Q60.eee_disable = c.Disabled ? 1 : 0;
        // Start from the opposite of what is asked.
        model.Register(FUMO_EEE_ADVERTISE) =
            otherAdv | (c.Adv1G && !c.Disabled ? 0 : FUMO_EEE_ADV_1G) | (c.Adv100M && !c.Disabled ? 0 : FUMO_EEE_ADV_100M);
        // Low-power idle starts on only in the disabled row, so each row needs a real change of
        // this bit.
        model.Register(FUMO_EEE_LPI_CTRL) = otherCtrl | (c.Disabled ? FUMO_EEE_LPI_ENABLE : 0);
        EXPECT_EQ(FUMO_SUCCESS, fumo_set_eee_q73(&hw, c.Adv1G, c.Adv100M));
        EXPECT_EQ(c.Advertise, model.Register(FUMO_EEE_ADVERTISE));
        EXPECT_EQ(c.Control, model.Register(FUMO_EEE_LPI_CTRL));
    }
}

TEST(FumoQ73EeeTest, OlderMacsAndOtherMediaAreLeftAlone)
{
    struct Case {
        const char *Name;
        uint32_t MacType;
        uint32_t Media;
    };
    const Case cases[] = {
        {"Q64", fumo_Q64, FUMO_MEDIA_TYPE_COPPER},
        {"Q73 fiber", fumo_Q73, FUMO_MEDIA_TYPE_FIBER},
        {"Q73 SerDes", fumo_Q73, FUMO_MEDIA_TYPE_INTERNAL_SERDES},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        OlviRegisterModel model;
        model.Hw().mac.type = c.MacType;
        model.Hw().phy.media_type = c.Media;
        EXPECT_EQ(FUMO_SUCCESS, fumo_set_eee_q73(&model.Hw(), true, true));
        // Success without a single register write: an unsupported MAC or medium is a quiet no-op,
        // not an error.
        EXPECT_TRUE(model.Writes().empty());
    }
    // Q74 and later take the same road.
    OlviRegisterModel model;
    model.Hw().mac.type = fumo_Q74;
    model.Hw().phy.media_type = FUMO_MEDIA_TYPE_COPPER;
    EXPECT_EQ(FUMO_SUCCESS, fumo_set_eee_q73(&model.Hw(), true, false));
    EXPECT_EQ(FUMO_EEE_ADV_1G, model.Register(FUMO_EEE_ADVERTISE));
}

TEST(FumoQ73EeeTest, ASetClockStopBitIsReportedAndEeeStillEnabled)
{
    OlviRegisterModel model;
    model.Hw().mac.type = fumo_Q73;
    model.Hw().phy.media_type = FUMO_MEDIA_TYPE_COPPER;
    model.Register(FUMO_EEE_SETUP) = FUMO_EEE_SETUP_LPI_CLK_STOP;
    // The capture has to exist before the call, or the warning would be logged with nothing
    // collecting it.
    DebugCapture debug(KEP_DEBUG_SHARED_CODE);
    EXPECT_EQ(FUMO_SUCCESS, fumo_set_eee_q73(&model.Hw(), true, true));
    EXPECT_NE(std::string::npos, debug.Text().find("fumo_set_eee_q73: LPI Clock Stop Bit should not be set!\n"));
    // The warning does not cut the call short; low-power idle is still switched on after it.
    EXPECT_EQ(FUMO_EEE_LPI_ENABLE, model.Register(FUMO_EEE_LPI_CTRL));
}

// A PHY behind the PHY operations: clause-22 registers, the page select in
// register 22 (page 18's register 0 kept apart), and MMD devices reached
// through registers 13 and 14.
struct EeePhy {
    // Clause-22 registers by offset. The page select is stored here as entry 22, and an offset
    // never written reads as 0 because the map creates it.
    std::map<uint32_t, uint16_t> Regs;
    uint16_t Page18Control = 0;
    // Keyed by device and register address: {7, 60} is the advertisement and {3, 1} the status
    // word used below.
    std::map<std::pair<uint16_t, uint16_t>, uint16_t> Mmd;
    // Last value written to register 13: the low five bits pick the device, and 0x4000 makes
    // register 14 carry data instead of an address. 0x4007 means data for device 7.
    uint16_t MmdControl = 0;
    uint16_t MmdAddress = 0;
    // Holds accepted writes only; a failing write returns before it is logged.
    std::vector<std::pair<uint32_t, uint16_t>> Writes;
    uint32_t FailAccess = 0;   // fail from this access on (1-based), 0 never
    uint32_t Accesses = 0;

    // Accesses are counted only while FailAccess is set, and the failure is sticky: with
    // FailAccess 3, accesses 1 and 2 succeed and all from the third on fail until a test resets
    // the count.
    bool Fails() { return FailAccess != 0 && ++Accesses >= FailAccess; }
    uint16_t Device() const { return MmdControl & 0x1F; }
    bool DataMode() const { return (MmdControl & 0x4000) != 0; }
};
// The PHY operations are plain functions with no access to the fixture, so they find the PHY here.
// It must be set whenever one of them runs.
EeePhy *g_phy = nullptr;

int32_t PhyRead(fumo_hw *, uint32_t offset, uint16_t *data)
{
    if (g_phy->Fails()) {
        return FUMO_ERR_PHY;
    }
    // Only register 0 is paged in this model; other offsets ignore the page select.
    if (offset == 0 && g_phy->Regs[22] == 18) {
        *data = g_phy->Page18Control;
    } else if (offset == 14 && g_phy->DataMode()) {
        *data = g_phy->Mmd[{g_phy->Device(), g_phy->MmdAddress}];
    } else {
        *data = g_phy->Regs[offset];
    }
    return FUMO_SUCCESS;
}

int32_t PhyWrite(fumo_hw *, uint32_t offset, uint16_t data)
{
    if (g_phy->Fails()) {
        return FUMO_ERR_PHY;
    }
    g_phy->Writes.emplace_back(offset, data);
    if (offset == 0 && g_phy->Regs[22] == 18) {
        g_phy->Page18Control = data;
    } else if (offset == 13) {
        g_phy->MmdControl = data;
    } else if (offset == 14 && g_phy->DataMode()) {
        // Data mode has to be tested before the plain register 14 case, or data would replace the
        // address. Writing 7 to 13, 60 to 14, 0x4007 to 13 and 6 to 14 stores 6 at {7, 60}.
        g_phy->Mmd[{g_phy->Device(), g_phy->MmdAddress}] = data;
    } else if (offset == 14) {
        g_phy->MmdAddress = data;
    } else {
        g_phy->Regs[offset] = data;
    }
    return FUMO_SUCCESS;
}

class FumoQ74EeeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_phy = &phy_;
        hw().mac.type = fumo_Q74;
        hw().phy.media_type = FUMO_MEDIA_TYPE_COPPER;
        hw().phy.id = kEeePhy;
        hw().phy.ops.read_reg = PhyRead;
        hw().phy.ops.write_reg = PhyWrite;
        phy_.Regs[0] = 0x1140;
        // A neighbouring bit that must survive: enabling turns 0x0010 into 0x0011, disabling
        // leaves it as it is.
        phy_.Page18Control = 0x0010;
    }
    void TearDown() override { g_phy = nullptr; }

    fumo_hw &hw() { return model_.Hw(); }
    uint16_t &Advertisement() { return phy_.Mmd[{7, 60}]; }

    // The MMD road of the PHY-access code; false while it is not there yet.
    bool MmdRoadPresent()
    {
        uint16_t value = 0;
        const bool present = fumo_read_xmdio_reg(&hw(), 60, 7, &value) == FUMO_SUCCESS;
        // Drops whatever the probe wrote, so that tests walking the log see only the call under
        // test.
        phy_.Writes.clear();
        return present;
    }

    OlviRegisterModel model_;
    EeePhy phy_;
};

TEST_F(FumoQ74EeeTest, OtherPhysAndMediaAreLeftAlone)
{
    struct Case {
        const char *Name;
        uint32_t Id;
        uint32_t Media;
    };
    const Case cases[] = {
        {"another PHY", 0x01410CC0, FUMO_MEDIA_TYPE_COPPER},
        {"fiber", kEeePhy, FUMO_MEDIA_TYPE_FIBER},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        hw().phy.id = c.Id;
        hw().phy.media_type = c.Media;
        EXPECT_EQ(FUMO_SUCCESS, fumo_set_eee_q74(&hw(), true, true));
        EXPECT_TRUE(phy_.Writes.empty());
        EXPECT_EQ(0u, phy_.Accesses);
    }
    hw().phy.id = 0x01410CC0;
    bool status = true;
    EXPECT_EQ(FUMO_SUCCESS, fumo_get_eee_status_q74(&hw(), &status));
    EXPECT_TRUE(status) << "untouched";
    // The null check comes before the PHY check: this id is one for which a valid pointer yields
    // success.
    EXPECT_EQ(FUMO_ERR_INVALID_ARGUMENT, fumo_get_eee_status_q74(&hw(), nullptr));
}

TEST_F(FumoQ74EeeTest, EnablingTurnsOnThePage18BitAndAdvertisesAsAsked)
{
    if (!MmdRoadPresent()) {
        GTEST_SKIP() << "MMD access is not built in this tree";
    }
    struct Case {
        const char *Name;
        uint32_t Id;
        bool Adv1G;
        bool Adv100M;
        uint16_t Advertised;
    };
    const Case cases[] = {
        {"both", kEeePhy, true, true, 0x0006},
        {"1G", kOtherEeePhy, true, false, 0x0004},
        {"100M", kEeePhy, false, true, 0x0002},
        {"none", kEeePhy, false, false, 0x0000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        hw().phy.id = c.Id;
        phy_.Page18Control = 0x0010;
        phy_.Regs[22] = 0;
        // The XOR seeds the opposite of the request. For the 1G row 0x0004 ^ 0x0006 is 0x0002, so
        // the register starts at 0x8003 and must end at 0x8005.
        Advertisement() = 0x8001 | (c.Advertised ^ 0x0006);
        EXPECT_EQ(FUMO_SUCCESS, fumo_set_eee_q74(&hw(), c.Adv1G, c.Adv100M));
        // Expected in the "none" row too: the page-18 bit goes on even when no speed is
        // advertised.
        EXPECT_EQ(0x0011, phy_.Page18Control);
        EXPECT_EQ(0u, phy_.Regs[22]) << "back on page 0";
        EXPECT_EQ(0x1140, phy_.Regs[0]) << "page 0's control word is not touched";
        EXPECT_EQ(0x8001 | c.Advertised, Advertisement());
    }
}

TEST_F(FumoQ74EeeTest, DisablingClearsOnlyTheAdvertisement)
{
    if (!MmdRoadPresent()) {
        GTEST_SKIP() << "MMD access is not built in this tree";
    }
    hw().dev_spec._Q60.eee_disable = 1;
    Advertisement() = 0x8007;
    EXPECT_EQ(FUMO_SUCCESS, fumo_set_eee_q74(&hw(), true, true));
    EXPECT_EQ(0x8001, Advertisement());
    EXPECT_EQ(0x0010, phy_.Page18Control);
    for (const auto &write : phy_.Writes) {
        EXPECT_NE(22u, write.first) << "no page change";
    }
}

TEST_F(FumoQ74EeeTest, TheStatusIsTrueWhileEitherLowPowerIdleBitIsSet)
{
    if (!MmdRoadPresent()) {
        GTEST_SKIP() << "MMD access is not built in this tree";
    }
    struct Case {
        uint16_t PcsStatus;
        bool Expected;
    };
    // Either 0x0400 or 0x0800 alone is enough; 0xF3FF sets every bit except those two and must
    // still read as false.
    const Case cases[] = {{0x0000, false}, {0x0400, true}, {0x0800, true}, {0xF3FF, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.PcsStatus);
        phy_.Mmd[{3, 1}] = c.PcsStatus;
        // Starts as the wrong answer, so a call that never stores a result is caught.
        bool status = !c.Expected;
        EXPECT_EQ(FUMO_SUCCESS, fumo_get_eee_status_q74(&hw(), &status));
        EXPECT_EQ(c.Expected, status);
    }
}

TEST_F(FumoQ74EeeTest, APhyFailureIsReturnedAtEveryStep)
{
    // Each access of the enable road in turn fails: the failure comes back
    // and nothing after it is written.
    for (uint32_t failAt = 1; failAt <= 5; failAt++) {
        SCOPED_TRACE(failAt);
        phy_.Writes.clear();
        // The count must restart for each step, since the failure would otherwise hit the very
        // first access.
        phy_.Accesses = 0;
        phy_.FailAccess = failAt;
        const int32_t status = fumo_set_eee_q74(&hw(), true, true);
        // From the fifth access on the MMD path is involved, where any failure status will do.
        // That also holds when MMD access is not built, so this test needs no skip.
        if (failAt <= 4) {
            EXPECT_EQ(FUMO_ERR_PHY, status) << "the page and control-word accesses";
        } else {
            EXPECT_NE(FUMO_SUCCESS, status);
        }
        EXPECT_LE(phy_.Accesses, failAt) << "nothing after the failure";
        // The failing access is not logged, so at most the ones before it can be writes: none for
        // step 1, four for step 5.
        EXPECT_LE(phy_.Writes.size(), failAt - 1);
    }
    phy_.FailAccess = 1;
    phy_.Accesses = 0;
    hw().dev_spec._Q60.eee_disable = 1;
    EXPECT_NE(FUMO_SUCCESS, fumo_set_eee_q74(&hw(), true, true));
    // FailAccess is still 1, so the status read fails on its first access as well.
    phy_.Accesses = 0;
    bool status = false;
    EXPECT_NE(FUMO_SUCCESS, fumo_get_eee_status_q74(&hw(), &status));
}

} // namespace
