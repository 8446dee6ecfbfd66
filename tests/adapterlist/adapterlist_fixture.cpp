#include "adapterlist_fixture.h"

#include <cstdio>
#include <vector>

std::string DescribeNode(const BROX_ADAPTER_NODE *node)
{
    char text[64];
    const KEP_DEVICE_LOCATION &location = node->DeviceLocation;
    std::snprintf(text, sizeof text, "%04x:%02x:%02x.%x %04x:%04x", location.Segment, location.Bus,
                  KepLocationDevice(&location), KepLocationFunction(&location), node->PciDevice.VendorId,
                  node->PciDevice.DeviceId);
    return text;
}

KEP_DEVICE_LOCATION AdapterListTest::LocationOnBus(uint8_t bus, uint32_t function)
{
    uint32_t count = KepGetDeviceCount();
    std::vector<KEP_DEVICE_LOCATION> locations(count ? count : 1);
    EXPECT_EQ(0u, KepScanForDevices(locations.data(), &count));
    for (uint32_t i = 0; i < count && i < locations.size(); i++) {
        if (locations[i].Bus == bus && KepLocationFunction(&locations[i]) == function) {
            return locations[i];
        }
    }
    ADD_FAILURE() << "no enumerated function on bus " << static_cast<int>(bus);
    return KEP_DEVICE_LOCATION{};
}
