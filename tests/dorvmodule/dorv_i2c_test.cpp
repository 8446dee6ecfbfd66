// The 40-gigabit module's I2C access to the pluggable module's EEPROM on a
// simulated adapter with a QSFP+ module, through the firmware's
// PHY-register commands and through the I2C command register, the
// module-kind query, and the sideband bus registers.
#include <gtest/gtest.h>

#include "dorv_i_i2c.h"
#include "dorv_module_fixture.h"
#include "dorv_phy.h"
#include "kepfunctiontable.h"
#include "kepregister.h"
#include "sim_device.h"
#include "sim_fw_common.h"
#include "sim_host.h"

namespace {
constexpr uint32_t kFullFlags = 0x70000000u;

class DorvI2cTest : public DorvModuleTest {
protected:
    std::string AdapterLines() const override { return "module_identifier = 0x0D\n"; }
    SimDevice *Device() { return SimDeviceOf(SimHostCurrent().adapters.at(0)); }
    uint64_t FirmwareCommands()
    {
        return SimFwCommandCount(Device(), DORV_AQC_OPC_GET_PHY_REGISTER) +
               SimFwCommandCount(Device(), DORV_AQC_OPC_SET_PHY_REGISTER);
    }
};

struct Road {
    const char *name;
    uint16_t firmwareMajor;
    bool firmwareCommands;
};
// The firmware's PHY-register commands from firmware 7 on, the I2C command
// register before.
const Road kRoads[] = {
    {"firmware 7: PHY-register commands", 7, true},
    {"firmware 5: I2C command register", 5, false},
};

TEST_F(DorvI2cTest, ModuleEepromReadWrittenAndReadBackOnBothRoads)
{
    ASSERT_EQ(0u, Open(kFullFlags));
    for (const Road &road : kRoads) {
        SCOPED_TRACE(road.name);
        Hw()->aq.fw_maj_ver = road.firmwareMajor;
        SimFwClearCommandLog(Device());
        uint8_t id = 0;
        ASSERT_EQ(0u, _KepDorvReadI2CEeprom8(Handle(), 0, &id));
        EXPECT_EQ(0x0Du, id);
        EXPECT_TRUE(_KepDorvIsQsfpModule(Handle()));

        uint8_t following = 0;
        ASSERT_EQ(0u, _KepDorvReadI2CEeprom8(Handle(), 0x21, &following));
        ASSERT_EQ(0u, _KepDorvWriteI2CEeprom8(Handle(), 0x20, road.firmwareMajor));
        uint8_t back = 0;
        ASSERT_EQ(0u, _KepDorvReadI2CEeprom8(Handle(), 0x20, &back));
        EXPECT_EQ(road.firmwareMajor, back);
        // The register road writes a word: the following byte keeps its value.
        ASSERT_EQ(0u, _KepDorvReadI2CEeprom8(Handle(), 0x21, &back));
        EXPECT_EQ(following, back);
        EXPECT_EQ(road.firmwareCommands, FirmwareCommands() != 0);
        EXPECT_EQ(0u, Record()->ApiState.PhyInterfaceHeld); // what an access took it gave back
    }
}

TEST_F(DorvI2cTest, ByteWriteByMdioPortReplacesHalfOfTheWord)
{
    ASSERT_EQ(0u, Open(kFullFlags));
    uint16_t word = 0;
    ASSERT_EQ(0u, _KepDorvReadI2CWordByMdioPort(Handle(), 4, 0xA0, 0, &word));
    ASSERT_EQ(0u, _KepDorvWriteI2CByteByMdioPort(Handle(), 5, 0xA0, 0, 0x77));
    uint16_t after = 0;
    ASSERT_EQ(0u, _KepDorvReadI2CWordByMdioPort(Handle(), 4, 0xA0, 0, &after));
    EXPECT_EQ(static_cast<uint16_t>((word & 0x00FF) | 0x7700), after);

    // The access layer's order: port, device address, offset.
    uint8_t byte = 0;
    EXPECT_EQ(1u, KepReadI2CByteByMdioPort(Handle(), 4, 0xA0, 0, &byte)); // port 4 does not exist
    // No device answers at 0xA2 on this port: the command register's error bit.
    EXPECT_EQ(0xC86A8002u, KepReadI2CByteByMdioPort(Handle(), 0, 0xA2, 0, &byte));
}

// The byte operations through the access layer's entry points, device
// address before offset, on both roads; the port road reads what they wrote.
TEST_F(DorvI2cTest, ByteOperationsTakeTheAccessLayersArgumentOrder)
{
    ASSERT_EQ(0u, Open(kFullFlags));
    for (const Road &road : kRoads) {
        SCOPED_TRACE(road.name);
        Hw()->aq.fw_maj_ver = road.firmwareMajor;
        const uint8_t value = static_cast<uint8_t>(0x40 + road.firmwareMajor);
        ASSERT_EQ(0u, KepWriteI2CByte(Handle(), 0xA0, 0x31, value));
        uint8_t back = 0;
        ASSERT_EQ(0u, KepReadI2CByte(Handle(), 0xA0, 0x31, &back));
        EXPECT_EQ(value, back);
        back = 0;
        ASSERT_EQ(0u, KepReadI2CByteByMdioPort(Handle(), 0, 0xA0, 0x31, &back));
        EXPECT_EQ(value, back);
        // Read the other way round, nothing answers at device 0x31 (the
        // firmware takes the whole address; the register road carries only
        // two of its bits).
        if (road.firmwareCommands) {
            EXPECT_NE(0u, KepReadI2CByte(Handle(), 0x31, 0xA0, &back));
        }
    }
}

TEST_F(DorvI2cTest, ModuleKindFromLinkTypeOrIdentifier)
{
    ASSERT_EQ(0u, Open(kFullFlags));
    // The simulated link reports a PHY type on neither list: the module's
    // identifier 0x0D decides.
    EXPECT_EQ(3u, KepGetSfpType(Handle()));
}

TEST_F(DorvI2cTest, SidebandRegisters)
{
    ASSERT_EQ(0u, Open(kFullFlags));
    struct Case {
        const char *name;
        uint32_t offset;
        uint32_t destination;
        KEP_STATUS status;
    };
    const Case cases[] = {
        {"destination 8", 0x10, 8, 1},
        {"offset above 16 bits", 0x10000, 1, 1},
        {"destination without target", 0x10, 7, 0xC86A4012u},
        {"written and read back", 0x1234, 2, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.status, _KepDorvWriteSidebandBusRegister(Handle(), c.offset, c.destination, 0xCAFEF00Du));
        uint32_t value = 0;
        EXPECT_EQ(c.status, _KepDorvReadSidebandBusRegister(Handle(), c.offset, c.destination, &value));
        if (c.status == 0) {
            EXPECT_EQ(0xCAFEF00Du, value);
        }
    }
    EXPECT_EQ(1u, _KepDorvReadSidebandBusRegister(Handle(), 0x10, 1, nullptr));
}
} // namespace
