// Virtual functions from the 1-gigabit physical function (MAC id 64) on the
// simulated host: enabling gives the VFs their receive-address pools and the
// listing counts them; the slots are MAC id 64's only; the PF's indirect
// window onto a VF's registers.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "fumo_mac_type.h"
#include "kepdevicelocation.h"
#include "kepfunctiontable.h"
#include "kepvirtualdevicelocations.h"
#include "olvi_flash_host.h"
#include "olvi_register_model.h"
#include "module0.h"
#include "olvi_vf_pf.h"
#include "pciexp_i.h"
#include "sim_device.h"
#include "sim_fw1.h"
#include "sim_host.h"

namespace {


uint32_t ConfigDword(KEP_ADAPTER_HANDLE Handle, uint32_t Index)
{
    uint32_t value = 0;
    EXPECT_EQ(KEP_SUCCESS, KepReadPciExConfigDword(_KepOlviAdapter(Handle)->DeviceLocation, Index, &value));
    return value;
}

// Through the native driver the configuration space reads but takes no
// writes: enabling still gives the pools their receive addresses, and the
// listing counts the VFs the capability holds.
TEST(OlviVfPfSim, EnablingGivesThePoolsTheirAddressesAndTheListingCountsTheVfs)
{
    OlviFlashHost host;
    ASSERT_NO_FATAL_FAILURE(host.Make(fumo_Q61, "register_write_log = yes\n"));
    ASSERT_NO_FATAL_FAILURE(host.Open(0));
    const KEP_ADAPTER_HANDLE handle = host.Handle();
    ASSERT_EQ(OLVI_SRIOV_CAPABILITY_ID, ConfigDword(handle, OLVI_SRIOV_HEADER_DWORD) & 0xFFFFu);
    const uint32_t bar = ConfigDword(handle, OLVI_PF_BAR_0X14_DWORD);

    ASSERT_EQ(KEP_SUCCESS, KepEnableVirtualDevices(handle, 4, true));
    for (uint32_t i = 0; i < 16; i++) {
        SCOPED_TRACE(i);
        const uint32_t bit = i < 8 ? 18 + i : 10 + i;
        EXPECT_NE(0u, host.Register(OLVI_PF_RAH(i)) & (1u << bit));
    }
    EXPECT_EQ(0x3u, host.Register(OLVI_PF_MRQC) & 0x7u);
    EXPECT_NE(0u, host.Register(OLVI_PF_VT_CTL) & 0x1u);
    EXPECT_NE(0u, host.Register(0x18) & 0x4000u);
    EXPECT_EQ(bar, ConfigDword(handle, OLVI_PF_BAR_0X14_DWORD));

    uint32_t count = 7;
    EXPECT_EQ(KEP_STATUS_NOT_ENOUGH_SPACE, KepGetVirtualDeviceLocations(handle, nullptr, &count));
    EXPECT_EQ(ConfigDword(handle, OLVI_SRIOV_NUM_VFS_DWORD) & OLVI_SRIOV_NUM_VFS_MASK, count);
    std::vector<KEP_DEVICE_LOCATION> locations(8);
    EXPECT_EQ(KEP_SUCCESS, KepGetVirtualDeviceLocations(handle, locations.data(), &count));
    ASSERT_EQ(KEP_SUCCESS, KepEnableVirtualDevices(handle, 4, false));
}

TEST(OlviVfPfSim, OnlyMacId64OffersTheVirtualFunctionOperations)
{
    OlviFlashHost host;
    ASSERT_NO_FATAL_FAILURE(host.Make(fumo_Q64, ""));
    ASSERT_NO_FATAL_FAILURE(host.Open(0));
    uint32_t count = 0;
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepEnableVirtualDevices(host.Handle(), 2, true));
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepGetVirtualDeviceLocations(host.Handle(), nullptr, &count));
}

TEST(OlviVfPf, TheIndirectWindowNamesTheVfAndTheRegister)
{
    OlviRegisterModel model;
    model.Register(OLVI_PF_VF_INDIRECT_DATA) = 0xCAFE;
    const KEP_ADAPTER_HANDLE parent = model.Adapter().Handle();
    _KepOlviVirtWriteRegisterByParent(parent, 3, 0x10, 0x55);
    EXPECT_EQ(0x55u, model.Register(OLVI_PF_VF_INDIRECT_DATA));
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {
        {OLVI_PF_VF_INDIRECT_ADDRESS, 0x80030040u}, {OLVI_PF_VF_INDIRECT_DATA, 0x55u}, {OLVI_PF_VF_INDIRECT_ADDRESS, 0}};
    EXPECT_EQ(expected, model.Writes());
    model.ClearLog();
    EXPECT_EQ(0x55u, _KepOlviVirtReadRegisterByParent(parent, 1, 2));
    EXPECT_EQ((std::vector<std::pair<uint32_t, uint32_t>>{{OLVI_PF_VF_INDIRECT_ADDRESS, 0x80010008u},
                                                          {OLVI_PF_VF_INDIRECT_ADDRESS, 0}}),
              model.Writes());
    EXPECT_TRUE(_KepOlviIsServerMacDeviceId(OlviDeviceIdOfMacType(fumo_Q61)));
    EXPECT_TRUE(_KepOlviIsServerMacDeviceId(OlviDeviceIdOfMacType(fumo_Q73_vf)));
    EXPECT_FALSE(_KepOlviIsServerMacDeviceId(OlviDeviceIdOfMacType(fumo_Q60)));
}

} // namespace

namespace {

// The device record of a VF location under the parent on bus 0x40.
TEST(OlviVfDeviceSim, TheRecordComesFromTheParentAndItsCapability)
{
    const struct {
        const char *Name;
        uint32_t ParentMacType;
        KEP_STATUS Status;
    } cases[] = {
        {"parent MAC id 64", fumo_Q61, KEP_SUCCESS},
        {"parent MAC id 66", fumo_Q64, KEP_STATUS_INVALID_PCI_SLOT},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        OlviFlashHost host;
        ASSERT_NO_FATAL_FAILURE(host.Make(c.ParentMacType, ""));
        ASSERT_NO_FATAL_FAILURE(host.Open(0));
        const KEP_DEVICE_LOCATION pf = host.Record()->DeviceLocation;
        KEP_DEVICE_LOCATION vf = pf;
        vf.DeviceFunction = 0x12;   // index ((0x12 >> 1) & 0x3F) - 8 = 1
        vf.VirtualFunction = 1;
        EXPECT_EQ(1u, _KepOlviVirtualFunctionIndex(&vf));
        KEP_DEVICE device;
        std::memset(&device, 0xEE, sizeof device);
        ASSERT_EQ(c.Status, _KepOlviGetVirtualDeviceInformation(&vf, &device));
        if (c.Status != KEP_SUCCESS) {
            EXPECT_EQ(0u, +device.DeviceId);
            continue;
        }
        uint32_t stride = ConfigDword(host.Handle(), OLVI_SRIOV_PAGE_SIZE_DWORD) << 12;
        stride = stride > OLVI_VF_MIN_STRIDE ? stride : OLVI_VF_MIN_STRIDE;
        EXPECT_EQ(KEP_DEVICE_TAG, +device.KindTag);
        EXPECT_EQ(fumo_Q61_vf, SimFw1MacType(device.DeviceId));
        EXPECT_EQ(host.Record()->VendorId, +device.VendorId);
        EXPECT_EQ(host.Record()->SubsystemId, +device.SubsystemId);
        EXPECT_EQ(2u, +device.ClassCode);
        EXPECT_EQ(2u, +device.ResourceCount);
        EXPECT_EQ((ConfigDword(host.Handle(), OLVI_SRIOV_VF_BAR0_DWORD) & ~7u) + uint64_t{stride},
                  uint64_t{device.Resources[0].Address});
        EXPECT_EQ((ConfigDword(host.Handle(), OLVI_SRIOV_VF_BAR3_DWORD) & ~7u) + 2 * uint64_t{stride},
                  uint64_t{device.Resources[3].Address});
        EXPECT_EQ(1u, +device.Location.VirtualFunction);
        EXPECT_EQ(0x12u, +device.Location.DeviceFunction);
        // A location without the mark is no virtual function.
        KEP_DEVICE_LOCATION plain = pf;
        EXPECT_EQ(KEP_STATUS_INVALID_PCI_SLOT, _KepOlviGetVirtualDeviceInformation(&plain, &device));
    }
}

} // namespace
