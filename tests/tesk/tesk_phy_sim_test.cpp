// The generic PHY code against simulated PHYs on the MDIO master: the PHY
// type of every listed identifier (and of unlisted ones by their extended
// abilities), discovery of the MDIO address, the copper advertisement the
// link set-up writes, and the PHY reset with its vetoes.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "devicegen_i.h"
#include "kepbringup.h"
#include "kepregister.h"
#include "sim_phy.h"
#include "tesk_api.h"
#include "tesk_init_test_host.h"
#include "tesk_mac_type.h"
#include "tesk_opened_adapter.h"
#include "tesk_phy.h"

namespace {

struct PhyCase {
    const char *Name;
    uint32_t IdWithRevision; // what 1.2 and 1.3 answer
    const char *Registers;   // phy_registers, or ""
    uint32_t Type;
};

// Every identifier of the table, and two unlisted PHYs told apart by
// their PMA/PMD extended abilities (1.11).
constexpr PhyCase kPhys[] = {
    {"tnx", 0x00A19413, "", TESK_PHY_TYPE_TNX},
    {"copper_a", 0x01540201, "", TESK_PHY_TYPE_GENERIC_COPPER},
    {"copper_b", 0x01540222, "", TESK_PHY_TYPE_GENERIC_COPPER},
    {"copper_c", 0x03A1B420, "", TESK_PHY_TYPE_GENERIC_COPPER},
    {"ext_t_dual", 0x01540240, "", TESK_PHY_TYPE_EXT_10GBASE_T},
    {"ext_t_single", 0x01540252, "", TESK_PHY_TYPE_EXT_10GBASE_T},
    {"ext_1g_a", 0x01410DD1, "", TESK_PHY_TYPE_EXT_1000BASE_T},
    {"ext_1g_b", 0x01410EA0, "", TESK_PHY_TYPE_EXT_1000BASE_T},
    {"qt", 0x0043A400, "", TESK_PHY_TYPE_QT},
    {"nl", 0x03429050, "", TESK_PHY_TYPE_NL},
    {"unlisted_10gbase_t", 0x12345670, "1.11=0x0004", TESK_PHY_TYPE_UNLISTED_COPPER},
    {"unlisted_1000base_t", 0x12345670, "1.11=0x0020", TESK_PHY_TYPE_UNLISTED_COPPER},
    {"unlisted_other", 0x12345670, "1.11=0x0100", TESK_PHY_TYPE_GENERIC},
};
constexpr uint8_t kFirstBus = 0x50;
// The PHYs answer at this MDIO address (the probe starts at 0).
constexpr uint32_t kPhyAddress = 5;
constexpr uint8_t kNoPhyJ23Bus = 0x70;
constexpr uint8_t kNoPhyJ47Bus = 0x71;
constexpr uint8_t kJ47CopperBus = 0x72;
constexpr uint8_t kOvertempBus = 0x73;

std::string HostText()
{
    std::ostringstream host;
    host << "[host]\nsysname = VMkernel\nvirtual_clock = yes\n";
    uint8_t bus = kFirstBus;
    for (const PhyCase &c : kPhys) {
        host << "[adapter " << c.Name << "]\nfamily = 10g\nlocation = 0000:" << std::hex << int(bus++) << std::dec
             << ":00.0\ndevice = 0x10FB\ndriver = teskn\nexternal_phy = mdio\nphy_address = " << kPhyAddress
             << "\nphy_id = 0x" << std::hex << c.IdWithRevision << std::dec << "\n";
        if (c.Registers[0] != '\0') {
            host << "phy_registers = " << c.Registers << "\n";
        }
    }
    host << "[adapter nophy]\nfamily = 10g\nlocation = 0000:70:00.0\ndevice = 0x10FB\ndriver = teskn\n"
         << "[adapter nophyj47]\nfamily = 10g\nlocation = 0000:71:00.0\ndevice = 0x1563\ndriver = teskn\n"
         << "[adapter j47copper]\nfamily = 10g\nlocation = 0000:72:00.0\ndevice = 0x1563\ndriver = teskn\n"
         << "external_phy = mdio\nphy_address = 1\nphy_id = 0x03A1B420\n"
         << "phy_registers = 1.4=0x0031, 7.0x10=0x0180, 7.0xC400=0x0000, 4.0=0x0001\n"
         << "[adapter overtemp]\nfamily = 10g\nlocation = 0000:73:00.0\ndevice = 0x151C\ndriver = teskn\n"
         << "external_phy = mdio\nphy_address = 0\nphy_id = 0x00A19410\nphy_registers = 1.0x9005=0x0008, 4.0=0x0001\n";
    return host.str();
}

const std::string &Host()
{
    static const std::string text = HostText();
    return text;
}

class TeskPhySim : public TeskOnSimHost {
protected:
    TeskPhySim() : TeskOnSimHost(Host().c_str()) {}
    static uint16_t Stored(const char *Adapter, uint32_t Device, uint32_t Register)
    {
        return SimPhyStored(SimPhyFind(Adapter), Device, Register);
    }
};

TEST_F(TeskPhySim, IdentificationGivesThePhyTypeOfEachIdentifier)
{
    uint8_t bus = kFirstBus;
    for (const PhyCase &c : kPhys) {
        SCOPED_TRACE(c.Name);
        TeskOpenedAdapter adapter(bus++);
        ASSERT_EQ(KEP_SUCCESS, adapter.Status);
        tesk_hw *hw = adapter.Hw();
        EXPECT_EQ(TESK_SUCCESS, tesk_identify_phy(hw));
        EXPECT_EQ(c.Type, hw->phy.type);
        EXPECT_EQ(c.IdWithRevision & ~TESK_PHY_REVISION_MASK, hw->phy.id);
        EXPECT_EQ(c.IdWithRevision & TESK_PHY_REVISION_MASK, hw->phy.revision);
        EXPECT_EQ(kPhyAddress, hw->phy.addr);
        EXPECT_EQ(TESK_GSSR_PHY0_SM, hw->phy.phy_semaphore_mask);
        // The access layer answers the same identifier and address.
        uint32_t id = 0;
        EXPECT_EQ(KEP_SUCCESS, KepGetPhyId(adapter.Handle, &id));
        EXPECT_EQ(hw->phy.id, id);
    }
    EXPECT_EQ(0x01540250u & ~TESK_PHY_REVISION_MASK, TESK_PHY_ID_EXT_10GBASE_T_SINGLE);
}

TEST_F(TeskPhySim, DiscoveryWithoutAnAnsweringPhy)
{
    // J23: no PHY at any of the 32 addresses. (The J23 identify slot goes on
    // to the module; the generic discovery is what is looked at here.)
    TeskOpenedAdapter j23(kNoPhyJ23Bus);
    ASSERT_EQ(KEP_SUCCESS, j23.Status);
    j23.Hw()->phy.type = TESK_PHY_TYPE_UNKNOWN;
    EXPECT_EQ(TESK_ERR_PHY_ADDR_INVALID, tesk_identify_phy_generic(j23.Hw()));
    EXPECT_EQ(TESK_PHY_TYPE_UNKNOWN, j23.Hw()->phy.type);
    EXPECT_EQ(0u, j23.Hw()->phy.addr);
    // J47 assumes its default identifier, which the exact table does not
    // list: the type stays unknown.
    TeskOpenedAdapter j47(kNoPhyJ47Bus);
    ASSERT_EQ(KEP_SUCCESS, j47.Status);
    EXPECT_EQ(TESK_SUCCESS, tesk_identify_phy(j47.Hw()));
    EXPECT_EQ(TESK_PHY_ID_J47_DEFAULT, j47.Hw()->phy.id);
    EXPECT_EQ(TESK_PHY_TYPE_UNKNOWN, j47.Hw()->phy.type);
}

TEST_F(TeskPhySim, TheFirmwaresAddressSelectionIsTheOnlyAddressProbed)
{
    const struct {
        uint32_t Selection;
        int32_t Status;
    } cases[] = {{kPhyAddress << TESK_NW_MNG_IF_SEL_MDIO_PHY_ADD_SHIFT, TESK_SUCCESS},
                 {(kPhyAddress + 1) << TESK_NW_MNG_IF_SEL_MDIO_PHY_ADD_SHIFT, TESK_ERR_PHY_ADDR_INVALID}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Selection);
        TeskOpenedAdapter adapter(kFirstBus + 1);
        ASSERT_EQ(KEP_SUCCESS, adapter.Status);
        tesk_hw *hw = adapter.Hw();
        hw->phy.type = TESK_PHY_TYPE_UNKNOWN;
        hw->phy.nw_mng_if_sel = c.Selection;
        EXPECT_EQ(c.Status, tesk_identify_phy_generic(hw));
    }
}

TEST_F(TeskPhySim, RegisterAccessThroughTheAccessLayer)
{
    TeskOpenedAdapter adapter(kFirstBus + 3);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    EXPECT_EQ(KEP_SUCCESS, KepWritePhyRegister16Ex(adapter.Handle, TESK_MDIO_MMD_VENDOR, 0xC430, 0x1234));
    EXPECT_EQ(0x1234, Stored("copper_c", TESK_MDIO_MMD_VENDOR, 0xC430));
    EXPECT_EQ(KEP_SUCCESS, KepWritePhyRegister16(adapter.Handle, 0x0009, 0x00AB)); // MMD 1
    EXPECT_EQ(0x00AB, Stored("copper_c", TESK_MDIO_MMD_PMA_PMD, 0x0009));
    uint16_t value = 0;
    EXPECT_EQ(KEP_SUCCESS, KepReadPhyRegister16(adapter.Handle, TESK_MDIO_PHY_ID_HIGH, &value));
    EXPECT_EQ(0x03A1, value);
    EXPECT_EQ(KEP_SUCCESS, KepReadPhyRegister16Ex(adapter.Handle, TESK_MDIO_MMD_VENDOR, 0xC430, &value));
    EXPECT_EQ(0x1234, value);
    EXPECT_EQ(kPhyAddress, KepGetPhyAddress(adapter.Handle));
}

TEST_F(TeskPhySim, CopperLinkSetUpAdvertisesWhatIsBothAskedAndSupported)
{
    TeskOpenedAdapter adapter(kJ47CopperBus);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    tesk_hw *hw = adapter.Hw();
    ASSERT_EQ(tesk_mac_J47, hw->mac.type);
    const struct {
        uint32_t Asked;
        uint32_t Advertised;
        uint16_t TenG;  // 7.0x20
        uint16_t Multi; // 7.0xC400
        uint16_t Fast;  // 7.0x10
    } cases[] = {
        {0x0FFF, 0x0CAA, 0x1000, 0x8C00, 0x0100},
        {TESK_LINK_SPEED_1GB_FULL, TESK_LINK_SPEED_1GB_FULL, 0x0000, 0x8000, 0x0000},
        {TESK_LINK_SPEED_5GB_FULL | TESK_LINK_SPEED_100_FULL, 0x0808, 0x0000, 0x0800, 0x0100},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Asked);
        EXPECT_EQ(TESK_SUCCESS, tesk_setup_phy_link_speed_generic(hw, c.Asked, false));
        EXPECT_EQ(c.Advertised, hw->phy.autoneg_advertised);
        EXPECT_EQ(c.TenG, Stored("j47copper", TESK_MDIO_MMD_AUTO_NEG, 0x20));
        EXPECT_EQ(c.Multi, Stored("j47copper", TESK_MDIO_MMD_AUTO_NEG, 0xC400));
        EXPECT_EQ(c.Fast, Stored("j47copper", TESK_MDIO_MMD_AUTO_NEG, 0x10));
    }
    // 1.4 shows 10 Gb/s, 1 Gb/s and 100 Mb/s; J47 adds 2.5 and 5 Gb/s.
    uint32_t speeds = 0;
    bool autoneg = false;
    EXPECT_EQ(TESK_SUCCESS, tesk_get_copper_link_capabilities_generic(hw, &speeds, &autoneg));
    EXPECT_EQ(0x0CA8u, speeds);
    EXPECT_TRUE(autoneg);
}

TEST_F(TeskPhySim, ResetRunsUnlessVetoedOrOverheated)
{
    {
        TeskOpenedAdapter adapter(kJ47CopperBus);
        ASSERT_EQ(KEP_SUCCESS, adapter.Status);
        tesk_hw *hw = adapter.Hw();
        // Manageability's veto leaves the PHY as it is.
        ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(adapter.Handle, TESK_MMNGC, TESK_MMNGC_MNG_VETO));
        EXPECT_EQ(TESK_SUCCESS, tesk_reset_phy_generic(hw));
        EXPECT_EQ(0x0001, Stored("j47copper", TESK_MDIO_MMD_PHY_XS, 0));
        // Without it the reset is written and completes.
        ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(adapter.Handle, TESK_MMNGC, 0));
        EXPECT_EQ(TESK_SUCCESS, tesk_reset_phy_generic(hw));
        EXPECT_EQ(0x0000, Stored("j47copper", TESK_MDIO_MMD_PHY_XS, 0));
    }
    TeskOpenedAdapter hot(kOvertempBus);
    ASSERT_EQ(KEP_SUCCESS, hot.Status);
    tesk_hw *hw = hot.Hw();
    EXPECT_EQ(TESK_ERR_OVERTEMP, tesk_tn_check_overtemp(hw));
    EXPECT_EQ(TESK_SUCCESS, tesk_reset_phy_generic(hw));
    EXPECT_EQ(0x0001, Stored("overtemp", TESK_MDIO_MMD_PHY_XS, 0));
    hw->phy.reset_if_overtemp = true;
    EXPECT_EQ(TESK_SUCCESS, tesk_reset_phy_generic(hw));
    EXPECT_EQ(0x0000, Stored("overtemp", TESK_MDIO_MMD_PHY_XS, 0));
}

TEST_F(TeskPhySim, ExternalTenGigabitPhyResetPollsItsAlarmRegister)
{
    TeskOpenedAdapter adapter(kFirstBus + 4); // PHY type 7
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    tesk_hw *hw = adapter.Hw();
    ASSERT_EQ(TESK_SUCCESS, tesk_identify_phy(hw));
    const struct {
        uint16_t Alarms; // 1.0xCC02
        int32_t Status;
    } cases[] = {{0x0001, TESK_SUCCESS}, {0x0000, TESK_SUCCESS}, {0x8000, TESK_ERR_RESET_FAILED}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Alarms);
        SimPhyStore(SimPhyFind("ext_t_dual"), TESK_MDIO_MMD_PMA_PMD, TESK_MDIO_TX_VENDOR_ALARMS_3, c.Alarms);
        EXPECT_EQ(c.Status, tesk_reset_phy_generic(hw));
    }
}

} // namespace
