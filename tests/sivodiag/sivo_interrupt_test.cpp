// The 100-gigabit interrupt test through the library's test entry: the
// PF's software interrupt fires in MSI mode on every MAC type, and each
// way the interrupt can misbehave fails the test with its line; the
// function's interrupt configuration is put back afterwards.
#include <gtest/gtest.h>

#include <string>

#include "broxtestids.h"
#include "debug_capture.h"
#include "kepstatus.h"
#include "pci_i.h"
#include "sivodiag_fixture.h"

namespace {

// The function's MSI capability: its message control and message dwords.
constexpr uint32_t kMsiCapabilityDword = 0x40 / 4;

std::vector<uint32_t> MsiCapability(BROX_ADAPTER_NODE *Node)
{
    std::vector<uint32_t> dwords(4);
    for (uint32_t i = 0; i < dwords.size(); i++) {
        EXPECT_EQ(KEP_SUCCESS, KepReadPciConfigDword(Node->DeviceLocation, kMsiCapabilityDword + i, &dwords[i]));
    }
    return dwords;
}

TEST_F(SivoDiagTest, InterruptTestFiresTheSoftwareInterruptAndFailsOnEachMisbehaviour)
{
    const struct {
        const char *name;
        const char *fault; // interrupt_fault value, set on every port
        KEP_STATUS status;
        const char *line;
    } cases[] = {
        {"a sound interrupt", "", KEP_SUCCESS, "Exiting _BroxSivoTestAdapterInterrupt with status 0\n"},
        {"no cause fired", "lost", BROX_STATUS_INTERRUPT_TEST_FAILED,
         "MSI Interrupt Test: Failed. No interrupt was fired.\n"},
        {"a stray cause", "stray", BROX_STATUS_INTERRUPT_TEST_FAILED,
         "MSI Interrupt Test: Failed. There is interrupt which should not be fired, interrupt flags: 0x80000020.\n"},
        {"the trigger left set", "not_cleared", BROX_STATUS_INTERRUPT_TEST_FAILED,
         "MSI Interrupt Test: Failed. PFINT_DYN_CTL0 register should be cleared by HW.\n"},
        {"a cause that survives its read", "sticky", BROX_STATUS_INTERRUPT_TEST_FAILED,
         "MSI Interrupt Test: Failed. PFINT_ICR0 register should be cleared after read.\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::string faults;
        if (c.fault[0] != '\0') {
            for (const SivoPort *port : kSivoPorts) {
                faults += std::string(port->Name) + ".interrupt_fault = " + c.fault + "\n";
            }
        }
        ASSERT_NO_FATAL_FAILURE(Start(faults));
        for (const SivoPort *port : kSivoPorts) {
            SCOPED_TRACE(port->Name);
            BROX_ADAPTER_NODE *node = Open(*port);
            ASSERT_NE(nullptr, node);
            const std::vector<uint32_t> before = MsiCapability(node);
            DebugCapture capture(0xFFFFFFFFu);
            EXPECT_EQ(c.status, Run(node, BROX_TEST_INTERRUPT));
            const std::string text = capture.Text();
            EXPECT_NE(std::string::npos, text.find(c.line)) << text.substr(text.size() > 3000 ? text.size() - 3000 : 0);
            EXPECT_EQ(std::string::npos, text.find("MSI test is unsupported.\n"));
            EXPECT_EQ(before, MsiCapability(node));
            EXPECT_EQ(nullptr, node->MsiMessagePage);
            EXPECT_EQ(KEP_SUCCESS, BroxReleaseAdapter(node));
        }
        TearDown();
    }
}

} // namespace
