// The simulated 100-gigabit firmware reached the way the tools reach it:
// register reads and writes of the access layer through the adapter's
// native base driver.
#include <gtest/gtest.h>

#include "esxinbasedriver_i.h"
#include "family_adapter_fixture.h"
#include "sim_fw100.h"

namespace {
class AccessLayer {
public:
    explicit AccessLayer(KEP_ADAPTER_STRUCTURE *record) : m_record(record) {}
    bool Read(uint32_t offset, uint32_t *value)
    {
        _KepOsSpecRegisterAccessStatus = 0;
        *value = _KepOsSpecReadRegisterViaNativeBaseDriver(m_record, m_record->MappedRegisterBase + offset);
        return _KepOsSpecRegisterAccessStatus == 0;
    }
    bool Write(uint32_t offset, uint32_t value)
    {
        return _KepOsSpecWriteRegisterViaNativeBaseDriver(m_record, m_record->MappedRegisterBase + offset, value);
    }

private:
    KEP_ADAPTER_STRUCTURE *m_record;
};
} // namespace

TEST(Fw100AccessLayer, RegistersAndTheCsrMailboxThroughTheNativeBaseDriver)
{
    FamilyAdapterSetup setup;
    setup.Connection = TestConnection::BaseDriver;
    FamilyAdapter adapter(TestFamily::Gigabit100, setup);
    ASSERT_TRUE(adapter.Ok()) << adapter.Error();
    AccessLayer registers(adapter.Record());
    uint32_t value = 0;
    ASSERT_TRUE(registers.Read(SIM_FW100_REG_SILICON, &value));
    EXPECT_EQ(1u, value & 0xFF);
    ASSERT_TRUE(registers.Read(SIM_FW100_REG_NVM_STATUS, &value));
    EXPECT_NE(0u, value & 0x40);
    EXPECT_FALSE(registers.Read(SIM_FW100_REGISTER_SPACE, &value));
    // Get version over the mailbox: descriptor dwords but the stamp, then the pending bit.
    ASSERT_TRUE(registers.Write(SIM_FW100_CSR_WINDOW1, 0x00012000)); // opcode 0x0001, flags SI
    for (uint32_t n : {1u, 2u, 4u, 5u, 6u, 7u}) {
        ASSERT_TRUE(registers.Write(SIM_FW100_CSR_WINDOW1 + 4 * n, 0));
    }
    ASSERT_TRUE(registers.Write(SIM_FW100_CSR_CONTROL, SIM_FW100_CSR_PENDING));
    ASSERT_TRUE(registers.Read(SIM_FW100_CSR_CONTROL, &value));
    EXPECT_EQ(SIM_FW100_CSR_ANSWER1, value & 0xE);
    ASSERT_TRUE(registers.Read(SIM_FW100_CSR_WINDOW1, &value));
    EXPECT_EQ(0x0001u, value >> 16);
    ASSERT_TRUE(registers.Read(SIM_FW100_CSR_WINDOW1 + 4, &value));
    EXPECT_EQ(0u, value >> 16); // return value
    ASSERT_TRUE(registers.Read(SIM_FW100_CSR_WINDOW1 + 24, &value));
    EXPECT_EQ(7u, (value >> 8) & 0xFF); // firmware major
    EXPECT_EQ(1u, SimFwCommandCount(adapter.Device(), 0x0001));
}
