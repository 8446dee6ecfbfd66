// The 40-gigabit module's bit-banged I2C against the simulated adapter's
// I2C lines and the Cortina PHY on them: the request frame and its
// checksum as the device took it, reads and writes of PHY registers, a
// request checksum the device rejects (retried, then the failure), a
// device that does not answer, and the PHY interface around the locked
// forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dorv_i2c_bitbang.h"
#include "dorv_module_fixture.h"
#include "dorv_phy.h"
#include "kepregister.h"
#include "sim_device.h"
#include "sim_fw40_i2c_lines.h"
#include "sim_fw_common.h"
#include "sim_host.h"

namespace {
constexpr uint32_t kAdminQueueFlags = 0x10000000u;
constexpr uint8_t kCortina = 0xBE;
constexpr uint16_t kIdentifierRegister = 0x0000;
constexpr uint16_t kCortinaIdentifier = 0x03E5;
constexpr uint16_t kScratchRegister = 0x5007; // the EEPROM address register keeps what is written

class DorvI2cBitBangTest : public DorvModuleTest {
protected:
    uint16_t DeviceId() const override { return 0x37D3; }
    std::string AdapterLines() const override { return "external_phy = cortina_i2c\nphy_address = 0xBE\n"; }
    void Restart(const std::string &Faults)
    {
        TearDown();
        StartHost(DeviceId(), Faults);
        ASSERT_EQ(0u, Open(kAdminQueueFlags));
    }
    SimDevice *Device() { return SimDeviceOf(SimHostCurrent().adapters.at(0)); }
};

TEST_F(DorvI2cBitBangTest, RequestFrameCarriesTheRegisterAndItsChecksum)
{
    ASSERT_EQ(0u, Open(kAdminQueueFlags));
    const struct {
        uint16_t Register;
        std::vector<uint8_t> Frame; // address, register high (bit 0 read), low, checksum
    } rows[] = {
        {0x1234, {kCortina, 0x25, 0x34, 0xA6}},
        {0x0000, {kCortina, 0x01, 0x00, 0xFE}},
        {0x7FFF, {kCortina, 0xFF, 0xFF, 0x00}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Register);
        uint16_t value = 0xFFFF;
        EXPECT_EQ(0u, _KepDorvReadI2CCombined(Handle(), row.Register, &value, kCortina));
        EXPECT_EQ(row.Frame, SimFw40I2cLastRequest(Device(), 0));
    }
    // A write's frame carries the value, and its checksum covers it.
    ASSERT_EQ(0u, _KepDorvWriteI2CCombined(Handle(), kScratchRegister, 0xBEEF, kCortina));
    std::vector<uint8_t> write = {kCortina, 0xA0, 0x07, 0xBE, 0xEF};
    write.push_back(_KepDorvI2CChecksum(write.data() + 1, 4));
    EXPECT_EQ(write, SimFw40I2cLastRequest(Device(), 0));
}

TEST_F(DorvI2cBitBangTest, ChecksumOfOnesComplementSums)
{
    const struct {
        std::vector<uint8_t> Bytes;
        uint8_t Checksum;
    } rows[] = {
        {{0x25, 0x34}, 0xA6},
        {{0xFF, 0x01}, 0xFE}, // the carry is added back
        {{0x80, 0x80, 0x80}, 0x7E},
        {{}, 0xFF},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Bytes.size());
        EXPECT_EQ(row.Checksum, _KepDorvI2CChecksum(row.Bytes.data(), static_cast<uint32_t>(row.Bytes.size())));
    }
}

TEST_F(DorvI2cBitBangTest, RegistersReadAndWrittenThroughTheSlots)
{
    ASSERT_EQ(0u, Open(kAdminQueueFlags));
    // The access layer's order: the device address first, the register in
    // the value a read fills, an 8-bit value beside the register of a write.
    uint16_t value = kIdentifierRegister;
    ASSERT_EQ(0u, KepReadI2CCombined(Handle(), kCortina, &value, 0));
    EXPECT_EQ(kCortinaIdentifier, value);
    ASSERT_EQ(0u, KepWriteI2CCombined(Handle(), kCortina, kScratchRegister, 0x57));
    value = kScratchRegister;
    ASSERT_EQ(0u, KepReadI2CCombined(Handle(), kCortina, &value, 0));
    EXPECT_EQ(0x57u, value);
    // Both lines are released and bit-bang mode is off between transactions.
    EXPECT_EQ(0x2800u, Register(0x881ACu) & 0x2900u);
}

TEST_F(DorvI2cBitBangTest, RejectedRequestChecksumIsRetriedThenFails)
{
    const struct {
        const char *Faults;
        KEP_STATUS Status;
    } rows[] = {
        {"port0.i2c_bad_xsum = 1\n", KEP_SUCCESS},  // second attempt
        {"port0.i2c_bad_xsum = 2\n", KEP_SUCCESS},  // third attempt
        {"port0.i2c_bad_xsum = 3\n", KEP_STATUS_IO_FAILURE},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Faults);
        Restart(row.Faults);
        uint16_t value = 0;
        EXPECT_EQ(row.Status, _KepDorvReadI2CCombined(Handle(), kIdentifierRegister, &value, kCortina));
        // A rejected request reads as the device's report, never as data.
        EXPECT_EQ(row.Status == KEP_SUCCESS ? kCortinaIdentifier : 0xBADA, value);

        Restart(row.Faults);
        EXPECT_EQ(row.Status, _KepDorvWriteI2CCombined(Handle(), kScratchRegister, 0x2468, kCortina));
        ASSERT_EQ(0u, _KepDorvReadI2CCombined(Handle(), kScratchRegister, &value, kCortina));
        EXPECT_EQ(row.Status == KEP_SUCCESS ? 0x2468u : 0u, value); // a rejected write changes nothing
    }
}

TEST_F(DorvI2cBitBangTest, DeviceThatDoesNotAnswerGivesIoFailure)
{
    ASSERT_EQ(0u, Open(kAdminQueueFlags));
    uint16_t value = 0;
    EXPECT_EQ(KEP_STATUS_IO_FAILURE, _KepDorvReadI2CCombined(Handle(), kIdentifierRegister, &value, 0xB0));
    EXPECT_EQ(KEP_STATUS_IO_FAILURE, _KepDorvWriteI2CCombined(Handle(), kScratchRegister, 1, 0xB0));
    // The bus is usable again for the device that is there.
    EXPECT_EQ(0u, _KepDorvReadI2CCombined(Handle(), kIdentifierRegister, &value, kCortina));
    EXPECT_EQ(kCortinaIdentifier, value);
}

TEST_F(DorvI2cBitBangTest, LockedFormsTakeThePhyInterfaceUnlessHeld)
{
    ASSERT_EQ(0u, Open(kAdminQueueFlags));
    uint16_t value = 0;
    uint64_t before = SimFwCommandCount(Device(), DORV_AQC_OPC_SET_PHY_DEBUG);
    ASSERT_EQ(0u, _KepDorvReadI2CCombined(Handle(), kIdentifierRegister, &value, kCortina));
    EXPECT_EQ(before + 2, SimFwCommandCount(Device(), DORV_AQC_OPC_SET_PHY_DEBUG)); // off, then on again
    EXPECT_EQ(0u, Record()->ApiState.PhyInterfaceHeld);

    ASSERT_EQ(0u, KepAcquirePhyInterface(Handle()));
    before = SimFwCommandCount(Device(), DORV_AQC_OPC_SET_PHY_DEBUG);
    ASSERT_EQ(0u, _KepDorvWriteI2CCombined(Handle(), kScratchRegister, 7, kCortina));
    EXPECT_EQ(before, SimFwCommandCount(Device(), DORV_AQC_OPC_SET_PHY_DEBUG));
    EXPECT_EQ(1u, Record()->ApiState.PhyInterfaceHeld);
    ASSERT_EQ(0u, KepReleasePhyInterface(Handle()));
}

TEST_F(DorvI2cBitBangTest, LinesOfTheCortinaPort)
{
    ASSERT_EQ(0u, Open(kAdminQueueFlags));
    Hw()->cortina_port = 2;
    uint16_t value = 0;
    ASSERT_EQ(0u, _KepDorvReadI2CCombined(Handle(), 0x0102, &value, kCortina));
    EXPECT_EQ((std::vector<uint8_t>{kCortina, 0x03, 0x02, 0xFA}), SimFw40I2cLastRequest(Device(), 2));
    EXPECT_TRUE(SimFw40I2cLastRequest(Device(), 0).empty());
}
} // namespace
