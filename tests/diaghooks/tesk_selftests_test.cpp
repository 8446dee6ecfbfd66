// The 10-gigabit family's hardware self-tests through the library's test
// entry on the simulated adapters of each MAC generation: each passes on
// the emulated hardware, and fails with its status under the fault switch
// that breaks what it checks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "broxtests.h"
#include "debug_capture.h"
#include "kepdebugcategories.h"
#include "broxtestids.h"
#include "kepadminq.h"
#include "kepeeprom.h"
#include "kepfunctiontable.h"
#include "kepregister.h"
#include "diaghooks_fixture.h"
#include "kepstatus.h"
#include "sim_device.h"
#include "sim_fw10_j63.h"
#include "sim_fw_common.h"
#include "sim_host.h"
#include "tesk_i.h"
#include "tesk_j63_security.h"

namespace {

struct Generation {
    const char *Name;  // the adapter's section name
    uint8_t Bus;
};
constexpr Generation kGenerations[] = {
    {"j21", kBusTeskJ21}, {"j23", kBusTeskJ23}, {"j46", kBusTeskJ46}, {"j47", kBusTeskJ47}, {"j63", kBusTeskJ63},
};

// A J47EM-X beside the fixture's adapters, and a J46 and a J47 with room
// in their flash for two Shadow RAM banks.
constexpr uint8_t kBusJ47EmX = 0x75;
constexpr uint8_t kBusJ46Banks = 0x76;
constexpr uint8_t kBusJ47Banks = 0x77;
constexpr char kTwoBanks[] = "nvm_size = 0x120000\n";
// A J46 of the first revision commits a Shadow RAM in sector 1 twice.
constexpr char kLaterRevision[] = "revision = 0x01\n";

// A register every generation's script writes whole: the interrupt
// auto-clear register.
constexpr uint32_t kWholeRegister = 0x810;

// The packet buffers the packet-buffer tests cover: 16 KB of each, which
// the tests walk in a fraction of the time the whole buffers take (the
// emulator's buffers are the same everywhere).
constexpr uint32_t kCoveredBufferBytes = 0x4000;
void CoverPartOfTheBuffers(BROX_ADAPTER_NODE *Node)
{
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Node->AdapterHandle);
    ASSERT_NE(nullptr, interface);
    interface->RxPacketBufferSize = kCoveredBufferBytes;
    interface->TxPacketBufferSize = kCoveredBufferBytes;
}

// The host with the fault lines given to every 10-gigabit adapter.
class TeskSelfTests : public DiagHooksTest {
protected:
    std::string MoreAdapters() const override
    {
        std::string text = DiagAdapterSection("j47emx", "10g", kBusJ47EmX, "0x15AB", "teskn") +
                           DiagAdapterSection("j46banks", "10g", kBusJ46Banks, "0x1528", "teskn") + kTwoBanks +
                           kLaterRevision +
                           DiagAdapterSection("j47banks", "10g", kBusJ47Banks, "0x1563", "teskn") + kTwoBanks;
        if (fault_.empty()) {
            return text;
        }
        text += "\n[faults]\n";
        for (const Generation &generation : kGenerations) {
            text += std::string(generation.Name) + "." + fault_ + "\n";
        }
        for (const char *name : {"j47emx", "j46banks", "j47banks"}) {
            text += std::string(name) + "." + fault_ + "\n";
        }
        return text;
    }
    // Restarts the host with the fault line ("name = value") on every adapter.
    void Restart(const std::string &Fault)
    {
        TearDown();
        fault_ = Fault;
        SetUp();
    }
    // Runs a test through the dispatcher; its diagnostics output goes to text_.
    KEP_STATUS Run(BROX_ADAPTER_NODE *Node, uint64_t Id)
    {
        int32_t stop = 0;
        DebugCapture capture(KEP_DEBUG_DIAG);
        const KEP_STATUS status = BroxPerformDiagnosticTest(Node, nullptr, 0, Id, &stop, nullptr, nullptr);
        text_ = capture.Text();
        return status;
    }
    std::string text_;
    std::string fault_;
};

TEST_F(TeskSelfTests, RegisterScriptsPassOnEveryGenerationAndFailOnAStuckBit)
{
    for (const bool stuck : {false, true}) {
        char line[64];
        std::snprintf(line, sizeof line, "stuck_register_bit = 0x%x", kWholeRegister);
        ASSERT_NO_FATAL_FAILURE(Restart(stuck ? line : ""));
        for (const Generation &generation : kGenerations) {
            SCOPED_TRACE(std::string(generation.Name) + (stuck ? " with a stuck bit" : ""));
            BROX_ADAPTER_NODE *node = Open(generation.Bus);
            ASSERT_NE(nullptr, node);
            uint32_t failing = 0;
            int32_t stop = 0;
            EXPECT_EQ(stuck ? BROX_STATUS_REGISTER_TEST_FAILED : KEP_SUCCESS,
                      node->Functions.FuncTestRegisters(node, &failing, &stop));
            EXPECT_EQ(stuck ? kWholeRegister : 0u, failing);
            EXPECT_EQ(stuck ? BROX_STATUS_REGISTER_TEST_FAILED : KEP_SUCCESS, Run(node, BROX_TEST_REGISTER));
            (void)BroxReleaseAdapter(node);
        }
    }
}

// The memory shorts and ECC tests through their own slots on every
// generation: sound buffers pass; a short between two bits of one dword
// fails the memory shorts test, ECC test registers without effect fail the
// ECC test (which the first generation has not). The ECC test resets the
// adapter first and so covers the whole buffers.
TEST_F(TeskSelfTests, MemoryShortsAndEccTestsPassOnSoundBuffersAndFailUnderTheirFaults)
{
    const struct {
        const char *fault;
        bool shorts, ecc;  // whether each fails
    } cases[] = {
        {"", false, false},
        {"fifo_short = 9", true, false},
        {"fifo_ecc_off = yes", false, true},
    };
    for (const auto &c : cases) {
        ASSERT_NO_FATAL_FAILURE(Restart(c.fault));
        for (const Generation &generation : kGenerations) {
            SCOPED_TRACE(std::string(generation.Name) + " " + c.fault);
            BROX_ADAPTER_NODE *node = Open(generation.Bus);
            ASSERT_NE(nullptr, node);
            ASSERT_NO_FATAL_FAILURE(CoverPartOfTheBuffers(node));
            ASSERT_EQ(2 * kCoveredBufferBytes, KepGetFifoSize(node->AdapterHandle));
            uint32_t result = 0;
            EXPECT_EQ(c.shorts ? BROX_STATUS_FIFO_TEST_FAILED : KEP_SUCCESS,
                      node->Functions.FuncTestMemoryShorts(node, &result));
            if (generation.Bus == kBusTeskJ21) {
                EXPECT_EQ(nullptr, node->Functions.FuncTestEcc);
            } else {
                EXPECT_EQ(c.ecc ? BROX_STATUS_FIFO_TEST_FAILED : KEP_SUCCESS,
                          node->Functions.FuncTestEcc(node, &result));
            }
            (void)BroxReleaseAdapter(node);
        }
    }
}

// The FIFO test through the dispatcher on the whole buffers of a J46: the
// pattern, memory shorts and ECC tests pass in turn; the shorted dword,
// which the fixed patterns do not see, fails it.
TEST_F(TeskSelfTests, FifoTestRunsThePatternShortsAndEccTestsOverTheWholeBuffers)
{
    for (const bool shorted : {false, true}) {
        ASSERT_NO_FATAL_FAILURE(Restart(shorted ? "fifo_short = 9" : ""));
        SCOPED_TRACE(shorted ? "a shorted dword" : "sound buffers");
        BROX_ADAPTER_NODE *node = Open(kBusTeskJ46);
        ASSERT_NE(nullptr, node);
        EXPECT_EQ(shorted ? BROX_STATUS_FIFO_TEST_FAILED : KEP_SUCCESS, Run(node, BROX_TEST_FIFO));
        (void)BroxReleaseAdapter(node);
    }
}

// The EEPROM test on the generations with an EEPROM or a Shadow RAM behind
// registers: it passes on the emulated NVM (a Shadow RAM kept in flash
// also takes the write of its PXE word, which it gets back); a wrong
// checksum word fails it, a word 0 without its signature bits makes the
// EEPROM unconfigured.
TEST_F(TeskSelfTests, EepromTestPassesOnTheNvmAndTellsABadChecksumFromAnUnconfiguredEeprom)
{
    constexpr uint32_t kChecksumWord = 0x3F;
    constexpr uint32_t kPxeWord = 0x30;
    const struct {
        const char *name;
        uint32_t word;      // the word spoiled (none: the NVM as it is)
        uint16_t flip;      // the bits flipped
        KEP_STATUS status;
    } cases[] = {
        {"sound", 0, 0, KEP_SUCCESS},
        {"a wrong checksum word", kChecksumWord, 0x0001, BROX_STATUS_EEPROM_TEST_FAILED},
        {"no signature in word 0", 0, 0x00C0, BROX_STATUS_EEPROM_UNCONFIGURED},
    };
    for (const Generation &generation : kGenerations) {
        if (generation.Bus == kBusTeskJ63) {
            continue;  // the J63's NVM is its firmware's
        }
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(generation.Name) + ", " + c.name);
            ASSERT_NO_FATAL_FAILURE(Restart(""));
            BROX_ADAPTER_NODE *node = Open(generation.Bus);
            ASSERT_NE(nullptr, node);
            KEP_ADAPTER_HANDLE handle = node->AdapterHandle;
            uint16_t pxe = 0;
            ASSERT_EQ(KEP_SUCCESS, KepReadEeprom16(handle, kPxeWord, &pxe));
            if (c.flip != 0) {
                uint16_t word = 0;
                ASSERT_EQ(KEP_SUCCESS, KepReadEeprom16(handle, c.word, &word));
                ASSERT_EQ(KEP_SUCCESS, KepWriteEeprom16(handle, c.word, word ^ c.flip));
                if (c.word != kChecksumWord) {
                    ASSERT_EQ(KEP_SUCCESS, KepUpdateEepromChecksum(handle));
                }
            }
            EXPECT_EQ(c.status, Run(node, BROX_TEST_EEPROM));
            uint16_t after = 0;
            ASSERT_EQ(KEP_SUCCESS, KepReadEeprom16(handle, kPxeWord, &after));
            EXPECT_EQ(pxe, after);
            (void)BroxReleaseAdapter(node);
        }
    }
}

// The Shadow RAM test on the generations that keep it in flash: two
// commits, each into the other bank, pass without a warning and leave the
// bank where it was (with one bank only, they warn and pass); a Shadow RAM
// whose commits never finish fails it.
TEST_F(TeskSelfTests, ShadowRamTestCommitsTwiceIntoAlternateBanksAndFailsWhenCommitsHang)
{
    for (const bool silent : {false, true}) {
        ASSERT_NO_FATAL_FAILURE(Restart(silent ? "eeprom_silent = high" : ""));
        const struct {
            uint8_t bus;
            bool banks;  // two banks the commits alternate between
        } adapters[] = {{kBusTeskJ46, false}, {kBusTeskJ47, false}, {kBusJ47EmX, false},
                        {kBusJ46Banks, true}, {kBusJ47Banks, true}};
        for (const auto &adapter : adapters) {
            SCOPED_TRACE(std::to_string(adapter.bus) + (silent ? " with silent commits" : ""));
            BROX_ADAPTER_NODE *node = Open(adapter.bus);
            ASSERT_NE(nullptr, node);
            EXPECT_EQ(silent ? BROX_STATUS_FLASH_TEST_FAILED : KEP_SUCCESS, Run(node, BROX_TEST_SHADOW_RAM)) << text_;
            if (!silent) {
                EXPECT_NE(std::string::npos, text_.find("Commiting Shadow RAM for the second time"));
                // A flash without a second bank keeps its bank: a warning, not a failure.
                EXPECT_EQ(!adapter.banks, text_.find("warning") != std::string::npos) << text_;
            }
            (void)BroxReleaseAdapter(node);
        }
    }
    // J21 and J23 have no Shadow RAM test.
    BROX_ADAPTER_NODE *node = Open(kBusTeskJ23);
    ASSERT_NE(nullptr, node);
    EXPECT_EQ(nullptr, node->Functions.FuncTestShadowRam);
}

// The autoload check of the J47EM-X: the firmware status and reset counter
// the NVM's autoload leaves pass it; a load that did not run fails it. The
// other generations have no such test.
TEST_F(TeskSelfTests, AutoloadTestPassesAfterTheNvmLoadAndFailsWithoutIt)
{
    for (const bool failed : {false, true}) {
        ASSERT_NO_FATAL_FAILURE(Restart(failed ? "autoload_fail = yes" : ""));
        BROX_ADAPTER_NODE *node = Open(kBusJ47EmX);
        ASSERT_NE(nullptr, node);
        EXPECT_EQ(failed ? BROX_STATUS_REGISTER_TEST_FAILED : KEP_SUCCESS, Run(node, BROX_TEST_NVM_AUTOLOAD)) << text_;
        (void)BroxReleaseAdapter(node);
    }
    for (const Generation &generation : kGenerations) {
        BROX_ADAPTER_NODE *node = Open(generation.Bus);
        ASSERT_NE(nullptr, node);
        EXPECT_EQ(nullptr, node->Functions.FuncTestAutoload) << generation.Name;
        EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, Run(node, BROX_TEST_NVM_AUTOLOAD)) << generation.Name;
        (void)BroxReleaseAdapter(node);
    }
}

// The J63's EEPROM test asks its firmware to verify the Shadow RAM's
// checksum: the emulated NVM passes, a wrong checksum word in the valid
// bank fails it.
TEST_F(TeskSelfTests, J63EepromTestHasTheFirmwareVerifyTheShadowRamChecksum)
{
    for (const bool broken : {false, true}) {
        SCOPED_TRACE(broken ? "a wrong checksum word" : "sound");
        ASSERT_NO_FATAL_FAILURE(Restart(""));
        BROX_ADAPTER_NODE *node = Open(kBusTeskJ63);
        ASSERT_NE(nullptr, node);
        if (broken) {
            SimDevice *device = nullptr;
            for (const SimAdapter &adapter : SimHostCurrent().adapters) {
                if (adapter.bus == kBusTeskJ63) {
                    device = SimDeviceOf(adapter);
                }
            }
            ASSERT_NE(nullptr, device);
            uint8_t word[2] = {};
            ASSERT_TRUE(SimDeviceReadNvm(device, 2 * SIM_FW10_J63_SR_CHECKSUM, word, 2));
            word[0] ^= 0x01;
            ASSERT_TRUE(SimDeviceWriteNvm(device, 2 * SIM_FW10_J63_SR_CHECKSUM, word, 2));
        }
        EXPECT_EQ(broken ? BROX_STATUS_EEPROM_TEST_FAILED : KEP_SUCCESS, Run(node, BROX_TEST_EEPROM)) << text_;
        EXPECT_EQ(broken, text_.find("Checksum validation failed. Error: ") != std::string::npos) << text_;
        (void)BroxReleaseAdapter(node);
    }
}

// The J63's Shadow RAM test commits through its firmware's write-activate
// command (the J63 has no host interface): a Shadow RAM word written
// before the test is in the flash's valid bank after it, and the two
// commits are two write-activates. A firmware whose commit never ends
// fails the first commit.
TEST_F(TeskSelfTests, J63ShadowRamTestCommitsThroughWriteActivateAndFailsWhenTheCommitHangs)
{
    constexpr uint32_t kWord = 0x30;
    constexpr uint16_t kValue = 0x5A3C;
    for (const bool silent : {false, true}) {
        SCOPED_TRACE(silent ? "the commit never ends" : "sound");
        ASSERT_NO_FATAL_FAILURE(Restart(silent ? "eeprom_silent = high" : ""));
        BROX_ADAPTER_NODE *node = Open(kBusTeskJ63);
        ASSERT_NE(nullptr, node);
        SimDevice *device = nullptr;
        for (const SimAdapter &adapter : SimHostCurrent().adapters) {
            if (adapter.bus == kBusTeskJ63) {
                device = SimDeviceOf(adapter);
            }
        }
        ASSERT_NE(nullptr, device);
        uint8_t before[2] = {};
        ASSERT_TRUE(SimDeviceReadNvm(device, 2 * kWord, before, 2));
        ASSERT_NE(kValue, static_cast<uint16_t>(before[0] | before[1] << 8));
        ASSERT_EQ(KEP_SUCCESS, KepWriteEeprom16(node->AdapterHandle, kWord, kValue));
        SimFwClearCommandLog(device);
        EXPECT_EQ(silent ? BROX_STATUS_FLASH_TEST_FAILED : KEP_SUCCESS, Run(node, BROX_TEST_SHADOW_RAM)) << text_;
        uint8_t after[2] = {};
        ASSERT_TRUE(SimDeviceReadNvm(device, 2 * kWord, after, 2));
        if (silent) {
            EXPECT_NE(std::string::npos, text_.find("Shadow RAM test failed: First Shadow RAM commit failed!\n"))
                << text_;
            EXPECT_EQ(1u, SimFwCommandCount(device, SIM_FW10_J63_OP_WRITE_ACTIVATE));
            EXPECT_EQ(0, std::memcmp(before, after, 2));
        } else {
            EXPECT_NE(std::string::npos, text_.find("Commiting Shadow RAM for the second time")) << text_;
            EXPECT_EQ(2u, SimFwCommandCount(device, SIM_FW10_J63_OP_WRITE_ACTIVATE));
            EXPECT_EQ(kValue, static_cast<uint16_t>(after[0] | after[1] << 8));
        }
        (void)BroxReleaseAdapter(node);
    }
}

// The J63's flash security test: a part before its end-of-manufacturing
// fuse passes in the normal flash mode and fails in the debug mode; once
// the fuse is programmed the firmware's version answer decides.
TEST_F(TeskSelfTests, J63FlashSecurityTestChecksTheFlashModeBeforeTheFuseAndTheFirmwareAfter)
{
    const struct {
        const char *name;
        bool debugMode, fused;
        KEP_STATUS status;
    } cases[] = {
        {"normal mode", false, false, KEP_SUCCESS},
        {"debug mode", true, false, BROX_STATUS_FLASH_SECURITY_TEST_FAILED},
        {"fused, debug mode", true, true, KEP_SUCCESS},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(Restart(""));
        BROX_ADAPTER_NODE *node = Open(kBusTeskJ63);
        ASSERT_NE(nullptr, node);
        if (c.fused) {
            // The manufacturing tool's end-of-manufacturing step, below the
            // access layer: the EOM status fuse (0x1001) reads set from then on.
            ASSERT_EQ(KEP_SUCCESS, _KepJ63PerformFuseEom(node->AdapterHandle));
        }
        TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(node->AdapterHandle);
        ASSERT_NE(nullptr, interface);
        interface->State.J63Nvm.FlashSizeBit = c.debugMode;
        EXPECT_EQ(c.status, Run(node, BROX_TEST_NVM_SECURITY)) << text_;
        (void)BroxReleaseAdapter(node);
    }
}

// The interrupt and MSI-X tests: the causes raised through EICS show in
// EICR and deliver their MSI message, the vectors deliver their MSI-X
// messages (raised unmasked on the first generation, held pending while
// masked on the later ones) and auto-clear empties EICR; the MSI-X table
// holds afterwards what it held before.
constexpr Generation kInterruptGenerations[] = {
    {"j21", kBusTeskJ21}, {"j23", kBusTeskJ23}, {"j46", kBusTeskJ46}, {"j63", kBusTeskJ63}};
// The vectors the 10-gigabit MAC gives the test: one per queue cause.
constexpr uint32_t kMsixVectors = 16;
constexpr uint32_t kMsixEntryDwords = 4;
std::vector<uint32_t> MsixTable(BROX_ADAPTER_NODE *Node)
{
    std::vector<uint32_t> dwords(kMsixVectors * kMsixEntryDwords);
    for (uint32_t d = 0; d < dwords.size(); d++) {
        EXPECT_EQ(KEP_SUCCESS, KepReadMsixTable32(Node->AdapterHandle, d, &dwords[d]));
    }
    return dwords;
}

TEST_F(TeskSelfTests, InterruptTestDeliversEachCauseAsAnMsiMessageAndFailsUnderItsFaults)
{
    const struct {
        const char *fault;
        KEP_STATUS status;
        const char *message;
    } kCases[] = {
        {"", KEP_SUCCESS, " MSI Interrupt Test: Pass 30, Setting ICS for bit 40000000\n"},
        {"irq_cause_dead = 7", BROX_STATUS_INTERRUPT_TEST_FAILED,
         " MSI Interrupt Test: Failed. The ICR did not respond to the ICS trigger for bit 128\n"},
        {"msi_lost = yes", BROX_STATUS_INTERRUPT_TEST_FAILED,
         " MSI Interrupt Test: Failed. Message Received/Expected 0000/BEEF\n"},
    };
    for (const auto &c : kCases) {
        ASSERT_NO_FATAL_FAILURE(Restart(c.fault));
        for (const Generation &generation : kInterruptGenerations) {
            SCOPED_TRACE(std::string(generation.Name) + " " + c.fault);
            BROX_ADAPTER_NODE *node = Open(generation.Bus);
            ASSERT_NE(nullptr, node);
            EXPECT_EQ(c.status, Run(node, BROX_TEST_INTERRUPT)) << text_;
            EXPECT_NE(std::string::npos, text_.find("Resetting Adapter to put into known state.\n")) << text_;
            EXPECT_NE(std::string::npos, text_.find(c.message)) << text_;
            // Bit 31 is raised on the first generation only.
            const bool bit31 = text_.find("Setting ICS for bit 80000000") != std::string::npos;
            EXPECT_EQ(c.status == KEP_SUCCESS && generation.Bus == kBusTeskJ21, bit31) << text_;
            (void)BroxReleaseAdapter(node);
        }
    }
}

TEST_F(TeskSelfTests, MsixTestDeliversEveryVectorAndRestoresTheTableAndFailsUnderItsFaults)
{
    const struct {
        const char *fault;
        bool laterFails;  // J23 and later
        bool firstFails;  // J21
    } kCases[] = {
        {"", false, false},
        {"msix_lost = yes", true, true},
        // Only the later generations mask each vector while raising it.
        {"msix_pending_lost = yes", true, false},
    };
    for (const auto &c : kCases) {
        ASSERT_NO_FATAL_FAILURE(Restart(c.fault));
        for (const Generation &generation : kInterruptGenerations) {
            SCOPED_TRACE(std::string(generation.Name) + " " + c.fault);
            const bool first = generation.Bus == kBusTeskJ21;
            const bool fails = first ? c.firstFails : c.laterFails;
            BROX_ADAPTER_NODE *node = Open(generation.Bus);
            ASSERT_NE(nullptr, node);
            const std::vector<uint32_t> before = MsixTable(node);
            EXPECT_EQ(fails ? BROX_STATUS_INTERRUPT_TEST_FAILED : KEP_SUCCESS, Run(node, BROX_TEST_MSIX_INTERRUPTS))
                << text_;
            EXPECT_EQ(before, MsixTable(node));
            EXPECT_NE(std::string::npos, text_.find("Entering 10 Gigabit MSI-X Interrupt Test\n")) << text_;
            if (!first) {
                EXPECT_NE(std::string::npos, text_.find("16 MSIx vectors enabled by PCI-E 0x72 (EEPROM word 0x16)\n"))
                    << text_;
            }
            const std::string ok = " MSI-X Interrupt Test: OK. Message Received/Expected FFFF7FFF/FFFF7FFF\n";
            EXPECT_EQ(!fails, text_.find(ok) != std::string::npos) << text_;
            EXPECT_EQ(fails, text_.find("MSI-X Interrupt Test:  Failed Auto-Clear test.") != std::string::npos ||
                                 text_.find(" MSI-X Interrupt Test: Failed. Message") != std::string::npos)
                << text_;
            (void)BroxReleaseAdapter(node);
        }
    }
}

}  // namespace
