// The 40-gigabit register and EEPROM tests through the dispatcher: they
// pass on a healthy adapter of each generation and group, and fail with
// their status when the emulator's register, firmware command or NVM does
// not hold what the test checks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "broxdiag_engine.h"
#include "broxtestids.h"
#include "broxtests.h"
#include "debug_capture.h"
#include "dorv_d_selftests.h"
#include "dorv_d_shared.h"
#include "dorvdiag_fixture.h"
#include "kepdebugcategories.h"
#include "kepeeprom.h"
#include "kepflash.h"
#include "keposspec.h"
#include "kepregister.h"
#include "kepstatus.h"

namespace {

constexpr uint16_t kBankValidBits = 0xC0;
constexpr uint16_t kBankValid = 0x40;
constexpr uint32_t kSecondBank = 0x10000;
constexpr uint32_t kMacAddressWord = 0x0C;
// The adapter line of a board whose Shadow RAM commits alternate the banks.
constexpr char kAlternatingCommits[] = "sr_commit = alternate\n";

TEST_F(DorvDiagTest, TheRegisterInterruptAndEepromTestsPassOnEveryHealthyAdapter)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    for (const DorvDiagAdapter &adapter : kDorvAdapters) {
        SCOPED_TRACE(adapter.Name);
        BROX_ADAPTER_NODE *node = Open(adapter);
        ASSERT_NE(nullptr, node);
        DebugCapture capture(BROX_DEBUG_ENGINE | KEP_DEBUG_FAILURE);
        EXPECT_EQ(KEP_SUCCESS, Run(node, BROX_TEST_REGISTER));
        EXPECT_EQ(KEP_SUCCESS, Run(node, BROX_TEST_EEPROM));
        EXPECT_EQ(KEP_SUCCESS, Run(node, BROX_TEST_INTERRUPT));
        const std::string text = capture.Text();
        EXPECT_NE(std::string::npos, text.find("Entering dorv register test\n"));
        EXPECT_NE(std::string::npos, text.find("Entering dorv register test via AQ command\n"));
        EXPECT_NE(std::string::npos, text.find("Entering _BroxDorvTestEeprom\n"));
        EXPECT_NE(std::string::npos, text.find("Entering _BroxDorvTestAdapterInterrupt\n"));
        EXPECT_EQ(std::string::npos, text.find("failed"));
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
}

// The Shadow RAM test commits twice: the valid mark leaves the first flash
// bank for the second, which takes a copy of the Shadow RAM, and comes back.
TEST_F(DorvDiagTest, TheShadowRamTestMovesTheValidBankWithEachCommitAndBack)
{
    ASSERT_NO_FATAL_FAILURE(Start("", kDorvGen1.Name, kAlternatingCommits));
    {
        BROX_ADAPTER_NODE *node = Open(kDorvGen1);
        ASSERT_NE(nullptr, node);
        ASSERT_NE(nullptr, node->Functions.FuncTestShadowRam);
        KEP_ADAPTER_HANDLE handle = node->AdapterHandle;
        uint16_t before = 0;
        ASSERT_EQ(KEP_SUCCESS, KepReadEeprom16(handle, kMacAddressWord, &before));
        DebugCapture capture(BROX_DEBUG_ENGINE | BROX_DEBUG_ENGINE_FAILURE);
        EXPECT_EQ(KEP_SUCCESS, Run(node, BROX_TEST_SHADOW_RAM));
        const std::string text = capture.Text();
        EXPECT_NE(std::string::npos, text.find("Shadow RAM test: Verifying firmware status."));
        EXPECT_EQ(std::string::npos, text.find("Shadow RAM test failed")) << text;
        uint16_t control = 0;
        ASSERT_EQ(KEP_SUCCESS, KepReadFlash16(handle, 0, &control));
        EXPECT_EQ(kBankValid, control & kBankValidBits);
        uint16_t after = 0;
        ASSERT_EQ(KEP_SUCCESS, KepReadEeprom16(handle, kMacAddressWord, &after));
        EXPECT_EQ(before, after);
        // The first commit copied the Shadow RAM into the second bank, which
        // the second one left without its mark.
        ASSERT_EQ(KEP_SUCCESS, KepReadFlash16(handle, kSecondBank + 2 * kMacAddressWord, &after));
        EXPECT_EQ(before, after);
        ASSERT_EQ(KEP_SUCCESS, KepReadFlash16(handle, kSecondBank, &control));
        EXPECT_NE(kBankValid, control & kBankValidBits);
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
}

struct SelfTestFault {
    const char *Name;
    DorvDiagAdapter Adapter;
    const char *Fault;
    uint64_t TestId;
    KEP_STATUS Status;
    const char *Line;
    const char *Lines;  // the further lines of the adapter's section, when the fault is made of them
};

const SelfTestFault kFaults[] = {
    {"a register bit stuck", kDorvGen1, "dorv0.stuck_register_bit = 0x104000\n", BROX_TEST_REGISTER,
     BROX_STATUS_REGISTER_TEST_FAILED,
     "dorv_diag_reg_pattern_test: reg pattern test failed - reg 0x00104000 pat 0x5a5a5a5a val 0x00005a1b\n", ""},
    {"the debug write refused", kDorvGen1, "dorv0.fw_io_error = 1000\ndorv0.fw_fault_opcode = 0xFF04\n", BROX_TEST_REGISTER,
     BROX_STATUS_REGISTER_TEST_FAILED, "Registers test via AQ failed.\n", ""},
    {"another PHY on the 25-gigabit board", kDorv25G, "", BROX_TEST_REGISTER, BROX_STATUS_REGISTER_TEST_FAILED,
     "PHY registers test failed.\n", "external_phy = qeb\nphy_firmware = 0x0312\nphy_id = 0x01410CC0\n"},
    {"the software interrupt lost", kDorvGen2, "dorvg2.msi_lost = yes\n", BROX_TEST_INTERRUPT,
     BROX_STATUS_INTERRUPT_TEST_FAILED, "MSI Interrupt Test: Failed. No interrupt was fired.\n", "external_phy = mdio\n"},
    {"no backpressure from the transmit FIFO", kDorv25G, "dorv25.fifo_no_backpressure = yes\n", BROX_TEST_FIFO,
     BROX_STATUS_FIFO_TEST_FAILED, "MAC did't get backpressure signal.\n", kDorv25G.Lines},
    {"the Shadow RAM checksum one off", kDorvGen1, "", BROX_TEST_EEPROM, BROX_STATUS_EEPROM_TEST_FAILED,
     "Entering _BroxDorvTestEeprom\n", "eeprom_checksum = broken\n"},
    {"the Shadow RAM commit stuck", kDorvGen1, "dorv0.sr_commit_stuck = yes\n", BROX_TEST_SHADOW_RAM,
     BROX_STATUS_FLASH_TEST_FAILED, "Shadow RAM test failed: ShadowRAM commit failed!\n", kAlternatingCommits},
};

TEST_F(DorvDiagTest, TheSelfTestsFailWithTheirStatusUnderTheirFaults)
{
    for (const SelfTestFault &row : kFaults) {
        SCOPED_TRACE(row.Name);
        ASSERT_NO_FATAL_FAILURE(Start(row.Fault, row.Adapter.Name, row.Lines));
        BROX_ADAPTER_NODE *node = Open(row.Adapter);
        ASSERT_NE(nullptr, node);
        DebugCapture capture(0xFFFFFFFFu);
        EXPECT_EQ(row.Status, Run(node, row.TestId));
        EXPECT_NE(std::string::npos, capture.Text().find(row.Line)) << row.Line;
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
        TearDown();
    }
}

}  // namespace

namespace {

// The FIFO test runs on the 25-gigabit boards, whose burst fills the
// transmit FIFO, and leaves the adapter ready for the next test; the other
// boards have none.
TEST_F(DorvDiagTest, TheFifoTestSeesTheBackpressureOfA25GigabitBoardsBurst)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    for (const DorvDiagAdapter &adapter : kDorvAdapters) {
        SCOPED_TRACE(adapter.Name);
        BROX_ADAPTER_NODE *node = Open(adapter);
        ASSERT_NE(nullptr, node);
        const bool has = std::string(adapter.Name) == kDorv25G.Name;
        DebugCapture capture(BROX_DEBUG_ENGINE);
        EXPECT_EQ(has ? KEP_SUCCESS : KEP_STATUS_NOT_IMPLEMENTED, Run(node, BROX_TEST_FIFO));
        EXPECT_EQ(has, capture.Text().find("FIFO test succeeded.\n") != std::string::npos);
        if (has) {
            // The transmit resources are the adapter's own again: a loopback runs.
            EXPECT_EQ(KEP_SUCCESS, Run(node, BROX_TEST_MAC_LOOPBACK));
        }
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
}

// The interrupt test switches the function to MSI and aims its message at
// a page of its own: the configuration space is as it was afterwards and
// the page is freed.
TEST_F(DorvDiagTest, TheInterruptTestLeavesTheConfigurationSpaceAsItWas)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    BROX_ADAPTER_NODE *node = Open(kDorvGen1);
    ASSERT_NE(nullptr, node);
    std::vector<uint32_t> before(64);
    for (uint32_t i = 0; i < before.size(); i++) {
        ASSERT_EQ(KEP_SUCCESS, _KepOsSpecReadPciConfigDword(&node->DeviceLocation, i, &before[i]));
    }
    EXPECT_EQ(KEP_SUCCESS, Run(node, BROX_TEST_INTERRUPT));
    for (uint32_t i = 0; i < before.size(); i++) {
        uint32_t now = 0;
        ASSERT_EQ(KEP_SUCCESS, _KepOsSpecReadPciConfigDword(&node->DeviceLocation, i, &now));
        EXPECT_EQ(before[i], now) << "dword " << i;
    }
    EXPECT_EQ(nullptr, node->MsiMessagePage);
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

}  // namespace

namespace {

// The MSI-X test says the adapter does not support it, whatever its
// vectors did, and leaves the configuration space and the MSI-X table as
// they were.
TEST_F(DorvDiagTest, TheMsixTestAnswersNotSupportedAndLeavesTheTableAsItWas)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    BROX_ADAPTER_NODE *node = Open(kDorvGen1);
    ASSERT_NE(nullptr, node);
    std::vector<uint32_t> config(64);
    std::vector<uint32_t> table(16);
    for (uint32_t i = 0; i < config.size(); i++) {
        ASSERT_EQ(KEP_SUCCESS, _KepOsSpecReadPciConfigDword(&node->DeviceLocation, i, &config[i]));
    }
    for (uint32_t i = 0; i < table.size(); i++) {
        (void)KepReadMsixTable32(node->AdapterHandle, i, &table[i]);
    }
    DebugCapture capture(BROX_DEBUG_ENGINE);
    EXPECT_EQ(KEP_STATUS_FEATURE_NOT_SUPPORTED, Run(node, BROX_TEST_MSIX_INTERRUPTS));
    EXPECT_NE(std::string::npos, capture.Text().find(" MSIx vectors enabled by PCI-E 0x72 (EEPROM word 0x16)\n"));
    for (uint32_t i = 0; i < config.size(); i++) {
        uint32_t now = 0;
        ASSERT_EQ(KEP_SUCCESS, _KepOsSpecReadPciConfigDword(&node->DeviceLocation, i, &now));
        EXPECT_EQ(config[i], now) << "dword " << i;
    }
    for (uint32_t i = 0; i < table.size(); i++) {
        uint32_t now = 0;
        (void)KepReadMsixTable32(node->AdapterHandle, i, &now);
        EXPECT_EQ(table[i], now) << "table dword " << i;
    }
    EXPECT_EQ(0u, node->MsixVectorCount);
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

}  // namespace

namespace {

// The rows of the register pattern walk take the function's counts: the
// queue pairs for the first, the MSI-X vectors but one for the MSI-X sized
// rows (none with one vector), the table's own counts when a count is 0.
TEST(DorvDiagRegisterRows, TheQueuePairAndMsixSizedRowsTakeTheFunctionsCounts)
{
    const struct {
        uint32_t QueuePairs;
        uint32_t Vectors;
        uint32_t First;
        uint32_t MsixSized;
    } rows[] = {{0, 0, 1, 1}, {64, 129, 64, 128}, {8, 1, 8, 0}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Vectors);
        struct dorv_hw hw = {};
        hw.func_caps.num_tx_qp = row.QueuePairs;
        hw.func_caps.num_msix_vectors = row.Vectors;
        dorv_diag_reg_test_info table[DORV_DIAG_REG_TEST_ROWS];
        dorv_diag_reg_test_rows(&hw, table);
        EXPECT_EQ(row.First, table[0].elements);
        for (uint32_t i : {2u, 3u, 4u, 8u, 9u}) {
            EXPECT_EQ(row.MsixSized, table[i].elements) << "row " << i;
        }
        EXPECT_EQ(3u, table[DORV_DIAG_AQ_TEST_ROW].elements);
        EXPECT_EQ(0x38000u, table[DORV_DIAG_AQ_TEST_ROW].offset);
        EXPECT_EQ(0u, table[DORV_DIAG_REG_TEST_ROWS - 1].offset);
    }
}

}  // namespace

namespace {

// The admin queue test, which the hook table does not install: every peer
// message of both phases comes back as its event; without the events the
// test fails as a failed admin command.
TEST_F(DorvDiagTest, TheAdminQueueTestGetsEachPeerMessageBackAsItsEvent)
{
    for (const bool withheld : {false, true}) {
        SCOPED_TRACE(withheld);
        ASSERT_NO_FATAL_FAILURE(
            Start(withheld ? "dorv0.no_completion_event = 1000\ndorv0.fw_fault_opcode = 0x0803\n" : ""));
        BROX_ADAPTER_NODE *node = Open(kDorvGen1);
        ASSERT_NE(nullptr, node);
        DebugCapture capture(BROX_DEBUG_ENGINE);
        EXPECT_EQ(withheld ? KEP_STATUS_ADMINQ_COMMAND_FAILED : KEP_SUCCESS, _BroxDorvTestAdminQueue(node));
        EXPECT_EQ(withheld, capture.Text().find("ERROR: AQ Loopback phase 1 test failed") != std::string::npos);
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
        TearDown();
    }
}

}  // namespace
