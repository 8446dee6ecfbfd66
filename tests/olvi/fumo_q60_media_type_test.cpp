// Media type of the server family: the link mode strapped in CTRL_EXT, the
// SGMII PHY on MDIO or on I2C, and the SFP module's identifier and
// compliance bytes with the link mode they lead to.
#include <gtest/gtest.h>

#include <string>

#include "debug_capture.h"
#include "fumo_api.h"
#include "fumo_q60_phy.h"
#include "fumo_q60_phy_fakes.h"
#include "kepdebugcategories.h"
#include "olvi_register_model.h"

namespace {

using namespace fumo_q60_test;

constexpr uint32_t kLinkModeMask = 0x00C00000;
constexpr uint32_t kCopperMode = 0x00000000;
// Other CTRL_EXT bits that must survive.
constexpr uint32_t kOtherBits = 0x10000004;

// Looks at the write log, so rewriting CTRL_EXT with the same value also counts as touching it.
bool CtrlExtWritten(const OlviRegisterModel &model)
{
    for (const auto &write : model.Writes()) {
        if (write.first == kCtrlExt) {
            return true;
        }
    }
    return false;
}

using FumoQ60MediaTypeTest = Q60VirtualClockTest;

// Copper, KX and SGMII with an external MDIO PHY are settled by the strapped mode, so the SFP bus
// must stay silent and CTRL_EXT unwritten.
TEST_F(FumoQ60MediaTypeTest, TheStrappedLinkModeGivesTheMediaWithoutAModule)
{
    struct Case {
        const char *Name;
        uint32_t MacType;
        uint32_t Mode;
        uint32_t MdioRegister;  // where the external-MDIO bit is set, 0 for none
        uint32_t Media;
        bool Sgmii;
    };
    const Case cases[] = {
        {"copper", fumo_Q60, kCopperMode, 0, FUMO_MEDIA_TYPE_COPPER, false},
        {"1000BASE-KX", fumo_Q64, kKxMode, 0, FUMO_MEDIA_TYPE_INTERNAL_SERDES, false},
        {"SGMII on MDIO, Q61 by MDIC", fumo_Q61, kSgmiiMode, kMdic, FUMO_MEDIA_TYPE_COPPER, true},
        {"SGMII on MDIO, Q73 by MDICNFG", fumo_Q73, kSgmiiMode, kMdicnfg, FUMO_MEDIA_TYPE_COPPER, true},
        {"SGMII on MDIO, Q70 by MDICNFG", fumo_Q70, kSgmiiMode, kMdicnfg, FUMO_MEDIA_TYPE_COPPER, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        OlviRegisterModel model;
        Q60PhyBus bus(model);
        fumo_hw &hw = model.Hw();
        hw.mac.type = c.MacType;
        // Stale values from an earlier detection. The call must clear module_plugged in each row
        // and sgmii_active in the two rows that are not SGMII.
        hw.dev_spec._Q60.sgmii_active = 1;
        hw.dev_spec._Q60.module_plugged = 1;
        model.Register(kCtrlExt) = c.Mode | kOtherBits;
        if (c.MdioRegister != 0) {
            model.Register(c.MdioRegister) = kExternalMdio;
        }
        EXPECT_EQ(FUMO_SUCCESS, fumo_get_media_type_Q60(&hw));
        EXPECT_EQ(c.Media, hw.phy.media_type);
        EXPECT_EQ(c.Sgmii, fumo_sgmii_active(&hw));
        EXPECT_EQ(0, hw.dev_spec._Q60.module_plugged);
        EXPECT_TRUE(bus.SfpReads.empty()) << "no module is looked for";
        EXPECT_FALSE(CtrlExtWritten(model));
    }
}

// Q60 and Q61 look at MDIC, while Q64, Q74 and the flashless Q70 look at MDICNFG. The "ignores"
// rows set the bit in the wrong register, and for Q71 and Q17 it is set in both and must still
// give false.
TEST_F(FumoQ60MediaTypeTest, SgmiiOverMdioIsReadFromTheRegisterOfTheMacType)
{
    struct Case {
        const char *Name;
        uint32_t MacType;
        uint32_t Mdic;
        uint32_t Mdicnfg;
        bool Expected;
    };
    const Case cases[] = {
        {"Q60 by MDIC", fumo_Q60, kExternalMdio, 0, true},
        {"Q61 ignores MDICNFG", fumo_Q61, 0, kExternalMdio, false},
        {"Q64 by MDICNFG", fumo_Q64, 0, kExternalMdio, true},
        {"Q74 ignores MDIC", fumo_Q74, kExternalMdio, 0, false},
        {"Q70 without the flash", fumo_Q70_flashless, 0, kExternalMdio, true},
        {"Q71 has neither", fumo_Q71, kExternalMdio, kExternalMdio, false},
        {"Q17 has neither", fumo_Q17, kExternalMdio, kExternalMdio, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        OlviRegisterModel model;
        model.Hw().mac.type = c.MacType;
        model.Register(kMdic) = c.Mdic;
        model.Register(kMdicnfg) = c.Mdicnfg;
        EXPECT_EQ(c.Expected, fumo_sgmii_uses_mdio_Q60(&model.Hw()));
    }
}

// Identifiers 2 and 3 are known modules. Compliance bits are then tried in order: 0x01 or 0x02
// gives SerDes, 0x08 gives copper over SGMII, and 0x20 gives SerDes media with sgmii_active set.
// The CTRL_EXT link mode follows the first two outcomes, so a SerDes port with a 1000BASE-T module
// ends in SGMII mode. If nothing matches, the port's strapped mode decides.
TEST_F(FumoQ60MediaTypeTest, AModuleDecidesTheMediaAndTheLinkModeOfSgmiiAndSerdesPorts)
{
    SKIP_UNLESS_PHY_ROAD();
    struct Case {
        const char *Name;
        uint32_t Mode;
        uint8_t Identifier;
        uint8_t Compliance;
        uint32_t Media;
        bool Sgmii;
        // Tells whether the identifier was known, not whether the media was recognised: a module
        // without compliance bits is plugged, one with identifier 4 is not.
        bool Plugged;
        uint32_t ModeAfter;
    };
    const Case cases[] = {
        {"SerDes port, 1000BASE-SX", kSerdesMode, 3, 0x01, FUMO_MEDIA_TYPE_INTERNAL_SERDES, false, true, kSerdesMode},
        {"SGMII port, 1000BASE-LX", kSgmiiMode, 3, 0x02, FUMO_MEDIA_TYPE_INTERNAL_SERDES, false, true, kSerdesMode},
        {"SerDes port, 1000BASE-T", kSerdesMode, 3, 0x08, FUMO_MEDIA_TYPE_COPPER, true, true, kSgmiiMode},
        {"SGMII port, GBIC 1000BASE-T", kSgmiiMode, 2, 0x08, FUMO_MEDIA_TYPE_COPPER, true, true, kSgmiiMode},
        // 100BASE-FX keeps whatever link mode the port has.
        {"SerDes port, 100BASE-FX", kSerdesMode, 3, 0x20, FUMO_MEDIA_TYPE_INTERNAL_SERDES, true, true, kSerdesMode},
        {"SGMII port, 100BASE-FX", kSgmiiMode, 3, 0x20, FUMO_MEDIA_TYPE_INTERNAL_SERDES, true, true, kSgmiiMode},
        // SX/LX wins over the other bits.
        {"SerDes port, SX and T", kSerdesMode, 3, 0x09, FUMO_MEDIA_TYPE_INTERNAL_SERDES, false, true, kSerdesMode},
        // No module we know: the port's own media.
        {"SerDes port, identifier 4", kSerdesMode, 4, 0x01, FUMO_MEDIA_TYPE_INTERNAL_SERDES, false, false, kSerdesMode},
        {"SGMII port, identifier 4", kSgmiiMode, 4, 0x01, FUMO_MEDIA_TYPE_COPPER, true, false, kSgmiiMode},
        {"SerDes port, no compliance", kSerdesMode, 3, 0x00, FUMO_MEDIA_TYPE_INTERNAL_SERDES, false, true, kSerdesMode},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        OlviRegisterModel model;
        Q60PhyBus bus(model);
        fumo_hw &hw = model.Hw();
        hw.mac.type = fumo_Q64;
        bus.PlugSfp(c.Identifier, c.Compliance);
        // The laser bit is set beforehand because reading the module turns the laser on for a
        // while; the final value must have the bit back.
        model.Register(kCtrlExt) = c.Mode | kOtherBits | kSdp3Data;
        EXPECT_EQ(FUMO_SUCCESS, fumo_get_media_type_Q60(&hw));
        EXPECT_EQ(c.Media, hw.phy.media_type);
        EXPECT_EQ(c.Sgmii, fumo_sgmii_active(&hw));
        EXPECT_EQ(c.Plugged, hw.dev_spec._Q60.module_plugged != 0);
        EXPECT_EQ(c.ModeAfter | kOtherBits | kSdp3Data, model.Register(kCtrlExt)) << "only the link mode changes";
        // The compliance byte is compared just for a known identifier.
        if (c.Plugged) {
            EXPECT_EQ(c.Compliance, hw.dev_spec._Q60.sfp_compliance);
        }
    }
}

// Exactly two writes of CTRL_EXT are expected, in this order: the starting value with SDP3 cleared
// and I2C enabled, then the starting value again. Losing the second would leave the laser on and
// the pins switched to I2C.
TEST_F(FumoQ60MediaTypeTest, TheModuleIsReadWithTheLaserOnAndI2cEnabledAndCtrlExtIsRestored)
{
    SKIP_UNLESS_PHY_ROAD();
    OlviRegisterModel model;
    Q60PhyBus bus(model);
    fumo_hw &hw = model.Hw();
    hw.mac.type = fumo_Q61;
    bus.PlugSfp(3, 0x01);
    const uint32_t before = kSerdesMode | kSdp3Data | kOtherBits;
    model.Register(kCtrlExt) = before;
    ASSERT_EQ(FUMO_SUCCESS, fumo_set_sfp_media_type_Q60(&hw));
    std::vector<uint32_t> values;
    for (const auto &write : model.Writes()) {
        if (write.first == kCtrlExt) {
            values.push_back(write.second);
        }
    }
    ASSERT_EQ(2u, values.size());
    EXPECT_EQ((before & ~kSdp3Data) | kI2cEnable, values[0]);
    EXPECT_EQ(before, values[1]);
    // Byte 0 is the identifier and byte 6 the compliance byte; a readable module needs one read of
    // each.
    EXPECT_EQ(1u, bus.SfpReads[0]);
    EXPECT_EQ(1u, bus.SfpReads[6]);
}

// Called directly, this function reports success with unknown media for a module it cannot place.
// The fallback to the port's own media, seen in the table test above, is the work of
// fumo_get_media_type_Q60. The log line is expected for a known identifier without compliance
// bits, not for identifier 4.
TEST_F(FumoQ60MediaTypeTest, AnUnrecognisedModuleIsLoggedAndGivesNoMedia)
{
    SKIP_UNLESS_PHY_ROAD();
    struct Case {
        const char *Name;
        uint8_t Identifier;
        bool Logged;
    };
    const Case cases[] = {{"identifier 4", 4, false}, {"SFP without compliance bits", 3, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        OlviRegisterModel model;
        Q60PhyBus bus(model);
        fumo_hw &hw = model.Hw();
        hw.mac.type = fumo_Q64;
        // A known media type is set first, so UNKNOWN afterwards must come from the call.
        hw.phy.media_type = FUMO_MEDIA_TYPE_COPPER;
        bus.PlugSfp(c.Identifier, 0x00);
        DebugCapture debug(KEP_DEBUG_SHARED_CODE);
        EXPECT_EQ(FUMO_SUCCESS, fumo_set_sfp_media_type_Q60(&hw));
        EXPECT_EQ(FUMO_MEDIA_TYPE_UNKNOWN, hw.phy.media_type);
        EXPECT_EQ(c.Logged, debug.Text().find("fumo_set_sfp_media_type_Q60: PHY module has not been recognized\n") !=
                                std::string::npos);
    }
}

// No module is plugged into the bus, so each read of the identifier fails. The error is returned,
// yet media type and sgmii_active are still filled in from the strapped mode, and callers get
// usable values along with the failure.
TEST_F(FumoQ60MediaTypeTest, AnUnreadableModuleIsTriedThreeTimesAndLeavesThePortsOwnMedia)
{
    SKIP_UNLESS_PHY_ROAD();
    struct Case {
        const char *Name;
        uint32_t Mode;
        uint32_t Media;
        bool Sgmii;
    };
    const Case cases[] = {
        {"SGMII port", kSgmiiMode, FUMO_MEDIA_TYPE_COPPER, true},
        {"SerDes port", kSerdesMode, FUMO_MEDIA_TYPE_INTERNAL_SERDES, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        OlviRegisterModel model;
        Q60PhyBus bus(model);
        fumo_hw &hw = model.Hw();
        hw.mac.type = fumo_Q73;
        model.Register(kCtrlExt) = c.Mode | kOtherBits;
        const uint64_t start = SimClockNow();
        const int32_t status = fumo_get_media_type_Q60(&hw);
        const uint64_t elapsedMs = (SimClockNow() - start) / 1000000u;
        EXPECT_NE(FUMO_SUCCESS, status);
        EXPECT_EQ(c.Media, hw.phy.media_type);
        EXPECT_EQ(c.Sgmii, fumo_sgmii_active(&hw));
        EXPECT_EQ(3u, bus.SfpReads[0]);
        // The compliance byte is not asked for while the identifier cannot be read.
        EXPECT_EQ(0u, bus.SfpReads.count(6));
        // Two pauses of 100 ms between the three attempts, plus the I2C polls.
        EXPECT_GE(elapsedMs, 200u);
        // A third pause after the last attempt would reach 300 ms, so this bound shows that the
        // waiting happens between attempts only.
        EXPECT_LT(elapsedMs, 300u);
        EXPECT_EQ(c.Mode | kOtherBits, model.Register(kCtrlExt));
    }
}

// The retries cover the identifier byte. Once that has been read, an error on byte 6 is returned
// straight away, with one read of each byte.
TEST_F(FumoQ60MediaTypeTest, AFailingComplianceByteEndsTheAttemptsAtOnce)
{
    SKIP_UNLESS_PHY_ROAD();
    OlviRegisterModel model;
    Q60PhyBus bus(model);
    fumo_hw &hw = model.Hw();
    hw.mac.type = fumo_Q64;
    bus.PlugSfp(3, 0x01);
    bus.FailingSfpBytes.insert(6);
    model.Register(kCtrlExt) = kSerdesMode;
    hw.phy.media_type = FUMO_MEDIA_TYPE_COPPER;
    EXPECT_NE(FUMO_SUCCESS, fumo_set_sfp_media_type_Q60(&hw));
    EXPECT_EQ(1u, bus.SfpReads[0]);
    EXPECT_EQ(1u, bus.SfpReads[6]);
    // Unlike an unrecognised module, which sets the media to unknown, a read error keeps the
    // earlier value.
    EXPECT_EQ(FUMO_MEDIA_TYPE_COPPER, hw.phy.media_type) << "the media is left alone";
    EXPECT_EQ(0, hw.dev_spec._Q60.module_plugged);
    // The restore of CTRL_EXT must also happen on the error path, or the port would be left with
    // I2C enabled.
    EXPECT_EQ(kSerdesMode, model.Register(kCtrlExt));
}

} // namespace
