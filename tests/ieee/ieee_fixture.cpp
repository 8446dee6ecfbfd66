// The IEEE test fixture: its host, the listing and the openings.
#include "ieee_fixture.h"

#include "diag_port_host.h"
#include "sim_fw1_phy.h"

namespace {

constexpr DiagPort kPorts[] = {
    {kIeeeQ61, "q61", "1g", "0x1EF0", "xoln"},
    {kIeeeQ70, "q70", "1g", "0x1F30", "xoln"},
    {kIeeeJ63, "j63", "10g", "0x57AE", "teskn"},
    {kIeeeJ23, "j23", "10g", "0x10FB", "teskn"},
};

constexpr uint32_t kRoadPageSelect = 31;

} // namespace

void IeeeTest::SetUp()
{
    ASSERT_TRUE(session_.Start(DiagPortHostText(kPorts, "media = copper\nregister_write_log = yes\n")));
    BroxResetLayerStateForTest();
    ASSERT_EQ(0u, BroxGenerateAdapterList(BROX_FILTER_SUPPORTED_DEVICES, 0, &list_));
}

void IeeeTest::TearDown()
{
    BroxFreeAdapterList(&list_);
    BroxResetLayerStateForTest();
    session_.Stop();
}

BROX_ADAPTER_NODE *IeeeTest::Open(uint8_t Port) { return OpenDiagPort(list_, Port, 0xFF000000u); }

SimDevice *IeeeTest::Device(uint8_t Port) { return DiagPortDevice(Port); }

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
