// The bit-banged module I2C bus against the simulated adapter's I2C lines:
// byte reads and writes of the module's ID EEPROM on a J23 (clock and data
// bits only) and on a J47EM_x (output enables and bit-bang enable), the
// retries when no device answers, and the combined 16-bit register access
// of the J47EM_x link device with the checksum bytes the device checks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devicegen_i.h"
#include "kepbringup.h"
#include "kepregister.h"
#include "sim_fw10.h"
#include "tesk_api.h"
#include "tesk_i2c.h"
#include "tesk_init_test_host.h"
#include "tesk_opened_adapter.h"

namespace {

constexpr char kHost[] = "[host]\nsysname = VMkernel\nvirtual_clock = yes\n"
                         "[adapter j23]\nfamily = 10g\nlocation = 0000:41:00.0\ndevice = 0x10FB\ndriver = teskn\n"
                         "module_eeprom = sfp_sr\n"
                         "[adapter j47x]\nfamily = 10g\nlocation = 0000:42:00.0\ndevice = 0x15AB\ndriver = teskn\n"
                         "module_eeprom = sfp_sr\n"
                         "[adapter j23empty]\nfamily = 10g\nlocation = 0000:43:00.0\ndevice = 0x10FB\ndriver = teskn\n"
                         "[adapter j47xempty]\nfamily = 10g\nlocation = 0000:44:00.0\ndevice = 0x15AB\ndriver = teskn\n";

struct Port {
    const char *Name;
    uint8_t Bus;
};
constexpr Port kModulePorts[] = {{"j23", 0x41}, {"j47x", 0x42}};

class TeskI2cSim : public TeskOnSimHost {
protected:
    TeskI2cSim() : TeskOnSimHost(kHost) {}
    static void UsePort0Semaphore(tesk_hw *Hw) { Hw->phy.phy_semaphore_mask = TESK_GSSR_PHY0_SM; }
    static std::string Last(const char *Adapter)
    {
        std::vector<std::string> all = SimFw10I2cTransactions(Adapter);
        return all.empty() ? std::string() : all.back();
    }
};

TEST_F(TeskI2cSim, ByteReadAndWriteOfTheModuleEeprom)
{
    for (const Port &port : kModulePorts) {
        SCOPED_TRACE(port.Name);
        TeskOpenedAdapter adapter(port.Bus);
        ASSERT_EQ(KEP_SUCCESS, adapter.Status);
        tesk_hw *hw = adapter.Hw();
        UsePort0Semaphore(hw);
        struct Case {
            bool Lock;
            uint8_t Offset;
            uint8_t Expected;
            const char *Transaction;
        } reads[] = {
            {true, 0, 0x03, "S A0+ 00+ S A1+ <03 P"},  // SFP identifier
            {false, 3, 0x10, "S A0+ 03+ S A1+ <10 P"}, // 10GBASE-SR
            {true, 39, 0x21, "S A0+ 27+ S A1+ <21 P"}, // last OUI byte
        };
        for (const Case &c : reads) {
            SCOPED_TRACE(c.Offset);
            uint8_t value = 0;
            EXPECT_EQ(TESK_SUCCESS, tesk_read_i2c_byte_generic_int(hw, c.Offset, TESK_I2C_EEPROM_DEV_ADDR, &value, c.Lock));
            EXPECT_EQ(c.Expected, value);
            EXPECT_EQ(c.Transaction, Last(port.Name));
        }
        EXPECT_EQ(TESK_SUCCESS, tesk_write_i2c_byte_generic_int(hw, 0x80, TESK_I2C_EEPROM_DEV_ADDR2, 0x5A, true));
        EXPECT_EQ("S A2+ 80+ 5A+ P", Last(port.Name));
        EXPECT_EQ(0x5A, SimFw10ModuleByte(port.Name, TESK_I2C_EEPROM_DEV_ADDR2, 0x80));
        // Read back through the PHY slots the generic PHY initializer fills.
        uint8_t value = 0;
        EXPECT_EQ(TESK_SUCCESS, tesk_read_i2c_byte(hw, 0x80, TESK_I2C_EEPROM_DEV_ADDR2, &value));
        EXPECT_EQ(0x5A, value);
        // The semaphore is given back after each transaction.
        EXPECT_EQ(TESK_SUCCESS, tesk_acquire_swfw_semaphore(hw, TESK_GSSR_PHY0_SM));
        tesk_release_swfw_semaphore(hw, TESK_GSSR_PHY0_SM);
    }
}

TEST_F(TeskI2cSim, AnUnansweredAddressIsRetriedWithABusClearEachTime)
{
    const struct Case {
        const char *Adapter;
        uint8_t Bus;
        uint8_t Offset;
        bool Probing; // the module type says no module was found yet
        size_t Attempts;
    } cases[] = {
        {"j23empty", 0x43, 3, false, 11},   // older MACs: 10 retries
        {"j47xempty", 0x44, 3, false, 4},   // J47 and later: 3 retries
        {"j47xempty", 0x44, 0, true, 11},   // probing for a module: 10 retries
        {"j47xempty", 0x44, 0, false, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Adapter << " offset " << int(c.Offset) << " probing " << c.Probing);
        TeskOpenedAdapter adapter(c.Bus);
        ASSERT_EQ(KEP_SUCCESS, adapter.Status);
        tesk_hw *hw = adapter.Hw();
        UsePort0Semaphore(hw);
        hw->phy.sfp_type = c.Probing ? TESK_SFP_TYPE_NOT_PRESENT : TESK_SFP_TYPE_UNKNOWN;
        const size_t before = SimFw10I2cTransactions(c.Adapter).size();
        uint8_t value = 0xEE;
        EXPECT_EQ(TESK_ERR_I2C, tesk_read_i2c_byte_generic_int(hw, c.Offset, TESK_I2C_EEPROM_DEV_ADDR, &value, true));
        EXPECT_EQ(0, value);
        const std::vector<std::string> seen = SimFw10I2cTransactions(c.Adapter);
        ASSERT_EQ(before + c.Attempts, seen.size());
        for (size_t i = before; i < seen.size(); i++) {
            // The address is not acknowledged, then nine clocks and a
            // start and stop clear the bus.
            EXPECT_EQ("S A0- S FF- S P", seen[i]);
        }
    }
}

TEST_F(TeskI2cSim, OnesComplementByteSum)
{
    const struct {
        uint8_t A, B, Sum;
    } cases[] = {{0xFF, 0x01, 0x01}, {0x03, 0x23, 0x26}, {0xFF, 0xFF, 0xFF}, {0x00, 0x00, 0x00}, {0x80, 0x80, 0x01}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.A) << "+" << int(c.B));
        EXPECT_EQ(c.Sum, tesk_ones_comp_byte_sum(c.A, c.B));
    }
}

TEST_F(TeskI2cSim, CombinedRegisterReadAndWriteOfTheLinkDevice)
{
    TeskOpenedAdapter adapter(0x42);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    tesk_hw *hw = adapter.Hw();
    UsePort0Semaphore(hw);
    SimFw10SetLinkRegister("j47x", 0x0123, 0xBEEF);

    // Register 0x0123: high 0x03 (read bit set), low 0x23, checksum 0xD9;
    // the device answers the value and its own checksum (0x51).
    uint16_t value = 0;
    EXPECT_EQ(TESK_SUCCESS, tesk_read_i2c_combined_generic_int(hw, SIM_FW10_LINK_DEVICE, 0x0123, &value, true));
    EXPECT_EQ(0xBEEF, value);
    EXPECT_EQ("S BE+ 03+ 23+ D9+ S BF+ <BE <EF <51 <FF P", Last("j47x"));

    // Value 0xFFFF to register 0: the one's-complement sum of 0, 0, 0xFF
    // and 0xFF is 0xFF, so the checksum is 0.
    const struct {
        uint16_t Register;
        uint16_t Value;
        const char *Transaction;
    } writes[] = {
        {0x0000, 0xFFFF, "S BE+ 00+ 00+ FF+ FF+ 00+ P"},
        {0x4E08, 0x1234, "S BE+ 9C+ 08+ 12+ 34+ 15+ P"},
    };
    for (const auto &w : writes) {
        SCOPED_TRACE(w.Register);
        EXPECT_EQ(TESK_SUCCESS, tesk_write_i2c_combined_generic_int(hw, SIM_FW10_LINK_DEVICE, w.Register, w.Value, false));
        EXPECT_EQ(w.Transaction, Last("j47x"));
        EXPECT_EQ(w.Value, SimFw10LinkRegister("j47x", w.Register));
        uint16_t back = 0;
        EXPECT_EQ(TESK_SUCCESS, tesk_read_i2c_combined_generic_int(hw, SIM_FW10_LINK_DEVICE, w.Register, &back, true));
        EXPECT_EQ(w.Value, back);
    }
}

// The access layer's combined I2C operations reach the link device through
// the J47EM_x's link table; a generation without one refuses them.
TEST_F(TeskI2cSim, CombinedOperationsOfTheAccessLayerUseTheLinkTable)
{
    {
        TeskOpenedAdapter adapter(0x42);
        ASSERT_EQ(KEP_SUCCESS, adapter.Status);
        UsePort0Semaphore(adapter.Hw());
        ASSERT_EQ(KEP_SUCCESS, KepWriteI2CCombined(adapter.Handle, 0x4E08, 0x1234, SIM_FW10_LINK_DEVICE));
        EXPECT_EQ(0x1234, SimFw10LinkRegister("j47x", 0x4E08));
        SimFw10SetLinkRegister("j47x", 0x0123, 0xBEEF);
        uint16_t value = 0;
        ASSERT_EQ(KEP_SUCCESS, KepReadI2CCombined(adapter.Handle, 0x0123, &value, SIM_FW10_LINK_DEVICE));
        EXPECT_EQ(0xBEEF, value);
    }
    TeskOpenedAdapter adapter(0x41);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    uint16_t value = 0;
    EXPECT_NE(KEP_SUCCESS, KepReadI2CCombined(adapter.Handle, 0x0123, &value, SIM_FW10_LINK_DEVICE));
    EXPECT_NE(KEP_SUCCESS, KepWriteI2CCombined(adapter.Handle, 0x0123, 1, SIM_FW10_LINK_DEVICE));
}

TEST_F(TeskI2cSim, CombinedAccessToAnAbsentDeviceFailsAfterItsAttempts)
{
    TeskOpenedAdapter adapter(0x41); // a J23 has no link device
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    tesk_hw *hw = adapter.Hw();
    UsePort0Semaphore(hw);
    const size_t before = SimFw10I2cTransactions("j23").size();
    uint16_t value = 0;
    EXPECT_EQ(TESK_ERR_I2C, tesk_read_i2c_combined_generic_int(hw, SIM_FW10_LINK_DEVICE, 0x0123, &value, true));
    EXPECT_EQ(before + TESK_I2C_COMBINED_READ_ATTEMPTS, SimFw10I2cTransactions("j23").size());
    EXPECT_EQ(TESK_ERR_I2C, tesk_write_i2c_combined_generic_int(hw, SIM_FW10_LINK_DEVICE, 0, 1, true));
    EXPECT_EQ(before + TESK_I2C_COMBINED_READ_ATTEMPTS + TESK_I2C_COMBINED_WRITE_ATTEMPTS,
              SimFw10I2cTransactions("j23").size());
}

} // namespace
