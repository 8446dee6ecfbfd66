// The cable-test fixture: its host, the listing and the openings.
#include "cable_tdr_fixture.h"

#include <cstdio>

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
    {kPortM88Older, "q38", "1g", "0x1DE0", "xoln"},
    {kPortM88Later, "q74", "1g", "0x1F20", "xoln"},
    {kPortJ63, "j63", "10g", "0x57AE", "teskn"},
    {kPortQ61, "q61", "1g", "0x1EF0", "xoln"},
};

std::string HostText(const std::string &Cable, const std::string &Faults)
{
    std::string text = "[host]\nsysname = VMkernel\nvirtual_clock = yes\ndrivers = revazoza64e\n";
    for (const PortRow &port : kPorts) {
        char location[32];
        std::snprintf(location, sizeof location, "0000:%02x:00.0", port.Bus);
        text += std::string("\n[adapter ") + port.Name + "]\nfamily = " + port.Family + "\nlocation = " + location +
                "\ndevice = " + port.Device + "\ndriver = " + port.Driver +
                "\nproc_listed = yes\nmedia = copper\ncable = " + Cable + "\n";
    }
    if (!Faults.empty()) {
        text += "\n[faults]\n" + Faults;
    }
    return text;
}

} // namespace

::testing::AssertionResult CableTdrTest::Start(const std::string &Cable, const std::string &Faults)
{
    Stop();
    ::testing::AssertionResult started = session_.Start(HostText(Cable, Faults));
    if (!started) {
        return started;
    }
    started_ = true;
    BroxResetLayerStateForTest();
    const KEP_STATUS status = BroxGenerateAdapterList(BROX_FILTER_SUPPORTED_DEVICES, 0, &list_);
    if (status != KEP_SUCCESS) {
        return ::testing::AssertionFailure() << "listing the adapters: 0x" << std::hex << status;
    }
    return ::testing::AssertionSuccess();
}

void CableTdrTest::Stop()
{
    if (!started_) {
        return;
    }
    BroxFreeAdapterList(&list_);
    BroxResetLayerStateForTest();
    session_.Stop();
    started_ = false;
}

BROX_ADAPTER_NODE *CableTdrTest::Open(uint8_t Port, uint32_t Flags)
{
    for (BROX_ADAPTER_NODE *node = list_; node != nullptr; node = node->Next) {
        if (node->DeviceLocation.Bus == Port && (node->DeviceLocation.DeviceFunction & 0x7) == 0) {
            const KEP_STATUS status = BroxInitializeAdapter(Flags, node);
            EXPECT_EQ(0u, status) << "opening bus " << static_cast<int>(Port);
            return status == KEP_SUCCESS ? node : nullptr;
        }
    }
    ADD_FAILURE() << "no listed adapter on bus " << static_cast<int>(Port);
    return nullptr;
}

SimDevice *CableTdrTest::Device(uint8_t Port)
{
    for (const SimAdapter &adapter : SimHostCurrent().adapters) {
        if (adapter.bus == Port) {
            return SimDeviceOf(adapter);
        }
    }
    return nullptr;
}
