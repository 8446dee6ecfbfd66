// The diagnostics engine's register and EEPROM self-tests on a simulated
// 40-gigabit adapter: the register pattern test passes on its register
// file and fails under a stuck bit; the EEPROM test checks the Shadow RAM
// checksum word against the checksum the family computes.
#include <gtest/gtest.h>

#include <string>

#include "diag_selftest_checks.h"
#include "dorv_i.h"
#include "dorv_module_fixture.h"
#include "sim_host.h"

namespace {

// A block of registers without side effects, which the emulator keeps as
// written.
constexpr uint32_t kBlock = 0x00270000;
constexpr uint32_t kBlockRegisters = 13;
constexpr uint32_t kChecksumWord = 0x3F;

class DorvDiagSelfTest : public DorvModuleTest {
protected:
    BROX_ADAPTER_NODE *Node()
    {
        EXPECT_EQ(0u, Open(DORV_INIT_NVM_ANY));
        node_ = DiagNodeOf(Handle());
        return node_.get();
    }
    static SimDevice *Device() { return SimDeviceOf(SimHostCurrent().adapters.at(0)); }
    std::unique_ptr<BROX_ADAPTER_NODE> node_;
};

TEST_F(DorvDiagSelfTest, RegisterAndEepromTestsPass)
{
    BROX_ADAPTER_NODE *node = Node();
    ExpectRegisterPatternPasses(node, Device(), kBlock, kBlockRegisters);
    ExpectEepromTestFollowsTheChecksum(node, kChecksumWord, kChecksumWord - 1);
}

class DorvDiagSelfTestStuck : public DorvDiagSelfTest {
    std::string Faults() const override
    {
        return "port0.stuck_register_bit = " + std::to_string(DiagStuckRegisterOf(kBlock)) + "\n";
    }
};
TEST_F(DorvDiagSelfTestStuck, AStuckBitFailsThePatternTest)
{
    ExpectStuckBitFailsThePatternTest(Node(), Device(), kBlock, kBlockRegisters);
}

} // namespace
