// Link modes, link capabilities and EEE parameter fields of the 1-gigabit
// module on the simulated adapter, as the register writes show them.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "keplink.h"
#include "kepregister.h"
#include "olvi_link.h"
#include "olvi_link_sim_fixture.h"

namespace {

std::vector<uint32_t> WrittenOffsets(size_t From)
{
    std::vector<uint32_t> offsets;
    const std::vector<SimFw1RegisterWrite> log = SimFw1RegisterWrites(SimDeviceOf(SimHostCurrent().adapters.at(0)));
    for (size_t i = From; i < log.size(); i++) {
        offsets.push_back(log[i].offset);
    }
    return offsets;
}

TEST_F(OlviLinkSim, LinkModesProgramTheExtendedControlAndPcs)
{
    struct Case {
        const char *Name;
        uint32_t MacType;
        uint32_t Code;
        KEP_STATUS Status;
        std::vector<uint32_t> Offsets;   // the registers written, in order
        uint32_t Mode;                   // bits 23:22 of 0x18 afterwards
    };
    const Case cases[] = {
        {"SGMII on MAC id 66", fumo_Q64, OLVI_LINK_MODE_SGMII, KEP_SUCCESS, {0x34, 0x4208, 0x18}, 2},
        {"SerDes on MAC id 66", fumo_Q64, OLVI_LINK_MODE_SERDES, KEP_SUCCESS, {0x0, 0x34, 0x4208, 0x18}, 3},
        {"KX on MAC id 67", fumo_Q73, OLVI_LINK_MODE_1000BASE_KX, KEP_SUCCESS, {0x0, 0x34, 0x4208, 0x18}, 1},
        {"SerDes on MAC id 63", fumo_Q60, OLVI_LINK_MODE_SERDES, KEP_SUCCESS, {0x18}, 3},
        {"KX refused on MAC id 64", fumo_Q61, OLVI_LINK_MODE_1000BASE_KX, KEP_INVALID_PARAMETER, {}, 0xFF},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_NO_FATAL_FAILURE(Open(c.MacType));
        uint32_t before = 0;
        ASSERT_EQ(KEP_SUCCESS, KepReadMacRegister32(m_handle, 0x18, &before));
        const size_t mark = Mark();
        // The operation itself: the access layer ignores a code the family
        // does not list.
        EXPECT_EQ(c.Status, _KepOlviSetLinkMode(m_handle, c.Code));
        EXPECT_EQ(c.Offsets, WrittenOffsets(mark));
        uint32_t after = 0;
        ASSERT_EQ(KEP_SUCCESS, KepReadMacRegister32(m_handle, 0x18, &after));
        if (c.Mode == 0xFF) {
            EXPECT_EQ(before, after);
        } else {
            EXPECT_EQ(c.Mode, (after >> 22) & 3u);
            EXPECT_EQ(c.Code, _KepOlviGetLinkMode(m_handle));
        }
    }
    // Below the server family there are no link modes.
    ASSERT_NO_FATAL_FAILURE(Open(fumo_Q36));
    EXPECT_EQ(OLVI_LINK_MODE_UNKNOWN, _KepOlviGetLinkMode(m_handle));
    EXPECT_EQ(KEP_STATUS_FEATURE_NOT_SUPPORTED, _KepOlviSetLinkMode(m_handle, OLVI_LINK_MODE_SGMII));
    uint32_t codes[4] = {};
    uint32_t count = 4;
    EXPECT_EQ(KEP_STATUS_FEATURE_NOT_SUPPORTED, _KepOlviGetSupportedLinkModeList(m_handle, codes, &count));
    ASSERT_NO_FATAL_FAILURE(Open(fumo_Q64));
    count = 4;
    EXPECT_EQ(KEP_SUCCESS, _KepOlviGetSupportedLinkModeList(m_handle, codes, &count));
    EXPECT_EQ(4u, count);
    EXPECT_EQ(OLVI_LINK_MODE_1000BASE_KX, codes[3]);
}

TEST_F(OlviLinkSim, CapabilitiesByMediaAndMac)
{
    struct Case {
        const char *Name;
        uint32_t MacType;
        const char *Lines;
        uint32_t Mask;
    };
    const Case cases[] = {
        {"copper", fumo_Q60, "", 0x2F},
        {"MAC id 72 copper", fumo_Q71, "", 0x42F},
        {"server family fiber", fumo_Q60, "media = fiber\n", 0x20},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_NO_FATAL_FAILURE(Open(c.MacType, c.Lines));
        uint32_t mask = 0;
        ASSERT_EQ(KEP_SUCCESS, KepGetLinkCapabilities(m_handle, &mask));
        EXPECT_EQ(c.Mask, mask);
        // A fiber port advertises and forces what it can do.
        if (c.Mask == 0x20) {
            EXPECT_EQ(0x20u, Adapter()->LinkSettings.AutoNegAdvertisedSpeedDuplex);
            EXPECT_EQ(0x20u, Adapter()->LinkSettings.ForcedSpeedDuplex);
        }
    }
    // The Trallow-attached PHY of MAC id 72 loses 1000 full.
    ASSERT_NO_FATAL_FAILURE(Open(fumo_Q71));
    Interface()->Hw.phy.type = OLVI_PHY_TYPE_TRALLOW;
    uint32_t mask = 0;
    ASSERT_EQ(KEP_SUCCESS, KepGetLinkCapabilities(m_handle, &mask));
    EXPECT_EQ(0x40Fu, mask);
}

TEST_F(OlviLinkSim, EeeFieldsLiveInTheirRegisterBits)
{
    ASSERT_NO_FATAL_FAILURE(Open(fumo_Q71));
    struct Case {
        uint32_t Field;
        uint32_t Value;
        uint32_t Register;
        uint32_t Mask;
        uint32_t Bits;
    };
    const Case cases[] = {
        {1, 1, 0xE30, 1u << 16, 1u << 16}, {5, 3, 0xE30, 1u << 28, 1u << 28}, {9, 0x1AB, 0xE34, 0xFF00, 0xAB00},
        {11, 0x3F, 0xE34, 0x3F0000, 0x3F0000}, {15, 2, 0xE34, 0xFC000000u, 0x08000000u}, {17, 0x3B, 0xE3C, 0xFF, 0x3B},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Field);
        const size_t mark = Mark();
        ASSERT_EQ(KEP_SUCCESS, KepSetEeeParameter(m_handle, c.Field, c.Value));
        EXPECT_EQ((std::vector<uint32_t>{0xE34, 0xE30, 0xE3C}), WrittenOffsets(mark));
        uint32_t value = 0;
        ASSERT_EQ(KEP_SUCCESS, KepReadMacRegister32(m_handle, c.Register, &value));
        EXPECT_EQ(c.Bits, value & c.Mask);
        uint32_t field = 0;
        ASSERT_EQ(KEP_SUCCESS, KepGetEeeParameter(m_handle, c.Field, &field));
        EXPECT_EQ(c.Bits >> __builtin_ctz(c.Mask), field);
    }
    // Read-only and unknown fields write nothing.
    for (uint32_t field : {6u, 7u, 8u, 16u, 18u}) {
        SCOPED_TRACE(field);
        const size_t mark = Mark();
        EXPECT_EQ(KEP_INVALID_PARAMETER, KepSetEeeParameter(m_handle, field, 1));
        EXPECT_TRUE(WrittenOffsets(mark).empty());
    }
    // Field 17 is MAC id 72's only.
    ASSERT_NO_FATAL_FAILURE(Open(fumo_Q73));
    const size_t mark = Mark();
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepSetEeeParameter(m_handle, 17, 1));
    EXPECT_TRUE(WrittenOffsets(mark).empty());
    ASSERT_EQ(KEP_SUCCESS, KepSetDefaultEeeParameters(m_handle));
    uint32_t timing = 0;
    ASSERT_EQ(KEP_SUCCESS, KepReadMacRegister32(m_handle, 0xE34, &timing));
    EXPECT_EQ(0x0BC0003Cu, timing);
}

} // namespace
