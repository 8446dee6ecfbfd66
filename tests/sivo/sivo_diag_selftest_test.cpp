// The diagnostics engine's register and EEPROM self-tests on a simulated
// 100-gigabit adapter: the register pattern test passes on its register
// file and fails under a stuck bit; the EEPROM test checks the Shadow RAM
// checksum word against the checksum the family computes.
#include <gtest/gtest.h>

#include <string>

#include "diag_selftest_checks.h"
#include "sivo_brought_up.h"

namespace {

// A block of registers without side effects, which the emulator keeps as
// written.
constexpr uint32_t kBlock = 0x00400000;
constexpr uint32_t kBlockRegisters = 13;
constexpr uint32_t kChecksumWord = 0x3F;
// The words just below the checksum are read-only to a tool.
constexpr uint32_t kFirstWritableWord = 0x10;

class SivoDiagSelfTest : public SivoBroughtUp {
protected:
    BROX_ADAPTER_NODE *Node()
    {
        node_ = DiagNodeOf(handle_);
        return node_.get();
    }
    std::unique_ptr<BROX_ADAPTER_NODE> node_;
};

TEST_F(SivoDiagSelfTest, RegisterAndEepromTestsPass)
{
    BROX_ADAPTER_NODE *node = Node();
    ExpectRegisterPatternPasses(node, SivoSimDevice(), kBlock, kBlockRegisters);
    ExpectEepromTestFollowsTheChecksum(node, kChecksumWord, kFirstWritableWord);
}

class SivoDiagSelfTestStuck : public SivoDiagSelfTest {
    std::string ExtraAdapterKeys() const override
    {
        return "\n[faults]\nport0.stuck_register_bit = " + std::to_string(DiagStuckRegisterOf(kBlock)) + "\n";
    }
};
TEST_F(SivoDiagSelfTestStuck, AStuckBitFailsThePatternTest)
{
    ExpectStuckBitFailsThePatternTest(Node(), SivoSimDevice(), kBlock, kBlockRegisters);
}

} // namespace
