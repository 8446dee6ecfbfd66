// The 100-gigabit register and EEPROM tests through the library's test
// entry on an adapter of each MAC type: they pass on the emulated
// registers and Shadow RAM, and fail with their statuses when one of the
// registers reads 0, the Shadow RAM's checksum is wrong, or flash ownership
// cannot be taken.
#include <gtest/gtest.h>

#include <string>

#include "broxtestids.h"
#include "debug_capture.h"
#include "sim_fw100_i.h"
#include "sim_fw_nvm_owner.h"
#include "kepflash.h"
#include "kepmactypes.h"
#include "kepregister.h"
#include "sim_device.h"
#include "sivo_d_tests.h"
#include "sivodiag_fixture.h"

namespace {

constexpr uint32_t kPfState = 0x88000;
constexpr uint32_t kAllRowsPassed = 0xFFFFFFFFu;

size_t Count(const std::string &Text, const std::string &Line)
{
    size_t count = 0;
    for (size_t at = Text.find(Line); at != std::string::npos; at = Text.find(Line, at + 1)) {
        count++;
    }
    return count;
}

// The rows the MAC type's test walks: the high-speed MAC's receive enable
// is not one of the W27's.
size_t RowsOf(const SivoPort &Port) { return Port.MacType == KEP_MAC_TYPE_100G_W27 ? 4 : 5; }

TEST_F(SivoDiagTest, RegisterTestPassesOnEveryMacTypeAndRestoresTheStateRegister)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    for (const SivoPort *port : kSivoPorts) {
        SCOPED_TRACE(port->Name);
        BROX_ADAPTER_NODE *node = Open(*port);
        ASSERT_NE(nullptr, node);
        ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(node->AdapterHandle, kPfState, 0x5));
        DebugCapture capture(0xFFFFFFFFu);
        EXPECT_EQ(KEP_SUCCESS, Run(node, BROX_TEST_REGISTER));
        const std::string text = capture.Text();
        EXPECT_EQ(RowsOf(*port), Count(text, "): OK - READ"));
        EXPECT_EQ(0u, Count(text, "FAILED"));
        EXPECT_NE(std::string::npos, text.find("Result of test of register '<register>' (0x00088000): OK - READ ON "
                                               "ENTRY: 0x00000005 / EXPECTED: 0x0000000F / WRITE: 0x0000000F / "
                                               "WRITTEN: 0x0000000F\n"));
        EXPECT_EQ(port->MacType != KEP_MAC_TYPE_100G_W27, text.find("(0x001E30E0)") != std::string::npos);
        // The state register holds again what it held on entry.
        EXPECT_EQ(0x5u, SimDeviceStoredRegister(Device(*port), kPfState));
        uint32_t last = 0;
        EXPECT_EQ(KEP_SUCCESS, _BroxSivoTestAdapterRegisters(node, &last, nullptr));
        EXPECT_EQ(kAllRowsPassed, last);
        EXPECT_EQ(KEP_SUCCESS, BroxReleaseAdapter(node));
    }
}

// One register reading 0 fails the test on every MAC type that has it; the
// W27's test does not read the receive enable, so it still passes there.
TEST_F(SivoDiagTest, ARegisterReadingZeroFailsTheRegisterTest)
{
    const struct {
        const char *name;
        uint32_t offset;
    } registers[] = {
        {"port_status", 0xB8100}, {"pci_status1", 0x9DA00}, {"vendor_id", 0x9DEC8},
        {"rx_enable", 0x1E30E0},  {"pf_state", kPfState},
    };
    for (const auto &reg : registers) {
        SCOPED_TRACE(reg.name);
        std::string faults;
        for (const SivoPort *port : kSivoPorts) {
            faults += std::string(port->Name) + ".register_reads_zero = " + reg.name + "\n";
        }
        ASSERT_NO_FATAL_FAILURE(Start(faults));
        for (const SivoPort *port : kSivoPorts) {
            SCOPED_TRACE(port->Name);
            BROX_ADAPTER_NODE *node = Open(*port);
            ASSERT_NE(nullptr, node);
            const bool tested = reg.offset != 0x1E30E0 || port->MacType != KEP_MAC_TYPE_100G_W27;
            DebugCapture capture(0xFFFFFFFFu);
            EXPECT_EQ(tested ? BROX_STATUS_REGISTER_TEST_FAILED : KEP_SUCCESS, Run(node, BROX_TEST_REGISTER));
            const std::string text = capture.Text();
            EXPECT_EQ(tested ? 1u : 0u, Count(text, "): FAILED - READ"));
            EXPECT_EQ(RowsOf(*port) - (tested ? 1 : 0), Count(text, "): OK - READ"));
            uint32_t last = 0;
            EXPECT_EQ(tested ? BROX_STATUS_REGISTER_TEST_FAILED : KEP_SUCCESS,
                      _BroxSivoTestAdapterRegisters(node, &last, nullptr));
            EXPECT_EQ(tested ? kPfState : kAllRowsPassed, last);
            EXPECT_EQ(KEP_SUCCESS, BroxReleaseAdapter(node));
        }
        TearDown();
    }
}

TEST_F(SivoDiagTest, RegisterTestRefusesInvalidArguments)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    uint32_t last = 0;
    EXPECT_EQ(KEP_INVALID_PARAMETER, _BroxSivoTestAdapterRegisters(nullptr, &last, nullptr));
    BROX_ADAPTER_NODE *node = Open(kSivoW26);
    ASSERT_NE(nullptr, node);
    EXPECT_EQ(KEP_INVALID_PARAMETER, _BroxSivoTestAdapterRegisters(node, nullptr, nullptr));
    EXPECT_EQ(KEP_SUCCESS, BroxReleaseAdapter(node));
}

// The EEPROM test: the firmware's checksum check, under ownership that the
// test takes and gives back.
TEST_F(SivoDiagTest, EepromTestAsksTheFirmwareToCheckTheShadowRamChecksum)
{
    const struct {
        const char *name;
        const char *fault; // the switch, set on every port
        KEP_STATUS status;
        const char *line; // a line the test logs
    } cases[] = {
        {"a sound Shadow RAM", "", KEP_SUCCESS, "Releasing FLASH ownership\n"},
        {"a wrong checksum word", "sr_checksum_bad = yes", BROX_STATUS_EEPROM_TEST_FAILED,
         "Checksum validation failed. Error: "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::string faults;
        if (c.fault[0] != '\0') {
            for (const SivoPort *port : kSivoPorts) {
                faults += std::string(port->Name) + "." + c.fault + "\n";
            }
        }
        ASSERT_NO_FATAL_FAILURE(Start(faults));
        for (const SivoPort *port : kSivoPorts) {
            SCOPED_TRACE(port->Name);
            BROX_ADAPTER_NODE *node = Open(*port);
            ASSERT_NE(nullptr, node);
            DebugCapture capture(0xFFFFFFFFu);
            EXPECT_EQ(c.status, Run(node, BROX_TEST_EEPROM));
            EXPECT_NE(std::string::npos, capture.Text().find(c.line));
            EXPECT_EQ(KEP_SUCCESS, BroxReleaseAdapter(node));
        }
        TearDown();
    }
}

// Whether a road of this process holds the port's NVM.
bool HeldByThisProcess(const SivoPort &Port)
{
    const SimAdapter &adapter = *SivoDiagTest::Device(Port)->adapter;
    for (uint32_t road : {SIM_FW100_ROAD_CSR, SIM_FW100_ROAD_PF_QUEUE, SIM_FW100_ROAD_TOOLS_QUEUE}) {
        if (SimFwNvmHeldBy(adapter, SimFwAgentName(road), false, SimFw100NowMilliseconds())) {
            return true;
        }
    }
    return false;
}

// Ownership the adapter holds already is used and kept; ownership another
// process's tool holds cannot be taken, and the test then fails with
// "status not set".
TEST_F(SivoDiagTest, EepromTestUsesHeldOwnershipAndFailsWhenAnotherAgentHoldsIt)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    for (const SivoPort *port : kSivoPorts) {
        SCOPED_TRACE(port->Name);
        BROX_ADAPTER_NODE *node = Open(*port);
        ASSERT_NE(nullptr, node);
        ASSERT_EQ(KEP_SUCCESS, KepAcquireFlashOwnership(node->AdapterHandle, false));
        {
            DebugCapture capture(0xFFFFFFFFu);
            EXPECT_EQ(KEP_SUCCESS, Run(node, BROX_TEST_EEPROM));
            EXPECT_EQ(std::string::npos, capture.Text().find("Releasing FLASH ownership\n"));
        }
        // Still held: the test gave back only what it took.
        EXPECT_TRUE(HeldByThisProcess(*port));
        EXPECT_EQ(KEP_SUCCESS, KepReleaseFlashOwnership(node->AdapterHandle));

        // Another process's tool keeps the NVM.
        SimFwNvmOwner other;
        other.agent = "another-process";
        other.grantedMs = SimFw100NowMilliseconds();
        other.holdMs = 2000;
        other.renews = true;
        ASSERT_TRUE(SimFwStoreNvmOwner(*Device(*port)->adapter, other));
        {
            DebugCapture capture(0xFFFFFFFFu);
            EXPECT_EQ(KEP_STATUS_NOT_SET, Run(node, BROX_TEST_EEPROM));
            EXPECT_NE(std::string::npos, capture.Text().find("ERROR: Failed to acquire flash ownership\n"));
        }
        ASSERT_TRUE(SimFwStoreNvmOwner(*Device(*port)->adapter, SimFwNvmOwner()));
        EXPECT_EQ(KEP_SUCCESS, Run(node, BROX_TEST_EEPROM));
        EXPECT_EQ(KEP_SUCCESS, BroxReleaseAdapter(node));
    }
}

} // namespace
