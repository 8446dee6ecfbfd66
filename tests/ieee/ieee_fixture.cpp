// The IEEE test fixture: its host, the listing and the openings.
#include "ieee_fixture.h"

#include <cstdio>
#include <string>

#include "sim_fw1_phy.h"
#include "sim_host.h"

namespace {

struct PortRow {
    uint8_t Bus;
    const char *Name;
    const char *Family;
    const char *Device;
    const char *Driver;
};
constexpr PortRow kPorts[] = {
    {kIeeeQ61, "q61", "1g", "0x1EF0", "xoln"},
    {kIeeeQ70, "q70", "1g", "0x1F30", "xoln"},
    {kIeeeJ63, "j63", "10g", "0x57AE", "teskn"},
    {kIeeeJ23, "j23", "10g", "0x10FB", "teskn"},
};

constexpr uint32_t kRoadPageSelect = 31;

} // namespace

void IeeeTest::SetUp()
{
    std::string text = "[host]\nsysname = VMkernel\nvirtual_clock = yes\ndrivers = revazoza64e\n";
    for (const PortRow &port : kPorts) {
        char location[32];
        std::snprintf(location, sizeof location, "0000:%02x:00.0", port.Bus);
        text += std::string("\n[adapter ") + port.Name + "]\nfamily = " + port.Family + "\nlocation = " + location +
                "\ndevice = " + port.Device + "\ndriver = " + port.Driver + "\nproc_listed = yes\nmedia = copper\nregister_write_log = yes\n";
    }
    ASSERT_TRUE(session_.Start(text));
    BroxResetLayerStateForTest();
    ASSERT_EQ(0u, BroxGenerateAdapterList(BROX_FILTER_SUPPORTED_DEVICES, 0, &list_));
}

void IeeeTest::TearDown()
{
    BroxFreeAdapterList(&list_);
    BroxResetLayerStateForTest();
    session_.Stop();
}

BROX_ADAPTER_NODE *IeeeTest::Open(uint8_t Port)
{
    for (BROX_ADAPTER_NODE *node = list_; node != nullptr; node = node->Next) {
        if (node->DeviceLocation.Bus == Port && (node->DeviceLocation.DeviceFunction & 0x7) == 0) {
            const KEP_STATUS status = BroxInitializeAdapter(0xFF000000u, node);
            EXPECT_EQ(0u, status) << "opening bus " << static_cast<int>(Port);
            return status == KEP_SUCCESS ? node : nullptr;
        }
    }
    ADD_FAILURE() << "no listed adapter on bus " << static_cast<int>(Port);
    return nullptr;
}

SimDevice *IeeeTest::Device(uint8_t Port)
{
    for (const SimAdapter &adapter : SimHostCurrent().adapters) {
        if (adapter.bus == Port) {
            return SimDeviceOf(adapter);
        }
    }
    return nullptr;
}

uint16_t IeeeTest::PhyRegister(uint8_t Port, uint32_t Register)
{
    uint16_t value = 0;
    EXPECT_TRUE(SimFw1PhyRegister(Device(Port), 1, 0, Register, &value));
    return value;
}

std::vector<std::pair<uint32_t, uint16_t>> IeeeTest::Writes(uint8_t Port)
{
    std::vector<std::pair<uint32_t, uint16_t>> writes;
    for (const SimFw1PhyWriteRecord &record : SimFw1PhyWrites(Device(Port))) {
        // The server family's PHY road selects each register 16 and up
        // through register 31 first, which the m88 PHY logs as a write.
        if (record.reg != kRoadPageSelect) {
            writes.emplace_back(record.reg, record.value);
        }
    }
    return writes;
}
