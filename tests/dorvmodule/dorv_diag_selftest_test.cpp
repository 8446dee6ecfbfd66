// The diagnostics engine's register and EEPROM self-tests on a simulated
// 40-gigabit adapter: the register pattern test passes on its register
// file and fails under a stuck bit; the EEPROM test checks the Shadow RAM
// checksum word against the checksum the family computes.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "broxdiag_engine.h"
#include "broxdiag_selftest.h"
#include "dorv_i.h"
#include "dorv_module_fixture.h"
#include "kepeeprom.h"
#include "sim_device.h"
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
        node_ = std::make_unique<BROX_ADAPTER_NODE>();
        std::memset(node_.get(), 0, sizeof(BROX_ADAPTER_NODE));
        node_->AdapterHandle = Handle();
        return node_.get();
    }
    static SimDevice *Device() { return SimDeviceOf(SimHostCurrent().adapters.at(0)); }
    std::unique_ptr<BROX_ADAPTER_NODE> node_;
};

TEST_F(DorvDiagSelfTest, RegisterAndEepromTestsPass)
{
    BROX_ADAPTER_NODE *node = Node();
    int32_t stop = 0;
    EXPECT_EQ(0u, _BroxRegisterPatternTest(node, kBlock, 0xFFFFFFFFu, 0xFFFFFFFFu, kBlockRegisters, &stop));
    EXPECT_EQ(0xFFFFFFFFu, SimDeviceStoredRegister(Device(), kBlock + 4 * (kBlockRegisters - 1)));
    EXPECT_EQ(KEP_SUCCESS, _BroxGenericTestEeprom(node, kChecksumWord));
    uint16_t word = 0;
    ASSERT_EQ(KEP_SUCCESS, KepReadEeprom16(node->AdapterHandle, kChecksumWord - 1, &word));
    ASSERT_EQ(KEP_SUCCESS, KepWriteEeprom16(node->AdapterHandle, kChecksumWord - 1, word ^ 0x0100u));
    EXPECT_EQ(BROX_STATUS_EEPROM_TEST_FAILED, _BroxGenericTestEeprom(node, kChecksumWord));
}

class DorvDiagSelfTestStuck : public DorvDiagSelfTest {
    std::string Faults() const override { return "port0.stuck_register_bit = 0x270008\n"; }
};
TEST_F(DorvDiagSelfTestStuck, AStuckBitFailsThePatternTest)
{
    BROX_ADAPTER_NODE *node = Node();
    int32_t stop = 0;
    EXPECT_EQ(1u, _BroxRegisterPatternTest(node, kBlock, 0xFFFFFFFFu, 0xFFFFFFFFu, kBlockRegisters, &stop));
    EXPECT_EQ(0x5A5A5A5Bu, SimDeviceStoredRegister(Device(), kBlock + 8));
}

} // namespace
