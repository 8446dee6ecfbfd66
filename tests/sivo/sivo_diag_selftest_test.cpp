// The diagnostics engine's register and EEPROM self-tests on a simulated
// 100-gigabit adapter: the register pattern test passes on its register
// file and fails under a stuck bit; the EEPROM test checks the Shadow RAM
// checksum word against the checksum the family computes.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "broxdiag_engine.h"
#include "broxdiag_selftest.h"
#include "kepeeprom.h"
#include "sivo_brought_up.h"

namespace {

// A block of registers without side effects, which the emulator keeps as
// written.
constexpr uint32_t kBlock = 0x00400000;
constexpr uint32_t kBlockRegisters = 13;
constexpr uint32_t kChecksumWord = 0x3F;

class SivoDiagSelfTest : public SivoBroughtUp {
protected:
    BROX_ADAPTER_NODE *Node()
    {
        node_ = std::make_unique<BROX_ADAPTER_NODE>();
        std::memset(node_.get(), 0, sizeof(BROX_ADAPTER_NODE));
        node_->AdapterHandle = handle_;
        return node_.get();
    }
    std::unique_ptr<BROX_ADAPTER_NODE> node_;
};

TEST_F(SivoDiagSelfTest, RegisterAndEepromTestsPass)
{
    BROX_ADAPTER_NODE *node = Node();
    int32_t stop = 0;
    EXPECT_EQ(0u, _BroxRegisterPatternTest(node, kBlock, 0xFFFFFFFFu, 0xFFFFFFFFu, kBlockRegisters, &stop));
    EXPECT_EQ(0xFFFFFFFFu, SimDeviceStoredRegister(SivoSimDevice(), kBlock + 4 * (kBlockRegisters - 1)));
    EXPECT_EQ(KEP_SUCCESS, _BroxGenericTestEeprom(node, kChecksumWord));
    // A word changed without its checksum (the words just below the
    // checksum are read-only; the first writable one from word 0x10 on).
    uint32_t changed = 0x10;
    for (; changed < kChecksumWord; changed++) {
        uint16_t word = 0;
        ASSERT_EQ(KEP_SUCCESS, KepReadEeprom16(node->AdapterHandle, changed, &word));
        if (KepWriteEeprom16(node->AdapterHandle, changed, word ^ 0x0100u) == KEP_SUCCESS) {
            break;
        }
    }
    ASSERT_LT(changed, kChecksumWord);
    EXPECT_EQ(BROX_STATUS_EEPROM_TEST_FAILED, _BroxGenericTestEeprom(node, kChecksumWord));
}

class SivoDiagSelfTestStuck : public SivoDiagSelfTest {
    std::string ExtraAdapterKeys() const override { return "\n[faults]\nport0.stuck_register_bit = 0x400008\n"; }
};
TEST_F(SivoDiagSelfTestStuck, AStuckBitFailsThePatternTest)
{
    BROX_ADAPTER_NODE *node = Node();
    int32_t stop = 0;
    EXPECT_EQ(1u, _BroxRegisterPatternTest(node, kBlock, 0xFFFFFFFFu, 0xFFFFFFFFu, kBlockRegisters, &stop));
    EXPECT_EQ(0x5A5A5A5Bu, SimDeviceStoredRegister(SivoSimDevice(), kBlock + 8));
}

} // namespace
