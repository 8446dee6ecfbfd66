// The simulated 1-gigabit PHY as its registers reach it: MDIC commands with
// their ready and error bits, the identifier per generation and from the
// host description, the page-select schemes, MMD behind registers 13/14,
// the SGMII PHY and the SFP module's bytes behind I2CCMD, the link mode
// CTRL_EXT reads at reset, and the host description's refusals.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "kep_platform.h"
#include "olvi_devids.h"
#include "sim_control.h"
#include "sim_device.h"
#include "sim_fw1.h"
#include "sim_fw1_eeprom.h"
#include "sim_fw1_phy.h"
#include "sim_host.h"
#include "sim_host_fixture.h"

namespace {

// Takes the first table entry of the MAC type whose device ID olvi_identify_device_id maps to
// itself, passing over entries that it maps to another ID. Without a match the result is 0.
uint16_t DeviceIdOf(uint32_t macType)
{
    for (uint32_t i = 0; i < olvi_device_id_count; i++) {
        if (olvi_device_id_table[i].MacType == macType &&
            olvi_identify_device_id(olvi_device_id_table[i].DeviceId) == olvi_device_id_table[i].DeviceId) {
            return olvi_device_id_table[i].DeviceId;
        }
    }
    return 0;
}

// The extra lines follow the adapter's keys directly and so belong to its section; each needs its
// own newline. Faults get a section of their own, opened only when there are some.
std::string Host(uint32_t macType, const std::string &extra = std::string(), const std::string &faults = "")
{
    char text[200];
    std::snprintf(text, sizeof text,
                  "[adapter a0]\nfamily = 1g\nlocation = 0000:40:00.0\ndevice = 0x%04X\ndriver = xoln\n",
                  DeviceIdOf(macType));
    return "[host]\nvirtual_clock = yes\n" + std::string(text) + extra + (faults.empty() ? "" : "[faults]\n" + faults);
}

class SimFw1Phy : public ::testing::Test {
protected:
    void Start(uint32_t macType, const std::string &extra = std::string(), const std::string &faults = "")
    {
        // Destroys the running host first. The assignment alone would build the new one while the
        // old one still existed.
        m_host.reset();
        m_host = std::make_unique<TempSimHost>(Host(macType, extra, faults));
        ASSERT_TRUE(m_host->Ok()) << m_host->Error();
    }
    void TearDown() override { m_host.reset(); }

    // Looked up on each call instead of being stored, because Start replaces the host and its
    // devices.
    static SimDevice *Device() { return SimDeviceOf(SimHostCurrent().adapters.at(0)); }
    static uint32_t Read(uint32_t offset)
    {
        uint32_t value = 0;
        // EXPECT and not ASSERT: a fatal assertion returns without a value and cannot stand in a
        // function that returns one.
        EXPECT_TRUE(SimDeviceReadRegister(Device(), offset, &value));
        return value;
    }
    static void Write(uint32_t offset, uint32_t value) { EXPECT_TRUE(SimDeviceWriteRegister(Device(), offset, value)); }

    // One MDIC command; the MDIC value it leaves.
    static uint32_t Mdic(uint32_t address, uint32_t reg, bool read, uint16_t data = 0)
    {
        // The | binds tighter than the ?:, so data goes out only with the write opcode and a read
        // command leaves the data bits 0.
        Write(SIM_FW1_MDIC, (reg << SIM_FW1_MDIC_REG_SHIFT) | (address << SIM_FW1_MDIC_PHY_SHIFT) |
                                (read ? SIM_FW1_MDIC_OP_READ : SIM_FW1_MDIC_OP_WRITE | data));
        return Read(SIM_FW1_MDIC);
    }
    static uint16_t PhyRead(uint32_t address, uint32_t reg)
    {
        const uint32_t mdic = Mdic(address, reg, true);
        // Both bits are checked at once: ready must be set and error clear. Tests that expect an
        // error call Mdic directly.
        EXPECT_EQ(SIM_FW1_MDIC_READY, mdic & (SIM_FW1_MDIC_READY | SIM_FW1_MDIC_ERROR)) << "register " << reg;
        return static_cast<uint16_t>(mdic & SIM_FW1_MDIC_DATA);
    }
    static void PhyWrite(uint32_t address, uint32_t reg, uint16_t value)
    {
        EXPECT_EQ(SIM_FW1_MDIC_READY, Mdic(address, reg, false, value) & (SIM_FW1_MDIC_READY | SIM_FW1_MDIC_ERROR));
    }
    // A write has no opcode of its own here; it is the absence of the read bit. The whole register
    // is returned, so callers mask out the data or the status themselves.
    static uint32_t I2c(uint32_t address, uint32_t reg, bool read, uint16_t data = 0)
    {
        Write(SIM_FW1_I2CCMD, (reg << SIM_FW1_I2CCMD_REG_SHIFT) | (address << SIM_FW1_I2CCMD_PHY_SHIFT) |
                                  (read ? SIM_FW1_I2CCMD_OP_READ : data));
        return Read(SIM_FW1_I2CCMD);
    }

    std::unique_ptr<TempSimHost> m_host;
};

TEST_F(SimFw1Phy, EachGenerationAnswersItsDefaultIdentifierAtAddressOne)
{
    // The Q71 is not in this list, because its PHY answers at address 0 and has its own test.
    const uint32_t types[] = {fumo_Q19, fumo_Q13, fumo_Q16, fumo_Q36, fumo_Q66lan, fumo_rux8lan, fumo_vog2lan,
                              fumo_Q60, fumo_Q61, fumo_Q64, fumo_Q73, fumo_Q74, fumo_Q70};
    for (uint32_t type : types) {
        SCOPED_TRACE(type);
        Start(type);
        const uint32_t id = SimFw1PhyDefaultId(type);
        // A default of 0 would let the comparisons below pass against registers that merely read
        // 0.
        ASSERT_NE(0u, id);
        // Register 2 holds the upper half of the identifier and register 3 the lower: 0x01410DD3
        // would read as 0x0141 and 0x0DD3.
        EXPECT_EQ(id >> 16, PhyRead(1, 2));
        EXPECT_EQ(id & 0xFFFF, PhyRead(1, 3));
        EXPECT_EQ(id, SimFw1PhyId(Device()));
    }
}

// The Q71's internal PHY answers at address 0, where its MAC's code asks
// without ever setting an address; nobody answers at address 1.
TEST_F(SimFw1Phy, TheQ71sInternalPhyAnswersItsIdentifierAtAddressZero)
{
    Start(fumo_Q71);
    const uint32_t id = SimFw1PhyDefaultId(fumo_Q71);
    ASSERT_NE(0u, id);
    EXPECT_EQ(0u, (Read(SIM_FW1_MDIC) >> SIM_FW1_MDIC_PHY_SHIFT) & 0x1F); // before the first command
    EXPECT_EQ(id >> 16, PhyRead(0, 2));
    EXPECT_EQ(id & 0xFFFF, PhyRead(0, 3));
    EXPECT_EQ(id, SimFw1PhyId(Device()));
    // Mdic instead of PhyRead, since the error bit is the expected answer here.
    EXPECT_EQ(SIM_FW1_MDIC_READY | SIM_FW1_MDIC_ERROR,
              Mdic(1, 2, true) & (SIM_FW1_MDIC_READY | SIM_FW1_MDIC_ERROR));
    // A described address still moves it.
    Start(fumo_Q71, "phy_address = 1\n");
    EXPECT_EQ(id >> 16, PhyRead(1, 2));
}

TEST_F(SimFw1Phy, DescribedIdentifierAndAddressAndErrorElsewhere)
{
    Start(fumo_Q60, "phy_id = 0x01410DD3\nphy_address = 5\n");
    EXPECT_EQ(5u, (Read(SIM_FW1_MDIC) >> SIM_FW1_MDIC_PHY_SHIFT) & 0x1F); // before the first command
    EXPECT_EQ(0x0141u, PhyRead(5, 2));
    EXPECT_EQ(0x0DD3u, PhyRead(5, 3));
    // Nobody answers at address 1: ready with the error bit, the command kept.
    const uint32_t mdic = Mdic(1, 2, true);
    EXPECT_EQ(SIM_FW1_MDIC_READY | SIM_FW1_MDIC_ERROR, mdic & (SIM_FW1_MDIC_READY | SIM_FW1_MDIC_ERROR));
    EXPECT_EQ(2u, (mdic >> SIM_FW1_MDIC_REG_SHIFT) & 0x1F);
    // No opcode: error too.
    Write(SIM_FW1_MDIC, (5u << SIM_FW1_MDIC_PHY_SHIFT) | (2u << SIM_FW1_MDIC_REG_SHIFT));
    // The address is the right one, 5, so the missing opcode alone causes the error.
    EXPECT_NE(0u, Read(SIM_FW1_MDIC) & SIM_FW1_MDIC_ERROR);
    // The identifier registers are read only; the control register's reset bit clears itself.
    PhyWrite(5, 2, 0x1234);
    EXPECT_EQ(0x0141u, PhyRead(5, 2));
    // 0x9140 is the reset bit 0x8000 plus 0x1140; only the latter may remain when the register is
    // read back.
    PhyWrite(5, 0, 0x9140);
    EXPECT_EQ(0x1140u, PhyRead(5, 0));
}

TEST_F(SimFw1Phy, StatusFollowsTheAdaptersLink)
{
    Start(fumo_Q60, "link = Down\n");
    // Bit 2 of the status register is link up; 0x0024 below adds bit 5, autonegotiation complete.
    EXPECT_EQ(0u, PhyRead(1, 1) & 0x0004);
    Start(fumo_Q60);
    EXPECT_EQ(0x0024u, PhyRead(1, 1) & 0x0024);
}

TEST_F(SimFw1Phy, MarvellPagesEveryRegisterByRegister22)
{
    Start(fumo_Q74, "phy_id = 0x01410EA0\n");
    PhyWrite(1, 16, 0x1111);
    PhyWrite(1, 22, 6);
    PhyWrite(1, 16, 0x6666);
    PhyWrite(1, 0, 0x0001); // page 6 register 0 is not page 0's
    // The page register must read the same on page 6, as it is also the way back to page 0.
    EXPECT_EQ(6u, PhyRead(1, 22));
    EXPECT_EQ(0x6666u, PhyRead(1, 16));
    PhyWrite(1, 22, 0);
    EXPECT_EQ(0x1111u, PhyRead(1, 16));
    EXPECT_EQ(0x1140u, PhyRead(1, 0));
    uint16_t value = 0;
    // The accessor takes the address, page and register directly, so page 6 can be inspected while
    // page 0 is selected.
    ASSERT_TRUE(SimFw1PhyRegister(Device(), 1, 6, 0, &value));
    EXPECT_EQ(0x0001u, value);
}

TEST_F(SimFw1Phy, OwnPhysPageRegisters16To30ByRegister31Or22)
{
    Start(fumo_vog2lan);
    ASSERT_EQ(0x04B1u, PhyRead(1, 2));
    // 769 << 5 is 0x6020, which fits the 16-bit register; the cast only narrows the int result.
    PhyWrite(1, 31, static_cast<uint16_t>(769 << 5)); // page select, value = page << 5
    PhyWrite(1, 17, 0x0044);
    PhyWrite(1, 5, 0x0005);                          // registers 0..15 on every page
    // Here the page number is written unshifted, and address 1 keeps its own selected page.
    PhyWrite(2, 22, 3);                              // the second address pages by register 22
    PhyWrite(2, 20, 0x0320);
    uint16_t value = 0;
    ASSERT_TRUE(SimFw1PhyRegister(Device(), 1, 769, 17, &value));
    EXPECT_EQ(0x0044u, value);
    // Register 5 was written with page 769 selected but is found on page 0, because only registers
    // from 16 up are paged.
    ASSERT_TRUE(SimFw1PhyRegister(Device(), 1, 0, 5, &value));
    EXPECT_EQ(0x0005u, value);
    ASSERT_TRUE(SimFw1PhyRegister(Device(), 2, 3, 20, &value));
    EXPECT_EQ(0x0320u, value);
    // Address 1 still has page 769 selected; after the switch to page 0 the same register number
    // reads 0.
    EXPECT_EQ(0x0044u, PhyRead(1, 17));
    PhyWrite(1, 31, 0);
    EXPECT_EQ(0u, PhyRead(1, 17));
}

TEST_F(SimFw1Phy, WakeupAndDebugWindows)
{
    Start(fumo_voglan);
    // Page 800 registers 17/18 reach the wake-up file once page 769 register 17 bit 2 opened it.
    PhyWrite(1, 31, static_cast<uint16_t>(769 << 5));
    PhyWrite(1, 17, 0x0004);
    PhyWrite(1, 31, static_cast<uint16_t>(800 << 5));
    // On page 800, register 17 takes the number of the wake-up register and register 18 carries
    // its data. The number stays set, so the read of register 18 below reaches register 9 again.
    PhyWrite(1, 17, 9);
    PhyWrite(1, 18, 0xBEEF);
    EXPECT_EQ(0xBEEFu, SimFw1PhyWakeupRegister(Device(), 9));
    EXPECT_EQ(0xBEEFu, PhyRead(1, 18));
    // Address 2's debug ports: address then data.
    PhyWrite(2, 16, 67);
    PhyWrite(2, 17, 0x7EFF);
    EXPECT_EQ(0x7EFFu, SimFw1PhyDebugRegister(Device(), 67));
    // Registers 29 and 30 are a second address and data pair; the same accessor finds what they
    // stored.
    PhyWrite(2, 29, 5);
    PhyWrite(2, 30, 0x0505);
    EXPECT_EQ(0x0505u, SimFw1PhyDebugRegister(Device(), 5));
}

TEST_F(SimFw1Phy, MmdThroughRegisters13And14)
{
    Start(fumo_Q74, "phy_id = 0x01410DD0\n");
    // Register 13 first selects device 7 with the address function, so register 14 takes the
    // register number 60. With 0x4007 the same device is in data mode, and register 14 then
    // carries the contents.
    PhyWrite(1, 13, 7);
    PhyWrite(1, 14, 60);
    PhyWrite(1, 13, 0x4007);
    PhyWrite(1, 14, 0x0006);
    PhyWrite(1, 13, 0);
    EXPECT_EQ(0x0006u, SimFw1PhyMmdRegister(Device(), 1, 7, 60));
    // The earlier write of 0 to register 13 dropped the selection, so the read has to repeat the
    // address step before switching to data mode.
    PhyWrite(1, 13, 7);
    PhyWrite(1, 14, 60);
    PhyWrite(1, 13, 0x4007);
    EXPECT_EQ(0x0006u, PhyRead(1, 14));
}

TEST_F(SimFw1Phy, SfpModuleBytesOverI2ccmd)
{
    struct Case {
        const char *Kind;
        uint8_t Compliance;
    } cases[] = {{"sx", 0x01}, {"lx", 0x02}, {"t", 0x08}, {"fx", 0x20}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Kind);
        Start(fumo_Q60, std::string("media = serdes\nsfp = ") + c.Kind + "\n");
        uint32_t i2c = I2c(0, 0, true);
        EXPECT_EQ(SIM_FW1_I2CCMD_READY, i2c & (SIM_FW1_I2CCMD_READY | SIM_FW1_I2CCMD_ERROR));
        // Byte 0 of the module names its type, and 0x03 stands for SFP. Byte 6 holds the Ethernet
        // compliance bits, which tell the four kinds apart.
        EXPECT_EQ(0x03u, i2c & 0xFF);
        EXPECT_EQ(c.Compliance, I2c(0, 6, true) & 0xFF);
        EXPECT_EQ(c.Compliance, SimFw1SfpByte(Device(), 6));
        // A word write lands in the diagnostics page (PHY address 1) and its next byte.
        I2c(1, 0x10, false, 0x5AA5);
        // The low byte of the word goes to the lower offset: 0x5AA5 leaves 0xA5 at 0x10 and 0x5A
        // at 0x11. The accessor places this page at offset 256.
        EXPECT_EQ(0xA5u, SimFw1SfpByte(Device(), 256 + 0x10));
        EXPECT_EQ(0x5Au, SimFw1SfpByte(Device(), 256 + 0x11));
        EXPECT_EQ(0x5AA5u, I2c(1, 0x10, true) & 0xFFFF);
        // Byte 63 is a checksum: the low 8 bits of the sum of bytes 0 to 62.
        uint32_t sum = 0;
        for (uint32_t i = 0; i < 63; i++) {
            sum += SimFw1SfpByte(Device(), i);
        }
        EXPECT_EQ(sum & 0xFF, SimFw1SfpByte(Device(), 63));
    }
    // With no module described, the same read must end in an error.
    Start(fumo_Q60);
    EXPECT_NE(0u, I2c(0, 0, true) & SIM_FW1_I2CCMD_ERROR);
}

TEST_F(SimFw1Phy, SgmiiPhyOverI2ccmdIsByteSwapped)
{
    Start(fumo_Q60, "media = sgmii\nphy_id = 0x01410CC0\nphy_address = 3\n");
    // The upper identifier half 0x0141 arrives with its two bytes exchanged, as 0x4101.
    EXPECT_EQ(0x4101u, I2c(3, 2, true) & 0xFFFF);
    I2c(3, 4, false, 0x3412);
    // The word written as 0x3412 over I2CCMD reads as 0x1234 over MDIC, so both paths reach the
    // same register and only one of them swaps.
    EXPECT_EQ(0x1234u, PhyRead(3, 4));
    EXPECT_NE(0u, I2c(2, 2, true) & SIM_FW1_I2CCMD_ERROR);
}

TEST_F(SimFw1Phy, MediaSetsTheLinkModeAtResetAndThePhyOnMdio)
{
    struct Case {
        const char *Media;
        uint32_t Mode;
        bool Phy;
    } cases[] = {{"copper", 0, true}, {"sgmii", 2, true}, {"serdes", 3, false}, {"fiber", 3, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Media);
        Start(fumo_Q64, std::string("media = ") + c.Media + "\n");
        EXPECT_EQ(c.Mode, (Read(SIM_FW1_CTRL_EXT) & SIM_FW1_CTRL_EXT_LINK_MODE_MASK) >> SIM_FW1_CTRL_EXT_LINK_MODE_SHIFT);
        // Uses Mdic because the serdes and fiber cases must give an error, which PhyRead would
        // report as a failure.
        EXPECT_EQ(c.Phy, (Mdic(1, 2, true) & SIM_FW1_MDIC_ERROR) == 0);
    }
    // What software writes is kept.
    Write(SIM_FW1_CTRL_EXT, 0x00800000);
    EXPECT_EQ(0x00800000u, Read(SIM_FW1_CTRL_EXT));
}

TEST(SimFw1PhyDescription, RefusesBadValues)
{
    // Two of these are just past their limits: 32 does not fit a 5-bit PHY address, whose maximum
    // is 31, and 0x100000000 needs a 33rd bit.
    const char *bad[] = {"media = twisted\n", "sfp = qsfp\n", "phy_address = 32\n", "phy_id = 0x100000000\n"};
    for (const char *line : bad) {
        SCOPED_TRACE(line);
        SimHost host;
        std::string error;
        // Only the parser runs here. Each refusal must also leave a message in error.
        EXPECT_FALSE(SimHostParseDescription(Host(fumo_Q60, line), &host, &error));
        EXPECT_FALSE(error.empty());
    }
    SimHost host;
    std::string error;
    ASSERT_TRUE(SimHostParseDescription(Host(fumo_Q60, "media = fiber\nsfp = lx\nphy_id = 0x01410C00\n"), &host, &error))
        << error;
    // No phy_address was described, so this is the default that the parser fills in.
    EXPECT_EQ(1u, host.adapters.at(0).phyAddress);
    EXPECT_EQ("fiber", host.adapters.at(0).media);
    EXPECT_EQ("lx", host.adapters.at(0).sfp);
    EXPECT_EQ(0x01410C00u, host.adapters.at(0).phyId);
}

} // namespace
