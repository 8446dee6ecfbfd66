// The simulated 10-gigabit adapter's module I2C lines and MDIO master, as a
// host that drives the registers bit by bit sees them: the link device
// refuses a command whose checksum does not match and changes nothing,
// the MDIO master reaches the external PHY by address, and the host keys
// of the module and PHY fixtures are checked.
#include <gtest/gtest.h>

#include <string>

#include "sim_fw10.h"
#include "sim_fw10_test_host.h"
#include "sim_host.h"

namespace {

// The J47 family's I2C control bits.
constexpr uint32_t kClockOut = 0x200;
constexpr uint32_t kDataOut = 0x400;
constexpr uint32_t kDataIn = 0x1000;
constexpr uint32_t kDataRelease = 0x800;
constexpr uint32_t kClockRelease = 0x2000;
constexpr uint32_t kBitBang = 0x100;

constexpr char kHost[] = "[host]\nvirtual_clock = yes\n"
                         "[adapter x]\nlocation = 0000:21:00.0\ndevice = 0x15AB\ndriver = teskn\nfamily = 10g\n"
                         "external_phy = mdio\nphy_address = 9\nphy_id = 0x01540241\nphy_registers = 7.0x20=0x1000\n";

class SimFw10I2cLines : public SimFw10HostTest {
protected:
    void SetUp() override
    {
        StartHost(kHost);
        device_ = Device("x");
    }
    void Lines(bool Scl, bool Sda)
    {
        uint32_t value = kBitBang | (Scl ? kClockRelease | kClockOut : 0) | (Sda ? kDataRelease | kDataOut : 0);
        Write(device_, SIM_FW10_I2CCTL_J47, value);
    }
    void Start()
    {
        Lines(true, true);
        Lines(true, false);
        Lines(false, false);
    }
    void Stop()
    {
        Lines(false, false);
        Lines(true, false);
        Lines(true, true);
    }
    // Clocks a byte out and its ACK slot in: true when acknowledged.
    bool Byte(uint8_t Value)
    {
        for (int i = 7; i >= 0; i--) {
            const bool bit = ((Value >> i) & 1) != 0;
            Lines(false, bit);
            Lines(true, bit);
            Lines(false, bit);
        }
        Lines(false, true);
        Lines(true, true);
        const bool ack = (Read(device_, SIM_FW10_I2CCTL_J47) & kDataIn) == 0;
        Lines(false, true);
        return ack;
    }
    SimDevice *device_ = nullptr;
};

TEST_F(SimFw10I2cLines, TheLinkDeviceChecksTheChecksumByte)
{
    const struct {
        uint8_t Checksum;
        bool Taken;
        uint16_t Stored;
    } cases[] = {{0x14, false, 0}, {0x15, true, 0x1234}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Checksum);
        // Register 0x4E08, value 0x1234.
        Start();
        EXPECT_TRUE(Byte(SIM_FW10_LINK_DEVICE));
        EXPECT_TRUE(Byte(0x9C));
        EXPECT_TRUE(Byte(0x08));
        EXPECT_TRUE(Byte(0x12));
        EXPECT_TRUE(Byte(0x34));
        EXPECT_EQ(c.Taken, Byte(c.Checksum));
        Stop();
        EXPECT_EQ(c.Stored, SimFw10LinkRegister("x", 0x4E08));
    }
    // No module in the cage: its address is not acknowledged.
    Start();
    EXPECT_FALSE(Byte(0xA0));
    Stop();
    EXPECT_EQ("S A0- P", SimFw10I2cTransactions("x").back());
}

TEST_F(SimFw10I2cLines, MdioReachesThePhyAtItsAddress)
{
    const struct {
        uint32_t Address;
        uint32_t Device;
        uint32_t Register;
        uint16_t Value;
    } cases[] = {{9, 1, 2, 0x0154}, {9, 1, 3, 0x0241}, {9, 7, 0x20, 0x1000}, {8, 1, 2, 0xFFFF}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Address << ":" << c.Device << "." << c.Register);
        const uint32_t target = c.Register | c.Device << 16 | c.Address << 21;
        Write(device_, SIM_FW10_MSCA, target | 0x40000000u);             // address cycle
        Write(device_, SIM_FW10_MSCA, target | 3u << 26 | 0x40000000u);  // read
        EXPECT_EQ(0u, Read(device_, SIM_FW10_MSCA) & 0x40000000u);
        EXPECT_EQ(c.Value, Read(device_, SIM_FW10_MSRWD) >> 16);
    }
}

TEST(SimFw10ModuleKeys, ValuesOfTheModuleAndPhyKeys)
{
    const struct {
        const char *Line;
        bool Good;
    } rows[] = {
        {"module_eeprom = qsfp_sr", true},     {"module_eeprom = sfp_xx", false},
        {"module_oui = 0x00AABB", true},       {"module_oui = 0x1000000", false},
        {"module_bytes = 60=0x04, 0=0x0D", true}, {"module_bytes = 256=1", false},
        {"module_bytes = 3=0x100", false},     {"module_bytes = 3", false},
        {"phy_registers = 1.4=0x31, 30.0xC430=0xFFFF", true}, {"phy_registers = 32.4=1", false},
        {"phy_registers = 1.4", false},        {"external_phy = mdio", true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Line);
        SimHost host;
        std::string error;
        const std::string text = std::string("[host]\n[adapter a]\nlocation = 0000:10:00.0\ndevice = 0x10FB\n"
                                             "driver = teskn\nfamily = 10g\n") +
                                 row.Line + "\n";
        EXPECT_EQ(row.Good, SimHostParseDescription(text, &host, &error)) << error;
    }
}

} // namespace
