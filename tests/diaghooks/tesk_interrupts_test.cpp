// The 10-gigabit interrupt and MSI-X tests through the library's test
// entry on the simulated adapters of the generations: the causes raised
// through EICS show in EICR and deliver their MSI message, the vectors
// deliver their MSI-X messages (raised unmasked on the first generation,
// held pending while masked on the later ones) and auto-clear empties
// EICR; each fault of what a test checks fails it with its status.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "broxtestids.h"
#include "broxtests.h"
#include "debug_capture.h"
#include "diaghooks_fixture.h"
#include "kepdebugcategories.h"
#include "kepregister.h"
#include "kepstatus.h"

namespace {

struct Generation {
    const char *Name; // the adapter's section name
    uint8_t Bus;
};
constexpr Generation kGenerations[] = {
    {"j21", kBusTeskJ21}, {"j23", kBusTeskJ23}, {"j46", kBusTeskJ46}, {"j63", kBusTeskJ63}};

// The vectors the 10-gigabit MAC gives the test: one per queue cause.
constexpr uint32_t kVectors = 16;
constexpr uint32_t kEntryDwords = 4;

class TeskInterruptTests : public DiagHooksTest {
protected:
    std::string MoreAdapters() const override
    {
        if (fault_.empty()) {
            return std::string();
        }
        std::string text = "\n[faults]\n";
        for (const Generation &generation : kGenerations) {
            text += std::string(generation.Name) + "." + fault_ + "\n";
        }
        return text;
    }
    void Restart(const std::string &Fault)
    {
        TearDown();
        fault_ = Fault;
        SetUp();
    }
    KEP_STATUS Run(BROX_ADAPTER_NODE *Node, uint64_t Id)
    {
        int32_t stop = 0;
        DebugCapture capture(KEP_DEBUG_DIAG);
        const KEP_STATUS status = BroxPerformDiagnosticTest(Node, nullptr, 0, Id, &stop, nullptr, nullptr);
        text_ = capture.Text();
        return status;
    }
    static std::vector<uint32_t> Table(BROX_ADAPTER_NODE *Node)
    {
        std::vector<uint32_t> dwords(kVectors * kEntryDwords);
        for (uint32_t d = 0; d < dwords.size(); d++) {
            EXPECT_EQ(KEP_SUCCESS, KepReadMsixTable32(Node->AdapterHandle, d, &dwords[d]));
        }
        return dwords;
    }
    std::string text_;
    std::string fault_;
};

TEST_F(TeskInterruptTests, InterruptTestDeliversEachCauseAsAnMsiMessageAndFailsUnderItsFaults)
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
        for (const Generation &generation : kGenerations) {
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

TEST_F(TeskInterruptTests, MsixTestDeliversEveryVectorAndRestoresTheTableAndFailsUnderItsFaults)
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
        for (const Generation &generation : kGenerations) {
            SCOPED_TRACE(std::string(generation.Name) + " " + c.fault);
            const bool first = generation.Bus == kBusTeskJ21;
            const bool fails = first ? c.firstFails : c.laterFails;
            BROX_ADAPTER_NODE *node = Open(generation.Bus);
            ASSERT_NE(nullptr, node);
            const std::vector<uint32_t> before = Table(node);
            EXPECT_EQ(fails ? BROX_STATUS_INTERRUPT_TEST_FAILED : KEP_SUCCESS, Run(node, BROX_TEST_MSIX_INTERRUPTS))
                << text_;
            EXPECT_EQ(before, Table(node));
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

} // namespace
