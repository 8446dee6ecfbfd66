// The LOM MACs' set-up, reset, PHY bring-up and software flag on a simulated
// chipset: every MAC type comes up with its PHY identified and its
// generation's operations, resets with its own register effects and runs
// the PHY script of its generation; the EXTCNF_CTRL flag is given back on
// every road, also when a step fails under it; and the edge cases of the
// receive addresses, link set-up and workarounds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "debug_capture.h"
#include "fumo_generic.h"
#include "fumo_lom_host.h"
#include "fumo_lom_mac.h"
#include "fumo_phy.h"
#include "kepdebugcategories.h"
#include "sim_fw1_lom.h"
#include "sim_fw1_phy.h"
#include "sim_fw1_q66lan.h"

namespace {

using lomhost::LomHostTest;

// Register offsets within the adapter's MAC space, handed as they stand to Reg and Put. Offsets
// used at one place stay as literals in the tests.
constexpr uint32_t kExtcnf = 0x0F00;
constexpr uint32_t kExtcnfSize = 0x0F08;
constexpr uint32_t kReg28 = 0x0028;
constexpr uint32_t kCtrl = 0x0000;
constexpr uint32_t kTxdctl0 = 0x3828;
constexpr uint32_t kTarc0 = 0x3840;
constexpr uint32_t kReg3004 = 0x3004;

// Adds the shared-code bring-up to the simulated host of LomHostTest. Tests call Bring and check
// m_setup, run an operation through the record from Hw(), then look at the effect on the simulated
// device itself, so a wrong return code and a wrong register effect show up separately.
class FumoLomMac : public LomHostTest {
protected:
    // The host with one adapter of the MAC type, the record's operations
    // installed and its parameters run (their status in m_setup).
    void Bring(uint32_t macType, const std::string &extra = std::string())
    {
        // Passing false leaves the NVM parameters uninstalled, so that fumo_setup_init_funcs has
        // to install them. A failed assertion here ends Bring alone, which is why callers wrap
        // Bring in ASSERT_NO_FATAL_FAILURE as well.
        ASSERT_NO_FATAL_FAILURE(Start(macType, extra, false));
        // The status is kept and not asserted, so each caller must check m_setup before it relies
        // on the operations.
        m_setup = fumo_setup_init_funcs(Hw(), true);
    }
    // Reads through Device(), which looks the adapter up anew on each call, so it still works
    // after the host was loaded again. A helper that returns a value can't use ASSERT macros; a
    // refused offset is reported and 0 comes back.
    uint32_t Reg(uint32_t offset)
    {
        uint32_t value = 0;
        EXPECT_TRUE(SimDeviceReadRegister(Device(), offset, &value));
        return value;
    }
    void Put(uint32_t offset, uint32_t value) { ASSERT_TRUE(SimDeviceWriteRegister(Device(), offset, value)); }
    uint16_t Phy(uint32_t page, uint32_t reg)
    {
        uint16_t value = 0;
        EXPECT_TRUE(SimFw1PhyRegister(Device(), 1, page, reg, &value));
        return value;
    }
    // Every taking of the flag was followed by its release (or a reset).
    void ExpectFlagGivenBack()
    {
        // A reset drops the flag without a release, so it counts as one: 5 takings fit 4 releases
        // and 1 reset. The equation therefore also expects a reset to be made with the flag held;
        // one made without it would push the right side above the left.
        const SimFw1LomCounts counts = SimFw1LomCountsOf(Device());
        EXPECT_FALSE(SimFw1LomFlagHeld(Device()));
        EXPECT_EQ(counts.flagTaken, counts.flagReleased + counts.resets) << "taken " << counts.flagTaken;
    }
    // Starts at a value that the check against FUMO_SUCCESS refuses, so a Bring that stopped
    // inside Start can't look like a finished set-up.
    int32_t m_setup = -100;
};

// ---- Bring-up, reset and initialization by MAC type ------------------------------------

TEST_F(FumoLomMac, EveryTypeComesUpResetsAndInitializesWithItsGenerationsOperations)
{
    // One row per MAC type. The function pointers are compared by identity, which shows what
    // generation's operations were installed. Tarc0 is the value expected under the mask
    // 0x3D800000; the first row differs from the others by 0x30000000, that is by bits 28 and 29.
    struct Case {
        uint32_t MacType;
        uint32_t PhyType;
        uint16_t RarEntries;
        int32_t (*RarSet)(fumo_hw *, uint8_t *, uint32_t);
        int32_t (*PhysicalInterface)(fumo_hw *);
        uint32_t Tarc0;
    } cases[] = {
        {fumo_rux8lan, FUMO_PHY_TYPE_ZAV, 6, fumo_rar_set_generic, fumo_setup_copper_link_rux8lan, 0x3D800000},
        {fumo_rux9lan, FUMO_PHY_TYPE_ZAV, 7, fumo_rar_set_generic, fumo_setup_copper_link_rux8lan, 0x0D800000},
        {fumo_rux10lan, FUMO_PHY_TYPE_ZAV, 7, fumo_rar_set_generic, fumo_setup_copper_link_rux8lan, 0x0D800000},
        {fumo_voglan, FUMO_PHY_TYPE_Q63, 7, fumo_rar_set_generic, fumo_setup_copper_link_rux8lan, 0x0D800000},
        {fumo_vog2lan, FUMO_PHY_TYPE_VOG, 5, fumo_rar_set_vog2lan, fumo_setup_copper_link_rux8lan, 0x0D800000},
        {fumo_vog_dro, FUMO_PHY_TYPE_VOG_EEE, 12, fumo_rar_set_vog_dro, fumo_setup_copper_link_vog_dro, 0x0D800000},
        {fumo_vog_kaw, FUMO_PHY_TYPE_VOG_EEE, 12, fumo_rar_set_vog_dro, fumo_setup_copper_link_vog_dro, 0x0D800000},
        {fumo_vog_26, FUMO_PHY_TYPE_VOG_EEE2, 12, fumo_rar_set_vog_dro, fumo_setup_copper_link_vog_dro, 0x0D800000},
        {fumo_vog_27, FUMO_PHY_TYPE_VOG_EEE2, 12, fumo_rar_set_vog_dro, fumo_setup_copper_link_vog_dro, 0x0D800000},
        {fumo_vog_28, FUMO_PHY_TYPE_VOG_EEE2, 12, fumo_rar_set_vog_dro, fumo_setup_copper_link_vog_dro, 0x0D800000},
        {fumo_vog_29, FUMO_PHY_TYPE_VOG_EEE2, 12, fumo_rar_set_vog_dro, fumo_setup_copper_link_vog_dro, 0x0D800000},
        {fumo_vog_30, FUMO_PHY_TYPE_VOG_EEE2, 12, fumo_rar_set_vog_dro, fumo_setup_copper_link_vog_dro, 0x0D800000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("MAC type " + std::to_string(c.MacType));
        ASSERT_NO_FATAL_FAILURE(Bring(c.MacType));
        ASSERT_EQ(FUMO_SUCCESS, m_setup);
        fumo_hw *hw = Hw();
        EXPECT_EQ(c.PhyType, hw->phy.type);
        // The ID in the record must be the one the simulated PHY reports, so the PHY was really
        // read and not just assumed from the MAC type.
        EXPECT_EQ(SimFw1PhyId(Device()), hw->phy.id);
        EXPECT_EQ(c.RarEntries, hw->mac.rar_entry_count);
        EXPECT_EQ(32u, hw->mac.mta_reg_count);
        EXPECT_EQ(FUMO_MEDIA_TYPE_COPPER, hw->phy.media_type);
        EXPECT_EQ(c.RarSet, hw->mac.ops.rar_set);
        EXPECT_EQ(c.PhysicalInterface, hw->mac.ops.setup_physical_interface);
        EXPECT_EQ(fumo_acquire_swflag_rux8lan, hw->phy.ops.acquire);
        EXPECT_EQ(fumo_init_nvm_params_rux8lan, hw->nvm.ops.init_nvm_params);
        ExpectFlagGivenBack();

        ASSERT_EQ(FUMO_SUCCESS, fumo_reset_hw(hw));
        const SimFw1LomCounts counts = SimFw1LomCountsOf(Device());
        // Exactly one reset in total also shows that the set-up before it made none, so the flag
        // check above compared takings with releases alone.
        EXPECT_EQ(1u, counts.resets);
        EXPECT_GE(counts.phyResets, 1u) << "the reset takes the PHY along when the firmware allows it";
        EXPECT_EQ(0u, Reg(kCtrl) & 0x84000000u) << "reset bits self-clear";
        EXPECT_EQ(0x50000u, Reg(kReg3004) & 0x50000u);
        EXPECT_EQ(0u, Reg(0x0008) & 0x400u) << "PHY reset asserted acknowledged";
        if (c.MacType == fumo_rux8lan) {
            EXPECT_EQ(8u, Reg(0x1000));
            EXPECT_EQ(16u, Reg(0x1008));
        }
        if (c.MacType == fumo_voglan) {
            EXPECT_EQ(0x65656565u, Reg(0x5F50));
        }
        if (c.MacType == fumo_vog2lan) {
            // The mask covers bits 26 and 27, so the check wants bit 27 set and bit 26 clear.
            EXPECT_EQ(0x08000000u, Reg(0x003C) & 0x0C000000u);
        }
        ExpectFlagGivenBack();

        // fumo_init_hw takes its link wishes from the record, so autonegotiation, the advertised
        // speeds and the flow control request have to be in place before the call.
        hw->mac.autoneg = 1;
        hw->phy.autoneg_advertised = 0x2F;
        hw->fc.requested_mode = FUMO_FC_DEFAULT;
        EXPECT_EQ(FUMO_SUCCESS, fumo_init_hw(hw));
        EXPECT_EQ(c.Tarc0, Reg(kTarc0) & 0x3D800000u);
        // The inverted mask keeps 0x013F003F. Within it the low six bits must be 0x1F, the six
        // bits from bit 16 on must be 1, and bit 24 must be set; the remaining bits are left out
        // of the comparison.
        EXPECT_EQ(0x0101001Fu, Reg(kTxdctl0) & ~0xFEC0FFC0u);
        EXPECT_EQ(FUMO_FC_FULL, hw->fc.requested_mode) << "a default request becomes full";
        // Bit 19 is expected from fumo_vog_dro on and must be clear on older types. The comparison
        // relies on the MAC type numbers rising with the generation.
        EXPECT_EQ(c.MacType >= fumo_vog_dro ? 0x80000u : 0u, Reg(kCtrl) & 0x80000u);
        ExpectFlagGivenBack();
        // The next row needs a new host, so the fixture's own steps are run by hand. TearDown also
        // switches the virtual clock off, and without the SetUp after it the following row would
        // run on the real one. The framework's TearDown at the end finds a fixture that was just
        // set up, which it can handle since the pointers are empty.
        TearDown();
        SetUp();
    }
}

TEST_F(FumoLomMac, EachVogGenerationRunsItsOwnPhyScriptAfterTheReset)
{
    // The EMI registers (the PHY's indirect space) each generation's
    // post-reset script writes, and what it writes on the PHY pages.
    struct Emi {
        uint16_t Address;
        uint16_t Value;
    };
    // Extra is appended to the host description, which ends inside the adapter's section, so a
    // line such as phy_id belongs to the adapter until a new section header follows.
    struct Case {
        uint32_t MacType;
        const char *Extra;
        std::vector<Emi> Written;
        std::vector<uint16_t> Untouched;
    } cases[] = {
        {fumo_voglan, "phy_id = 0x04B10301\n", {{0x0887, 0x34}}, {0x084F, 0x2411, 0x4805}},
        {fumo_vog2lan, "", {{0x084F, 0x34}, {0x2411, 5}, {0x4805, 0x1387}}, {0x0887}},
        {fumo_vog_dro, "", {}, {0x0887, 0x084F, 0x2411, 0x4805}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("MAC type " + std::to_string(c.MacType));
        ASSERT_NO_FATAL_FAILURE(Bring(c.MacType, c.Extra));
        ASSERT_EQ(FUMO_SUCCESS, m_setup);
        SimFw1PhyClearWrites(Device());
        ASSERT_EQ(FUMO_SUCCESS, fumo_reset_hw(Hw()));
        for (const Emi &emi : c.Written) {
            EXPECT_EQ(emi.Value, SimFw1PhyDebugRegister(Device(), emi.Address)) << std::hex << emi.Address;
        }
        // The values the scripts write are all nonzero (0x34, 5 and 0x1387), so a zero here means
        // that another generation's script did not run.
        for (uint16_t address : c.Untouched) {
            EXPECT_EQ(0u, SimFw1PhyDebugRegister(Device(), address)) << std::hex << address;
        }
        // MDIO slow mode on the two VOG generations with ZBT/BRN scripts.
        EXPECT_EQ(c.MacType <= fumo_vog2lan ? 0x0400u : 0u, Phy(769, 16) & 0x0400u);
        EXPECT_EQ(0u, Phy(769, 17) & 0x0010u);
        ExpectFlagGivenBack();
        TearDown();
        SetUp();
    }
}

TEST_F(FumoLomMac, TheZbtScriptWritesItsStepsInOrder)
{
    // A Q63 of revision 1 on a VOG chipset: the tuning pair, then K1 for a
    // link, then the EMI write.
    ASSERT_NO_FATAL_FAILURE(Bring(fumo_voglan, "phy_id = 0x04B10301\n"));
    ASSERT_EQ(FUMO_SUCCESS, m_setup);
    // Drops what the bring-up recorded. Without this an equal write from the set-up could satisfy
    // a step that the script itself left out.
    SimFw1PhyClearWrites(Device());
    ASSERT_EQ(FUMO_SUCCESS, fumo_zbt_phy_workarounds_rux8lan(Hw()));
    // The whole 16-bit value has to match, so 0x0400 on page 769 register 16 also means that no
    // other bit was written. The EMI pair has to stay in this order, because the address selects
    // where the data goes.
    struct Step {
        uint32_t Page, Reg;
        uint16_t Value;
    } expected[] = {
        {769, 16, 0x0400}, // MDIO slow mode
        {769, 25, 0x4431},
        {770, 16, 0xA204},
        {770, 19, 0x0100}, // K1 with link
        {0, 16, 0x0887},   // EMI address
        {0, 17, 0x0034},   // EMI data
    };
    const std::vector<SimFw1PhyWriteRecord> writes = SimFw1PhyWrites(Device());
    size_t at = 0;
    for (const Step &step : expected) {
        // Scans forward and never goes back, so other writes may lie between the steps but a step
        // that comes too early is not found. Once a step is missing, the index stays at the end
        // and the steps after it are reported too; the first message names the real gap.
        while (at < writes.size() &&
               !(writes[at].page == step.Page && writes[at].reg == step.Reg && writes[at].value == step.Value)) {
            at++;
        }
        EXPECT_LT(at, writes.size()) << "page " << step.Page << " register " << step.Reg << " missing or out of order";
    }
    uint16_t k1 = 0;
    // The PHY write for K1 and the enable bit in this register are separate settings: the script
    // writes the PHY value in either case, while bit 1 here follows the NVM flag.
    ASSERT_TRUE(SimFw1TrlwRegister(Device(), 7, &k1));
    EXPECT_EQ(0u, k1 & 0x2u) << "the NVM flag leaves K1 off";
    ExpectFlagGivenBack();
}

TEST_F(FumoLomMac, AnUnreachablePhyIsBroughtBackByTheLanPhyPcToggle)
{
    // The fw_valid line still belongs to the adapter's section; the fault switch needs the section
    // header before it.
    ASSERT_NO_FATAL_FAILURE(Bring(fumo_vog_dro, "fw_valid = no\n[faults]\na0.lom_phy_unreachable = yes\n"));
    EXPECT_EQ(FUMO_SUCCESS, m_setup);
    // Exactly one toggle is wanted: none would mean that the PHY answered some other way, and a
    // second one that the first did not bring it back.
    EXPECT_EQ(1u, SimFw1LomCountsOf(Device()).toggles);
    EXPECT_EQ(FUMO_PHY_TYPE_VOG_EEE, Hw()->phy.type);
    EXPECT_EQ(0u, Reg(0x0018) & 0x800u) << "SMBus forcing ended";
    ExpectFlagGivenBack();
}

// ---- The software flag ---------------------------------------------------------------

TEST_F(FumoLomMac, TheFlagIsGivenBackWhenAStepUnderItFails)
{
    // The bring-up of a PHY that does not answer (not even with SMBus
    // forced) while the firmware blocks the toggle; the LCD configuration whose NVM words lie past the NVM.
    {
        SCOPED_TRACE("toggle blocked");
        // Start is called in place of Bring, because the debug capture must exist before
        // fumo_setup_init_funcs runs and Bring would run it straight away.
        ASSERT_NO_FATAL_FAILURE(Start(fumo_vog_dro,
                                      "fw_valid = no\n[faults]\na0.lom_phy_unreachable = yes\n"
                                      "a0.lom_phy_reset_blocked = yes\n",
                                      false));
        DebugCapture debug(KEP_DEBUG_SHARED_CODE);
        EXPECT_EQ(FUMO_ERR_PHY, fumo_setup_init_funcs(Hw(), true));
        EXPECT_NE(std::string::npos, debug.Text().find("Required LANPHYPC toggle blocked by QOZ\n")) << debug.Text();
        EXPECT_EQ(0u, SimFw1LomCountsOf(Device()).toggles);
        // Without this the balance check could pass with nothing tested: no takings, no releases
        // and no resets add up as well. At least one taking shows that the failure came with the
        // flag in use.
        EXPECT_GE(SimFw1LomCountsOf(Device()).flagTaken, 1u);
        ExpectFlagGivenBack();
        TearDown();
        SetUp();
    }
    {
        SCOPED_TRACE("LCD words past the NVM");
        ASSERT_NO_FATAL_FAILURE(Bring(fumo_vog_dro));
        ASSERT_EQ(FUMO_SUCCESS, m_setup);
        // These three registers steer the LCD configuration. The pointer field in the last one
        // gives 0x0FFF0000 >> 16 = 0xFFF, doubled to word 8190, while the NVM ends at word 2047,
        // so the first read under the flag is refused.
        Put(kReg28, 0x08000000);
        Put(kExtcnfSize, 0x00040000);
        Put(kExtcnf, 0x0FFF0000); // the words at 2 x 0xFFF
        // Any failure will do; what matters is that the early way out still releases the flag.
        EXPECT_NE(FUMO_SUCCESS, fumo_sw_lcd_config_rux8lan(Hw()));
        ExpectFlagGivenBack();
    }
}

TEST_F(FumoLomMac, AFlagTheFirmwareHoldsIsNotTakenAndTheWritesUnderItAreNotMade)
{
    ASSERT_NO_FATAL_FAILURE(Bring(fumo_vog2lan));
    ASSERT_EQ(FUMO_SUCCESS, m_setup);
    std::string error;
    // The fault is switched on after the bring-up, because the set-up needs the flag itself and
    // would not succeed with the firmware holding it.
    ASSERT_TRUE(host_->SetFault("a0.lom_swflag_held", "yes", &error)) << error;
    // Left alone, the static pointer would keep sending the record's register slots to the device
    // object from before the load.
    lomhost::CurrentDevice() = Device(); // the host was loaded again with the switch
    DebugCapture debug(KEP_DEBUG_SHARED_CODE);
    EXPECT_EQ(FUMO_ERR_CONFIG, fumo_acquire_swflag_rux8lan(Hw()));
    EXPECT_NE(std::string::npos, debug.Text().find("fumo_acquire_swflag_rux8lan: SW has already locked the resource.\n"));
    EXPECT_NE(std::string::npos, debug.Text().find("Shared code requesting mutex release, we ignore\n"));
    uint8_t address[6] = {0x00, 0x1B, 0x21, 0x12, 0x34, 0x56};
    EXPECT_EQ(FUMO_ERR_CONFIG, fumo_rar_set(Hw(), address, 1));
    EXPECT_NE(std::string::npos, debug.Text().find("fumo_rar_set_vog2lan: Failed to write receive address at index 1\n"));
    // The low half of the shared entry stays zero; a write that went through would have left
    // 0x12211B00 there.
    EXPECT_EQ(0u, Reg(0x5438));
    // The subtraction is unsigned, so a release too many wraps to a huge number and fails just
    // like a taking too many. Only the counts are compared, without the held check of
    // ExpectFlagGivenBack, because the fault keeps the flag with the firmware.
    EXPECT_EQ(0u, SimFw1LomCountsOf(Device()).flagTaken - SimFw1LomCountsOf(Device()).flagReleased -
                      SimFw1LomCountsOf(Device()).resets);
}

// ---- Receive addresses ---------------------------------------------------------------

TEST_F(FumoLomMac, TheFirmwaresLockCountDecidesWhichSharedAddressesAreWritten)
{
    uint8_t address[6] = {0x00, 0x1B, 0x21, 0x12, 0x34, 0x56};
    // With a count of 0 nothing is locked and just the table size limits the index: 12 entries end
    // at index 11, so 12 is refused. A count of 1 locks the shared entries altogether. With 3 the
    // indices up to 3 stay writable and 4 is the first refused one.
    struct Case {
        uint32_t Locks;
        std::vector<uint32_t> Allowed;
        std::vector<uint32_t> Refused;
    } cases[] = {
        {0, {1, 2, 11}, {12}},
        {1, {}, {1, 2, 3}},
        {3, {1, 2, 3}, {4, 5}},
    };
    ASSERT_NO_FATAL_FAILURE(Bring(fumo_vog_dro));
    ASSERT_EQ(FUMO_SUCCESS, m_setup);
    for (const Case &c : cases) {
        SCOPED_TRACE("lock count " + std::to_string(c.Locks));
        ASSERT_TRUE(SimFw1LomSetRarLocks(Device(), c.Locks));
        for (uint32_t index : c.Allowed) {
            EXPECT_EQ(FUMO_SUCCESS, fumo_rar_set(Hw(), address, index)) << index;
            // The address goes in with its first byte lowest: 00 1B 21 12 gives 0x12211B00, and 34
            // 56 gives 0x5634 with the valid bit 31 on top. Entries are 8 bytes apart, so entry 11
            // lies at 0x5458 and 0x545C.
            EXPECT_EQ(0x12211B00u, Reg(0x5400 + 8 * index));
            EXPECT_EQ(0x80005634u, Reg(0x5404 + 8 * index));
        }
        for (uint32_t index : c.Refused) {
            EXPECT_EQ(FUMO_ERR_CONFIG, fumo_rar_set(Hw(), address, index)) << index;
        }
        // Entry 0 is the host's own and never takes the flag.
        const uint32_t taken = SimFw1LomCountsOf(Device()).flagTaken;
        EXPECT_EQ(FUMO_SUCCESS, fumo_rar_set(Hw(), address, 0));
        EXPECT_EQ(taken, SimFw1LomCountsOf(Device()).flagTaken);
        EXPECT_EQ(0x80005634u, Reg(0x5404));
    }
    ExpectFlagGivenBack();
}

TEST_F(FumoLomMac, TheReceiveAddressCrcIsTheEthernetCrc)
{
    uint8_t address[6] = {0x00, 0x1B, 0x21, 0x12, 0x34, 0x56};
    // The function gets nothing but the address, so no host is brought up. The fixed number
    // matters because the jumbo test compares the register with this same function and would not
    // notice a wrong CRC.
    EXPECT_EQ(0x98FCBF43u, fumo_calc_rx_da_crc(address));
}

// ---- Link set-up and the edge cases of the workarounds ---------------------------------

TEST_F(FumoLomMac, LinkEdgeCases)
{
    ASSERT_NO_FATAL_FAILURE(Bring(fumo_vog_dro));
    ASSERT_EQ(FUMO_SUCCESS, m_setup);
    fumo_hw *hw = Hw();
    // The link check does nothing while get-link-status is clear.
    hw->mac.get_link_status = 0;
    // The record of writes is emptied first, since the check below wants no write at all and would
    // trip over any left from the bring-up.
    SimFw1PhyClearWrites(Device());
    EXPECT_EQ(FUMO_SUCCESS, fumo_check_for_link(hw));
    EXPECT_TRUE(SimFw1PhyWrites(Device()).empty());
    // Platform power management with link needs the frame size.
    hw->mac.max_frame_size = 0;
    DebugCapture debug(KEP_DEBUG_SHARED_CODE);
    // A frame size of 0 counts as not set and is refused rather than used in the calculation.
    EXPECT_EQ(FUMO_ERR_CONFIG, fumo_platform_pm_vog_dro(hw, true));
    EXPECT_NE(std::string::npos, debug.Text().find("fumo_platform_pm_vog_dro: max_frame_size not set.\n"));
    // Without link only the requirement bit goes out.
    EXPECT_EQ(FUMO_SUCCESS, fumo_platform_pm_vog_dro(hw, false));
    // The whole register is compared, so bit 30 stands alone; the refused call before it must not
    // have left a value behind either.
    EXPECT_EQ(0x40000000u, Reg(0x00F8));
    EXPECT_EQ(0x1001u, Reg(0x00F0) & 0x1001u);
    // The jumbo workaround below MAC type 23 touches nothing.
    hw->mac.type = fumo_voglan;
    // Only the type in the record was changed; the simulated device is still a fumo_vog_dro. The
    // two no longer agree from here on, so steps that need a matching pair have to come before
    // this one.
    SimFw1PhyClearWrites(Device());
    EXPECT_EQ(FUMO_SUCCESS, fumo_brn_jumbo_workaround_rux8lan(hw, true));
    EXPECT_TRUE(SimFw1PhyWrites(Device()).empty());
    EXPECT_EQ(0u, Reg(0x5F04));
}

TEST_F(FumoLomMac, TheD3LowPowerLinkUpNeedsASlowSpeedAdvertised)
{
    ASSERT_NO_FATAL_FAILURE(Bring(fumo_rux8lan, "phy_id = 0x04B10060\n"));
    ASSERT_EQ(FUMO_SUCCESS, m_setup);
    // The phy_id line makes this a different PHY from the one the type has by default. Stopping
    // here keeps the cases from testing another PHY's operation.
    ASSERT_EQ(FUMO_PHY_TYPE_KYT3, Hw()->phy.type);
    // Bits 0 and 1 decide between these rows: 0x2F and 0x03 contain them, while 0x20 and 0x0C do
    // not.
    struct Case {
        uint16_t Advertised;
        bool Entered;
    } cases[] = {{0x20, false}, {0x2F, true}, {0x03, true}, {0x0C, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Advertised);
        // Cleared for each row, because a refused request still returns success and leaves the
        // register alone. Otherwise the bit set by the 0x03 row would still be there when 0x0C
        // expects it clear.
        Put(0x0F10, 0);
        Hw()->phy.autoneg_advertised = c.Advertised;
        EXPECT_EQ(FUMO_SUCCESS, fumo_set_d3_lplu_state(Hw(), true));
        EXPECT_EQ(c.Entered ? 0x4u : 0u, Reg(0x0F10) & 0x4u);
    }
}

TEST_F(FumoLomMac, K1FollowsTheNvmFlagWhenTheLinkIsDown)
{
    for (const bool k1 : {false, true}) {
        SCOPED_TRACE(k1 ? "K1 on in NVM" : "K1 off in NVM");
        ASSERT_NO_FATAL_FAILURE(Bring(fumo_voglan));
        ASSERT_EQ(FUMO_SUCCESS, m_setup);
        // Start makes a new record for each round, so the flag can only be set after Bring. It is
        // put straight into the record, which saves changing the flash.
        Hw()->dev_spec.rux8lan.k1_enable = k1 ? 1 : 0;
        ASSERT_EQ(FUMO_SUCCESS, fumo_k1_gig_workaround_zbt(Hw(), false));
        // The PHY value depends on the link alone and is the same in both rounds: 0x4100 without
        // link against the 0x0100 that the script test expects with link, a difference of bit 14.
        EXPECT_EQ(0x4100u, Phy(770, 19));
        uint16_t trlw = 0;
        ASSERT_TRUE(SimFw1TrlwRegister(Device(), 7, &trlw));
        EXPECT_EQ(k1 ? 0x2u : 0u, trlw & 0x2u);
        ExpectFlagGivenBack();
        TearDown();
        SetUp();
    }
}

TEST_F(FumoLomMac, TheJumboWorkaroundSetsAndUndoesItsMacAndPhySettings)
{
    ASSERT_NO_FATAL_FAILURE(Bring(fumo_vog2lan));
    ASSERT_EQ(FUMO_SUCCESS, m_setup);
    uint8_t address[6] = {0x00, 0x1B, 0x21, 0x12, 0x34, 0x56};
    // Entry 0 must be filled before the workaround is switched on, which takes both the CRC and
    // the wake-up page copy from the receive addresses.
    ASSERT_EQ(FUMO_SUCCESS, fumo_rar_set(Hw(), address, 0));
    ASSERT_EQ(FUMO_SUCCESS, fumo_brn_jumbo_workaround_rux8lan(Hw(), true));
    EXPECT_EQ(fumo_calc_rx_da_crc(address), Reg(0x5F50));
    EXPECT_EQ(0x04000000u, Reg(0x0100) & 0x04000000u);
    // The mask takes bits 14 to 17; 0x38000 shifted down by 14 is 0xE, so bit 14 must be clear and
    // the three above it set.
    EXPECT_EQ(0x38000u, Reg(0x5F04) & 0x3C000u);
    EXPECT_EQ(0xF100u, Phy(776, 23));
    // The mask takes bits 2 to 11, and 0x7C shifted down by 2 is 31.
    EXPECT_EQ(0x007Cu, Phy(776, 20) & 0x0FFCu);
    // Entry 0 copied into the wake-up page: low word, high word, valid.
    EXPECT_EQ(0x1B00u, SimFw1PhyWakeupRegister(Device(), 16));
    // The 32-bit registers are cut into 16-bit halves, low half first: 0x12211B00 becomes 0x1B00
    // and 0x1221, and 0x80005634 becomes 0x5634 and 0x8000.
    EXPECT_EQ(0x1221u, SimFw1PhyWakeupRegister(Device(), 17));
    EXPECT_EQ(0x5634u, SimFw1PhyWakeupRegister(Device(), 18));
    EXPECT_EQ(0x8000u, SimFw1PhyWakeupRegister(Device(), 19));
    EXPECT_EQ(0u, Phy(769, 20) & 0x4000u);
    ASSERT_EQ(FUMO_SUCCESS, fumo_brn_jumbo_workaround_rux8lan(Hw(), false));
    EXPECT_EQ(0u, Reg(0x0100) & 0x04000000u);
    EXPECT_EQ(0u, Reg(0x5F04) & 0x3C000u);
    // Undoing does not mean zero for the PHY: this register goes from 0xF100 to 0x7E00, while the
    // MAC fields above are cleared.
    EXPECT_EQ(0x7E00u, Phy(776, 23));
    EXPECT_EQ(0x2000u, Phy(769, 16) & 0x2000u);
    ExpectFlagGivenBack();
}

TEST_F(FumoLomMac, EeeIsEnabledForTheSpeedsBothEndsAdvertise)
{
    // A speed counts when both ends offer it: 0x0006 and 0x0004 share bit 2, which gives 0x4000.
    // Sharing bit 1 gives 0x2000, but only if the partner's base page has 0x0100; without it the
    // bit is also dropped from the stored abilities, 0x0002 becoming 0. With nothing in common the
    // stored value stays 0x0002.
    struct Case {
        const char *Name;
        uint16_t Advertised, Partner, PartnerBase;
        uint16_t Lpi;           // low-power idle bits 14-13
        uint16_t StoredPartner; // the partner's abilities the record keeps
    } cases[] = {
        {"both gigabit", 0x0006, 0x0004, 0x0000, 0x4000, 0x0004},
        {"both 100 with 100 full", 0x0006, 0x0002, 0x0100, 0x2000, 0x0002},
        {"both 100 without 100 full", 0x0006, 0x0002, 0x0000, 0x0000, 0x0000},
        {"nothing in common", 0x0004, 0x0002, 0x0100, 0x0000, 0x0002},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_NO_FATAL_FAILURE(Bring(fumo_vog_26));
        ASSERT_EQ(FUMO_SUCCESS, m_setup);
        fumo_hw *hw = Hw();
        // The locked writes expect the caller to hold the flag, so one acquire covers the three of
        // them. They plant what autonegotiation would have left: the own abilities, the partner's,
        // and the partner's base page in register 5.
        ASSERT_EQ(FUMO_SUCCESS, fumo_acquire_phy(hw));
        ASSERT_EQ(FUMO_SUCCESS, fumo_write_emi_reg_locked(hw, 0x8001, c.Advertised));
        ASSERT_EQ(FUMO_SUCCESS, fumo_write_emi_reg_locked(hw, 0x8002, c.Partner));
        ASSERT_EQ(FUMO_SUCCESS, hw->phy.ops.write_reg_locked(hw, 5, c.PartnerBase));
        fumo_release_phy(hw);
        ASSERT_EQ(FUMO_SUCCESS, fumo_set_eee_voglan(hw));
        EXPECT_EQ(c.Lpi, Phy(772, 20) & 0x6000u);
        EXPECT_EQ(c.StoredPartner, hw->dev_spec.rux8lan.eee_lp_ability);
        ExpectFlagGivenBack();
        TearDown();
        SetUp();
    }
}

} // namespace
