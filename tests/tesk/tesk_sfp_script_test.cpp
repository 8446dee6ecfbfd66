// The NVM's list of PHY initialisation scripts per module type and the J21
// module PHY reset that runs a script on a simulated PHY: which script a
// module type finds, the list's refusals, and the script commands (delay,
// data, start and end of list) with their errors.
#include <gtest/gtest.h>

#include <map>

#include "devicegen_i.h"
#include "kepbringup.h"
#include "sim_phy.h"
#include "tesk_api.h"
#include "tesk_init_test_host.h"
#include "tesk_opened_adapter.h"
#include "tesk_phy.h"
#include "tesk_sfp.h"

namespace {

// NVM words the EEPROM read slot answers in these tests; others fail.
std::map<uint16_t, uint16_t> g_words;

int32_t ReadWord(tesk_hw *, uint16_t offset, uint16_t *data)
{
    auto found = g_words.find(offset);
    if (found == g_words.end()) {
        return TESK_ERR_EEPROM;
    }
    *data = found->second;
    return TESK_SUCCESS;
}

// A list at 0x100 with scripts for module types 1, 6 and 3 (the last
// without data).
void PutList()
{
    g_words = {{TESK_PHY_INIT_OFFSET_NL, 0x100}, {0x101, 1},      {0x102, 0x180}, {0x103, 6},
               {0x104, 0x200},                  {0x105, 3},      {0x106, 0},     {0x107, 0xFFFF}};
}

TEST(TeskSfpInitSequence, ScriptOfTheModuleType)
{
    const struct {
        const char *What;
        uint32_t SfpType;
        uint16_t Pointer; // word 0x2B
        int32_t Status;
        uint16_t ListOffset;
        uint16_t DataOffset;
    } cases[] = {
        {"port-1 optic uses the script of id 6", TESK_SFP_TYPE_1G_SX_CORE1, 0x100, TESK_SUCCESS, 0x104, 0x200},
        {"its own id", TESK_SFP_TYPE_SRLR_CORE1, 0x100, TESK_SUCCESS, 0x104, 0x200},
        {"J21 SR", TESK_SFP_TYPE_SR, 0x100, TESK_SUCCESS, 0x102, 0x180},
        {"listed without data", TESK_SFP_TYPE_DA_CU_CORE0, 0x100, TESK_ERR_SFP_NOT_SUPPORTED, 0x106, 0},
        {"not listed", TESK_SFP_TYPE_ER_CORE0, 0x100, TESK_ERR_SFP_NOT_SUPPORTED, 0, 0}, // looks for 5
        {"unknown module", TESK_SFP_TYPE_UNKNOWN, 0x100, TESK_ERR_SFP_NOT_SUPPORTED, 0, 0},
        {"no module", TESK_SFP_TYPE_NOT_PRESENT, 0x100, TESK_ERR_SFP_NOT_PRESENT, 0, 0},
        {"no list", TESK_SFP_TYPE_SR, 0, TESK_ERR_SFP_NO_INIT_SEQ_PRESENT, 0, 0},
        {"erased pointer", TESK_SFP_TYPE_SR, 0xFFFF, TESK_ERR_SFP_NO_INIT_SEQ_PRESENT, 0, 0},
        {"list past the NVM", TESK_SFP_TYPE_SR, 0x300, TESK_ERR_PHY, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        PutList();
        g_words[TESK_PHY_INIT_OFFSET_NL] = c.Pointer;
        tesk_hw hw = {};
        hw.eeprom.ops.read = ReadWord;
        hw.phy.sfp_type = c.SfpType;
        uint16_t list = 0;
        uint16_t data = 0;
        EXPECT_EQ(c.Status, tesk_get_sfp_init_sequence_offsets(&hw, &list, &data));
        if (c.ListOffset != 0) {
            EXPECT_EQ(c.ListOffset, list);
            EXPECT_EQ(c.DataOffset, data);
        }
    }
    // Device 0x10E1 has no script for direct-attach cables.
    tesk_hw hw = {};
    hw.eeprom.ops.read = ReadWord;
    hw.device_id = TESK_DEV_ID_NO_DA_J21;
    hw.phy.sfp_type = TESK_SFP_TYPE_DA_CU;
    uint16_t list = 0;
    uint16_t data = 0;
    EXPECT_EQ(TESK_ERR_SFP_NOT_SUPPORTED, tesk_get_sfp_init_sequence_offsets(&hw, &list, &data));
}

constexpr char kHost[] = "[host]\nsysname = VMkernel\nvirtual_clock = yes\n"
                         "[adapter j21]\nfamily = 10g\nlocation = 0000:35:00.0\ndevice = 0x10C6\ndriver = teskn\n"
                         "external_phy = mdio\nphy_address = 0\nphy_id = 0x03429050\n";

class TeskSfpScriptSim : public TeskOnSimHost {
protected:
    TeskSfpScriptSim() : TeskOnSimHost(kHost) {}
};

TEST_F(TeskSfpScriptSim, ModulePhyResetRunsTheScript)
{
    const struct {
        const char *What;
        std::map<uint16_t, uint16_t> Script; // from word 0x201 on (0x200 is skipped)
        int32_t Status;
        uint16_t C000;
        uint16_t C001;
    } cases[] = {
        {"delay, data, start of list, end of list",
         {{0x201, 0x0005}, {0x202, 0x1002}, {0x203, 0xC000}, {0x204, 0x1111}, {0x205, 0x2222}, {0x206, 0xF000},
          {0x207, 0xFFFF}},
         TESK_SUCCESS, 0x1111, 0x2222},
        {"bad control type", {{0x201, 0x2000}}, TESK_ERR_PHY, 0, 0},
        {"bad control value", {{0x201, 0x1001}, {0x202, 0xC000}, {0x203, 0x3333}, {0x204, 0xF123}}, TESK_ERR_PHY,
         0x3333, 0},
        {"script cut short", {{0x201, 0x1002}, {0x202, 0xC000}, {0x203, 0x4444}}, TESK_ERR_PHY, 0x4444, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        TeskOpenedAdapter adapter(0x35);
        ASSERT_EQ(KEP_SUCCESS, adapter.Status);
        tesk_hw *hw = adapter.Hw();
        SimPhy *phy = SimPhyFind("j21");
        SimPhyStore(phy, TESK_MDIO_MMD_PMA_PMD, 0xC000, 0);
        SimPhyStore(phy, TESK_MDIO_MMD_PMA_PMD, 0xC001, 0);
        PutList();
        g_words.insert(c.Script.begin(), c.Script.end());
        hw->eeprom.ops.read = ReadWord;
        hw->phy.sfp_type = TESK_SFP_TYPE_SR;
        g_words[0x102] = 0x200; // the SR script
        EXPECT_EQ(c.Status, tesk_reset_phy_nl(hw));
        EXPECT_EQ(c.C000, SimPhyStored(phy, TESK_MDIO_MMD_PMA_PMD, 0xC000));
        EXPECT_EQ(c.C001, SimPhyStored(phy, TESK_MDIO_MMD_PMA_PMD, 0xC001));
    }
}

} // namespace
