// The update library's firmware version of a 100-gigabit device: the
// numbers the firmware reports through the access layer, or the reason
// there are none.
#include <gtest/gtest.h>

#include "devicemodel_fixture.h"
#include "sivo_sim_adapter.h"
#include "vud_sivo_device.h"

namespace {

TEST(SivoDeviceFirmwareVersion, TakenFromTheFirmwareThroughTheAccessLayer)
{
    SivoSimAdapter adapter;
    ASSERT_TRUE(adapter.Ok()) << adapter.Error();
    HandMadeDevices devices;
    ASSERT_NE(nullptr, devices.Add("0000:3b:00.0"));
    VUD_DEVICE *device = devices.Device(0);
    BROX_ADAPTER_NODE *node = device->DefaultFunction->AdapterNode;
    const auto versionQuery = adapter.Adapter().Table().GetFirmwareVersion;
    struct Case {
        const char *Name;
        bool Handle;
        bool Query;
        bool NullVersion;
        uint32_t Status;
        VUD_SIVO_FIRMWARE_VERSION Expected;
    };
    const Case cases[] = {
        {"simulated firmware", true, true, false, VUD_SUCCESS, {7, 3, 1, 7}},
        {"no adapter handle", false, true, false, VUD_DEVICE_ERROR, {99, 99, 99, 99}},
        {"firmware query not available", true, false, false, VUD_DEVICE_ERROR, {99, 99, 99, 99}},
        {"no place for the version", true, true, true, VUD_INVALID_PARAMETER, {99, 99, 99, 99}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        node->AdapterHandle = c.Handle ? adapter.Handle() : nullptr;
        adapter.Adapter().Table().GetFirmwareVersion = c.Query ? versionQuery : nullptr;
        VUD_SIVO_FIRMWARE_VERSION version = {99, 99, 99, 99};
        EXPECT_EQ(c.Status, _VudSivoGetFirmwareVersion(device, c.NullVersion ? nullptr : &version));
        EXPECT_EQ(c.Expected.FirmwareMajor, version.FirmwareMajor);
        EXPECT_EQ(c.Expected.FirmwareMinor, version.FirmwareMinor);
        EXPECT_EQ(c.Expected.ApiMajor, version.ApiMajor);
        EXPECT_EQ(c.Expected.ApiMinor, version.ApiMinor);
    }
    node->AdapterHandle = nullptr;
    adapter.Adapter().Table().GetFirmwareVersion = versionQuery;
    VUD_SIVO_FIRMWARE_VERSION version = {};
    EXPECT_EQ(VUD_INVALID_PARAMETER, _VudSivoGetFirmwareVersion(nullptr, &version));
}

}  // namespace
