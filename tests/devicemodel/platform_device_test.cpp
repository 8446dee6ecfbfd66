// The platform layer's device-level answers: the native-driver mark of an
// adapter's location, the base-driver feature check, and a device driven
// through the devlink interface (zero vendor information, operations that
// answer "not supported").
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "device_priv_i.h"
#include "devicemodel_fixture.h"
#include "program_runner.h"
#include "vud_device_image.h"
#include "vud_device_init.h"
#include "vud_device_list.h"
#include "vud_log.h"
#include "vud_platform_device.h"

namespace {

// The library's log on a temporary file, with the tool's error prefix.
class LibraryLog {
public:
    explicit LibraryLog(uint32_t DebugMask) : path_(dir_.Path() + "/log.txt")
    {
        _VudResetLogStateForTest();
        VudSetLogPrefixes(nullptr, "Error:   ", "Warning: ", "");
        VudSetLogFlags(VUD_LOG_FLAG_WRITE);
        EXPECT_EQ(0u, VudOpenLogFile(path_.c_str()));
        VudSetDebugMaskForTest(DebugMask);
    }
    ~LibraryLog() { _VudResetLogStateForTest(); }
    std::string Text() const
    {
        std::string text;
        if (FILE *file = std::fopen(path_.c_str(), "r")) {
            char buffer[512];
            size_t n = 0;
            while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0) {
                text.append(buffer, n);
            }
            std::fclose(file);
        }
        return text;
    }

private:
    TempDirectory dir_;
    std::string path_;
};

class PlatformHostTest : public DeviceHostTest {
protected:
    PlatformHostTest() : DeviceHostTest(kFamilyHost) {}
};

TEST_F(PlatformHostTest, NativeDriverMarkOfTheAdapterLocation)
{
    ASSERT_EQ(0u, VudGetDevicesList(&devices_));
    ASSERT_EQ(0u, VudInitializeDevices(&devices_));
    uint32_t opened = 0;
    for (uint32_t i = 0; i < VudListGetSize(&devices_); i++) {
        KEP_ADAPTER_HANDLE handle = _VudGetDeviceAdapterHandle(Device(i));
        if (handle == nullptr) {
            continue;
        }
        opened++;
        // Every adapter of this driverless host was reported by a native driver.
        EXPECT_TRUE(_VudIsNativeDriverLocation(handle)) << i;
        KEP_ADAPTER_STRUCTURE *record = _KepGetAdapterStructure(handle);
        uint16_t mark = record->DeviceLocation.NativeFlag;
        record->DeviceLocation.NativeFlag = 0;
        EXPECT_FALSE(_VudIsNativeDriverLocation(handle)) << i;
        record->DeviceLocation.NativeFlag = mark;
    }
    EXPECT_GT(opened, 0u);

    LibraryLog log(0);
    EXPECT_FALSE(_VudIsNativeDriverLocation(nullptr));
    EXPECT_NE(std::string::npos, log.Text().find("Error:   KepGetAdapterLocation error [0x")) << log.Text();
}

TEST_F(PlatformHostTest, BaseDriverFeatureCheck)
{
    uint8_t capabilities[16] = {};
    EXPECT_EQ(101u, _VudCheckBaseDriverFeatures(nullptr, capabilities));
    ASSERT_EQ(0u, VudGetDevicesList(&devices_));
    ASSERT_EQ(0u, VudInitializeDevices(&devices_));
    LibraryLog log(VUD_DEBUG_PRINT);
    // The access layer of this platform has no capability query: the read
    // fails with the base-driver error, which the check passes on.
    EXPECT_EQ(20u, _VudCheckBaseDriverFeatures(Device(1), capabilities));
    EXPECT_NE(std::string::npos, log.Text().find("_VudCheckBaseDriverFeatures error [0x14]\n")) << log.Text();
}

TEST(DevlinkDevice, ZeroIdentityAndNoOperations)
{
    HandMadeDevices devices;
    VUD_FUNCTION *function = devices.Add("0000:18:00.0", 0x1592);
    function->AdapterNode->PciDevice.SubsystemId = 0x0002;
    int handle = 0;
    function->DevlinkHandle = &handle;
    VUD_DEVICE *device = devices.Device(0);

    KEP_VENDOR_INFORMATION information;
    std::memset(&information, 0xFF, sizeof(information));
    _VudGetPciVendorInformation(device, &information);
    const KEP_VENDOR_INFORMATION zero = {};
    EXPECT_EQ(0, std::memcmp(&zero, &information, sizeof(zero)));
    WYX_4PART_DEVICE_ID identity;
    std::memset(&identity, 0xFF, sizeof(identity));
    EXPECT_EQ(0u, _VudGetWyxVendorInformation(device, &identity));
    EXPECT_EQ(0, identity.VendorId);
    EXPECT_EQ(0, identity.DeviceId);

    // The devlink variants fit their slots and answer 100 through the wrappers.
    device->Tdi.VudFuncGetNvmVersion = _VudSysGetNvmVersion;
    device->Tdi.VudFuncUpdateFlash = _VudSysUpdateFlash;
    device->Tdi.VudFuncUpdateOrom = _VudSysUpdateOrom;
    device->Tdi.VudFuncUpdateNetlist = _VudSysUpdateNetlist;
    device->Tdi.VudFuncReadMacAddress = _VudSysReadMacAddress;
    device->Tdi.VudFuncReadETrackId = _VudSysReadETrackId;
    device->Tdi.VudFuncIsOromSupported = _VudSysIsOromSupported;
    device->Tdi.VudFuncReadModuleSecRev = _VudSysReadModuleSecRev;
    uint8_t mac[6] = {};
    uint32_t revision = 0;
    bool supported = true;
    EXPECT_EQ(100u, _VudGetNvmVersion(device));
    EXPECT_EQ(100u, _VudUpdateFlash(device));
    EXPECT_EQ(100u, _VudUpdateOrom(device));
    EXPECT_EQ(100u, _VudUpdateNetlist(device));
    EXPECT_EQ(100u, _VudReadMacAddress(function, 0, mac));
    EXPECT_EQ(100u, _VudReadETrackId(device, 0));
    EXPECT_EQ(100u, device->Tdi.VudFuncIsOromSupported(device, &supported));
    EXPECT_FALSE(_VudIsOromSupported(device));
    EXPECT_EQ(100u, _VudReadModuleSecRev(device, 1, &revision));
    EXPECT_EQ(0u, _VudPlatformSpareHook());
}

}  // namespace
