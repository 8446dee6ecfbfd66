// PHY access of the 1-gigabit module on the simulated adapter: the Marvell
// paging rules as the MDIO commands show them, the PHY address, the
// page-select test, and the mPHY gigabit mode without a script.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "kepregister.h"
#include "olvi_link_sim_fixture.h"
#include "olvi_phy.h"

namespace {

// The MDIC write commands (register, data) since the mark, without the
// shared code's own page selects of register 31.
std::vector<std::pair<uint32_t, uint16_t>> MdioWrites(size_t From)
{
    constexpr uint32_t kMdic = 0x20;
    constexpr uint32_t kWriteOpcode = 1u << 26;
    std::vector<std::pair<uint32_t, uint16_t>> writes;
    const std::vector<SimFw1RegisterWrite> log = SimFw1RegisterWrites(SimDeviceOf(SimHostCurrent().adapters.at(0)));
    for (size_t i = From; i < log.size(); i++) {
        if (log[i].offset == kMdic && (log[i].value & kWriteOpcode) != 0 && ((log[i].value >> 16) & 0x1F) != 31) {
            writes.emplace_back((log[i].value >> 16) & 0x1F, static_cast<uint16_t>(log[i].value));
        }
    }
    return writes;
}

TEST_F(OlviLinkSim, MarvellPagingUsesRegister22OrRegister29)
{
    ASSERT_NO_FATAL_FAILURE(Open(fumo_Q60));
    Interface()->Hw.phy.type = OLVI_PHY_TYPE_MARVELL;
    Interface()->Hw.phy.id = OLVI_PHY_ID_M88_C90;
    struct Case {
        uint32_t Page;
        uint32_t Offset;
        std::vector<std::pair<uint32_t, uint16_t>> Writes;
    };
    // Offsets up to 28 are paged by register 22; above, by register 29 with
    // six page bits; each access puts the saved page back.
    const Case cases[] = {
        {3, 16, {{22, 3}, {16, 0xABCD}, {22, 0}}},
        {0x45, 30, {{29, 0x05}, {30, 0xABCD}, {29, 0}}},
        {2, 28, {{22, 2}, {28, 0xABCD}, {22, 0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Offset);
        const size_t mark = Mark();
        EXPECT_EQ(KEP_SUCCESS, KepWritePhyRegister16Ex(m_handle, c.Page, c.Offset, 0xABCD));
        EXPECT_EQ(c.Writes, MdioWrites(mark));
    }
    // There are 32 registers.
    const size_t mark = Mark();
    uint16_t value = 0;
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepReadPhyRegister16Ex(m_handle, 1, 32, &value));
    EXPECT_EQ(mark, Mark());
}

TEST_F(OlviLinkSim, PhyAddressAndPageSelectRegister)
{
    ASSERT_NO_FATAL_FAILURE(Open(fumo_Q60));
    const uint32_t address = KepGetPhyAddress(m_handle);
    ASSERT_LE(address, 31u);
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepSetPhyAddress(m_handle, 32));
    EXPECT_EQ(address, KepGetPhyAddress(m_handle));
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepSetPhyAddress(m_handle, 5));
    EXPECT_EQ(5u, KepGetPhyAddress(m_handle));
    uint32_t id = 0;
    EXPECT_EQ(KEP_SUCCESS, KepGetPhyId(m_handle, &id));
    EXPECT_EQ(Interface()->Hw.phy.id, id);
    EXPECT_NE(0u, id);

    struct Case {
        uint32_t Type;
        uint32_t Offset;
        uint16_t In;
        bool Page;
        uint16_t Out;
    };
    const Case cases[] = {
        {OLVI_PHY_TYPE_MARVELL, 22, 0x1F05, true, 0x05},  {OLVI_PHY_TYPE_MARVELL, 29, 0x1F45, true, 0x05},
        {OLVI_PHY_TYPE_MARVELL, 31, 0x0040, false, 0x40}, {OLVI_PHY_TYPE_NEWER_A, 22, 0x1F05, true, 0x1F05},
        {OLVI_PHY_TYPE_STREVAN, 31, 800 * 32, true, 800}, {OLVI_PHY_TYPE_STREVAN, 22, 0x0003, false, 0x0003},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "type " << c.Type << " offset " << c.Offset);
        Interface()->Hw.phy.type = c.Type;
        uint16_t value = c.In;
        EXPECT_EQ(c.Page ? 1u : 0u, KepIsPhyPageSelectRegister(m_handle, c.Offset, &value));
        EXPECT_EQ(c.Out, value);
    }
}

TEST_F(OlviLinkSim, MphyGigabitModeWithoutAScriptWritesNothing)
{
    ASSERT_NO_FATAL_FAILURE(Open(fumo_Q74));
    const size_t mark = Mark();
    // The simulated NVM's word 0x27 holds no script pointer.
    EXPECT_EQ(KEP_SUCCESS, KepSetMphyGbeMode(m_handle));
    EXPECT_TRUE(WritesSince(mark, 0x24).empty());
}

} // namespace

namespace {

TEST_F(OlviLinkSim, StrevanWakeUpPagesGoThroughThePage769Enable)
{
    ASSERT_NO_FATAL_FAILURE(Open(fumo_Q39));
    ASSERT_EQ(OLVI_PHY_TYPE_STREVAN, Interface()->Hw.phy.type);
    uint16_t enable = 0;
    ASSERT_TRUE(SimFw1PhyRegister(Device(), 1, 769, 17, &enable));
    EXPECT_EQ(KEP_SUCCESS, KepWritePhyRegister16Ex(m_handle, 800, 5, 0x1234));
    EXPECT_EQ(0x1234u, SimFw1PhyWakeupRegister(Device(), 5));
    uint16_t value = 0;
    EXPECT_EQ(KEP_SUCCESS, KepReadPhyRegister16Ex(m_handle, 800, 5, &value));
    EXPECT_EQ(0x1234u, value);
    // The enable register is as it was.
    uint16_t after = 0;
    ASSERT_TRUE(SimFw1PhyRegister(Device(), 1, 769, 17, &after));
    EXPECT_EQ(enable, after);
    // Page 801 selects 801 x 32 before the address opcode.
    const size_t mark = Mark();
    (void)KepWritePhyRegister16Ex(m_handle, 801, 5, 0x55);
    bool selected = false;
    const std::vector<SimFw1RegisterWrite> log = SimFw1RegisterWrites(Device());
    for (size_t i = mark; i < log.size(); i++) {
        if (log[i].offset == 0x20 && ((log[i].value >> 16) & 0x1F) == 31 && (log[i].value & 0xFFFF) == 801 * 32) {
            selected = true;
        }
    }
    EXPECT_TRUE(selected);
}

} // namespace
