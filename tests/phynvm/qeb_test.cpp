// The QEB PHY's EEPROM behind its I2C-over-MDIO bridge, and its SBus.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "kepphynvm.h"
#include "kepqeb.h"
#include "phy_family.h"

namespace {

std::vector<uint8_t> Pattern(size_t Size)
{
    std::vector<uint8_t> image(Size);
    for (size_t i = 0; i < Size; i++) {
        image[i] = static_cast<uint8_t>(i ^ (i >> 9) ^ 0x3C);
    }
    return image;
}

TEST(QebEeprom, ImageWrittenReadAndKept)
{
    TempSimHost host(PhyHostDescription("qeb"));
    ASSERT_TRUE(host.Ok()) << host.Error();
    std::vector<uint8_t> image = Pattern(KEP_QEB_EEPROM_SIZE);
    {
        PhyAdapter adapter(SIM_PHY_QEB);
        DebugCapture debug(0x180);
        KEP_PHY_EEPROM_INFO info = {};
        ASSERT_EQ(0u, KepGetPhyEepromInfo(adapter.Handle(), &info));
        EXPECT_EQ(KEP_QEB_EEPROM_SIZE, info.SizeInBytes);
        EXPECT_EQ(1u, info.Detected);
        EXPECT_NE(std::string::npos, debug.Text().find("QEB EEPROM detected..\n"));
        ProgressSeen().clear();
        ASSERT_EQ(0u, KepWritePhyEepromImage(adapter.Handle(), image.data(), KEP_QEB_EEPROM_SIZE, 0, RecordProgress));
        EXPECT_EQ(100u, ProgressSeen().back());
        std::vector<uint8_t> model(KEP_QEB_EEPROM_SIZE);
        SimPhyReadNvm(adapter.Phy(), 0, model.data(), KEP_QEB_EEPROM_SIZE);
        EXPECT_EQ(image, model);
        EXPECT_EQ(adapter.State().OwnershipTakes, adapter.State().OwnershipGives);
    }
    host.Reload();
    PhyAdapter again(SIM_PHY_QEB);
    std::vector<uint8_t> read(KEP_QEB_EEPROM_SIZE);
    ASSERT_EQ(0u, KepReadPhyEepromImage(again.Handle(), read.data(), KEP_QEB_EEPROM_SIZE, nullptr));
    EXPECT_EQ(image, read);
    ASSERT_EQ(0u, KepErasePhyEeprom(again.Handle()));
    uint8_t byte = 0xFF;
    ASSERT_EQ(0u, KepReadPhyEeprom8(again.Handle(), 0x1FFFF, &byte));
    EXPECT_EQ(0, byte);
}

TEST(QebEeprom, AddressesAboveSixteenBitsAndRefusals)
{
    TempSimHost host(PhyHostDescription("qeb"));
    ASSERT_TRUE(host.Ok()) << host.Error();
    PhyAdapter adapter(SIM_PHY_QEB);
    uint8_t byte = 0x6D;
    SimPhyWriteNvm(adapter.Phy(), 0x1ABCD, &byte, 1);
    byte = 0;
    ASSERT_EQ(0u, _KepQebReadPhyEeprom8(adapter.Handle(), 0x1ABCD, &byte));
    EXPECT_EQ(0x6D, byte);
    EXPECT_EQ((std::vector<uint16_t>{0xABCD}), adapter.WrittenTo(30, 0xF849));
    std::vector<uint16_t> commands = adapter.WrittenTo(30, 0xF848);
    ASSERT_EQ(1u, commands.size());
    EXPECT_EQ(0x0900, commands[0] & 0x0900) << "read, address bit 16";
    ASSERT_EQ(0u, _KepQebWritePhyEeprom8(adapter.Handle(), 0x00010, 0x42));
    commands = adapter.WrittenTo(30, 0xF848);
    EXPECT_EQ(0x0000, commands.back() & 0x0900) << "write, address bit 16 clear";

    EXPECT_EQ(1u, _KepQebReadPhyEeprom8(adapter.Handle(), 0x20000, &byte));
    EXPECT_EQ(1u, _KepQebWritePhyEeprom8(adapter.Handle(), 0x20000, 0));
    std::vector<uint8_t> buffer(0x20001);
    uint32_t readsBefore = adapter.ReadsOf(30, 0xF84A);
    EXPECT_EQ(1u, _KepQebReadPhyEepromImage(adapter.Handle(), buffer.data(), 0x1FFFF, nullptr));
    EXPECT_EQ(1u, _KepQebWritePhyEepromImage(adapter.Handle(), buffer.data(), 0x20001, nullptr));
    EXPECT_EQ(readsBefore, adapter.ReadsOf(30, 0xF84A)) << "refused before touching the PHY";
    EXPECT_EQ(0u, adapter.State().OwnershipTakes - adapter.State().OwnershipGives);

    adapter.State().OwnershipAnswer = KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    DebugCapture debug(0x180);
    EXPECT_EQ(KEP_STATUS_RESOURCE_ALLOCATION_FAILED, _KepQebWritePhyEeprom8(adapter.Handle(), 1, 1));
    EXPECT_NE(std::string::npos, debug.Text().find("Can't disable link manageability.\n"));
}

TEST(QebEeprom, BusyBridgeTimesOut)
{
    TempSimHost host(PhyHostDescription("qeb", "") + "\n[faults]\nport0.phy_busy = always\n");
    ASSERT_TRUE(host.Ok()) << host.Error();
    PhyAdapter adapter(SIM_PHY_QEB);
    DebugCapture debug(0x180);
    uint8_t byte = 0;
    EXPECT_EQ(KEP_STATUS_TIMEOUT, _KepQebReadPhyEeprom8(adapter.Handle(), 5, &byte));
    EXPECT_EQ(200u, adapter.ReadsOf(30, 0xF84A));
    EXPECT_NE(std::string::npos, debug.Text().find("Read fgailed at address 0x0005.\n"));
    EXPECT_EQ(KEP_STATUS_TIMEOUT, _KepQebWritePhyEeprom8(adapter.Handle(), 5, 1));
    EXPECT_NE(std::string::npos, debug.Text().find("Write fgailed at address 0x0005.\n"));
    KEP_PHY_EEPROM_INFO info = {};
    EXPECT_EQ(KEP_STATUS_TIMEOUT, KepGetPhyEepromInfo(adapter.Handle(), &info));
    EXPECT_EQ(0u, info.Detected);
}

TEST(Sbus, RegistersAndInterrupts)
{
    TempSimHost host(PhyHostDescription("qeb"));
    ASSERT_TRUE(host.Ok()) << host.Error();
    PhyAdapter adapter(SIM_PHY_QEB);
    ASSERT_EQ(0u, _KepSbusWrite(adapter.Handle(), 0x12, 0x34, 0xDEADBEEF));
    EXPECT_EQ((std::vector<uint16_t>{0x1234}), adapter.WrittenTo(31, 0xF442));
    uint32_t value = 0;
    ASSERT_EQ(0u, _KepSbusRead(adapter.Handle(), 0x12, 0x34, &value));
    EXPECT_EQ(0xDEADBEEFu, value);

    struct Case {
        uint32_t Kind;
        uint32_t Code;
        uint32_t Check;
        uint16_t Data;
        KEP_STATUS Status;
        uint16_t Result;
    } cases[] = {
        {1, 0x0005, 0x0055FFFF, 0x0055, 0, 0x0055},
        {2, 0x0100, 0x002400FF, 0x0023, KEP_STATUS_IO_FAILURE, 0x0123},  // stored although the check fails
        {2, 0x0100, 0x01230FFF, 0x0023, 0, 0x0123},
        {3, 0, 0, 0, 1, 0xFFFF},
    };
    for (const Case &c : cases) {
        uint16_t result = 0xFFFF;
        KEP_SBUS_INTERRUPT interrupt = {c.Kind, c.Code, c.Check};
        EXPECT_EQ(c.Status, _KepSbusSendInterrupt(adapter.Handle(), 0x07, interrupt, c.Data, &result)) << c.Kind;
        EXPECT_EQ(c.Result, result) << c.Kind;
    }

    // An execute register that stays busy: 20 reads, then the time-out.
    static uint32_t executeReads;
    executeReads = 0;
    adapter.Adapter().Table().ReadPhyRegister16Ex = [](KEP_ADAPTER_HANDLE, uint32_t, uint32_t, uint16_t *v) -> KEP_STATUS {
        executeReads++;
        *v = 0x1;
        return 0;
    };
    EXPECT_EQ(KEP_STATUS_TIMEOUT, _KepSbusExecuteCommand(adapter.Handle()));
    EXPECT_EQ(20u, executeReads);
}

} // namespace
