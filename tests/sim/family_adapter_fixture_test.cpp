// The shared fixture "an adapter of family F on a fresh simulated host":
// every family's adapter comes up in each connection mode and reaches its
// own simulated device.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "family_adapter_fixture.h"
#include "sim_host.h"

namespace {
struct FamilyCase {
    TestFamily Family;
    const char *Name;
};
const FamilyCase kCases[] = {
    {TestFamily::Gigabit1, "1g"},
    {TestFamily::Gigabit10, "10g"},
    {TestFamily::Gigabit40, "40g"},
    {TestFamily::Gigabit100, "100g"},
    {TestFamily::Test, "test"},
};
} // namespace

TEST(FamilyAdapterFixture, EveryFamilyComesUpInEveryConnection)
{
    for (const FamilyCase &c : kCases) {
        for (TestConnection connection : {TestConnection::Record, TestConnection::Registers, TestConnection::BaseDriver}) {
            SCOPED_TRACE(std::string(c.Name) + " connection " + std::to_string(static_cast<int>(connection)));
            FamilyAdapterSetup setup;
            setup.Connection = connection;
            FamilyAdapter adapter(c.Family, setup);
            ASSERT_TRUE(adapter.Ok()) << adapter.Error();
            ASSERT_EQ(1u, SimHostCurrent().adapters.size());
            const SimAdapter &simulated = SimHostCurrent().adapters[0];
            EXPECT_EQ(c.Name, simulated.family);
            EXPECT_EQ(TestFamilyDeviceId(c.Family), simulated.deviceId);
            EXPECT_EQ(TestFamilyDriver(c.Family), simulated.driver);
            adapter.FillNvm(0x100, {1, 2, 3});
            EXPECT_EQ((std::vector<uint8_t>{1, 2, 3}), adapter.Nvm(0x100, 3));
            EXPECT_EQ(0u, adapter.Acquired());
            if (connection == TestConnection::Registers) {
                ASSERT_EQ(KEP_SUCCESS, adapter.Table().WriteMacRegister32(adapter.Handle(), 0x5A00, 0x12345678));
                EXPECT_EQ(0x12345678u, SimDeviceStoredRegister(adapter.Device(), 0x5A00));
            }
            if (connection == TestConnection::BaseDriver) {
                EXPECT_EQ(TestFamilyDeviceId(c.Family), adapter.Record()->DeviceId);
                EXPECT_EQ(simulated.bus, adapter.Record()->DeviceLocation.Bus);
            }
        }
    }
}

TEST(FamilyAdapterFixture, AFaultReloadsTheDeviceTheSlotsReach)
{
    FamilyAdapterSetup setup;
    setup.Connection = TestConnection::Registers;
    FamilyAdapter adapter(TestFamily::Test, setup);
    ASSERT_TRUE(adapter.Ok()) << adapter.Error();
    uint32_t value = 0;
    ASSERT_TRUE(adapter.SetFault("register_read_fail", "all"));
    EXPECT_NE(KEP_SUCCESS, adapter.Table().ReadMacRegister32(adapter.Handle(), 0, &value));
    ASSERT_TRUE(adapter.SetFault("register_read_fail", "off"));
    EXPECT_EQ(KEP_SUCCESS, adapter.Table().ReadMacRegister32(adapter.Handle(), 0, &value));
}
