// The 10-gigabit family's hardware self-tests through the library's test
// entry on the simulated adapters of each MAC generation: each passes on
// the emulated hardware, and fails with its status under the fault switch
// that breaks what it checks.
#include <gtest/gtest.h>

#include <string>

#include "broxtests.h"
#include "broxtestids.h"
#include "diaghooks_fixture.h"
#include "kepstatus.h"

namespace {

struct Generation {
    const char *Name;  // the adapter's section name
    uint8_t Bus;
};
constexpr Generation kGenerations[] = {
    {"j21", kBusTeskJ21}, {"j23", kBusTeskJ23}, {"j46", kBusTeskJ46}, {"j47", kBusTeskJ47}, {"j63", kBusTeskJ63},
};

// A register every generation's script writes whole: the interrupt
// auto-clear register.
constexpr uint32_t kWholeRegister = 0x810;

// The host with the fault lines given to every 10-gigabit adapter.
class TeskSelfTests : public DiagHooksTest {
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
    // Restarts the host with the fault line ("name = value") on every adapter.
    void Restart(const std::string &Fault)
    {
        TearDown();
        fault_ = Fault;
        SetUp();
    }
    KEP_STATUS Run(BROX_ADAPTER_NODE *Node, uint64_t Id)
    {
        int32_t stop = 0;
        return BroxPerformDiagnosticTest(Node, nullptr, 0, Id, &stop, nullptr, nullptr);
    }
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

}  // namespace
