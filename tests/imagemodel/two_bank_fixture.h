// A two-bank device over TwoBankFakeAdapter: one hand-made function at
// PCI function 0, the generic operations, the two-bank NVM image write in
// slot 14 and a firmware update package of NVM, option ROM and netlist as
// the device's NVM image.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "devicemodel_fixture.h"
#include "kepmactypes.h"
#include "kepos_memory.h"
#include "sim_pldm_package.h"
#include "two_bank_fake_adapter.h"
#include "vud_dbd.h"
#include "vud_gen_device.h"
#include "../vud/vud_test_support.h"

namespace twobanktest {

constexpr uint16_t kNvmStamp = 0x4400;
constexpr uint16_t kOromStamp = 0x3456;
constexpr uint16_t kNetlistStamp = 0x0102;

inline SimPldmPackage Package(std::vector<uint8_t> PackageData = {0x01, 0x00}, size_t Records = 1)
{
    SimPldmPackage package;
    package.version = "TWO BANK NVM";
    SimPldmDeviceRecord record;
    record.version = "4.40 0x8001B2C3";
    record.descriptors = {{0x0000, {0x86, 0x80}}};
    record.packageData = std::move(PackageData);
    package.records.assign(Records, record);
    std::vector<uint8_t> nvm(64);
    for (size_t i = 0; i < nvm.size(); i++) {
        nvm[i] = static_cast<uint8_t>(0x40 + i);
    }
    package.components = {
        {0x000A, VUD_DBD_COMPONENT_NVM, kNvmStamp, 0, 0, "4.40", nvm},
        {0x000A, VUD_DBD_COMPONENT_OROM, kOromStamp, 0, 0, "1.3456.0", std::vector<uint8_t>(32, 0x22)},
        {0x000A, VUD_DBD_COMPONENT_NETLIST, kNetlistStamp, 0, 0, "4.1.2", std::vector<uint8_t>(24, 0x33)},
    };
    return package;
}

inline std::vector<uint8_t> Bytes(const SimPldmPackage &Package)
{
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(SimBuildPldmPackage(Package, &bytes, &error)) << error;
    return bytes;
}

class TwoBankDevice {
public:
    explicit TwoBankDevice(uint64_t MacType = KEP_MAC_TYPE_100G_W26) : adapter(MacType)
    {
        function = devices.Add("0000:3b:00.0");
        function->AdapterNode->AdapterHandle = adapter.Handle();
        device = devices.Device(0);
        EXPECT_EQ(_VudGenInitializeTdiFunctions(device), 0u);
        device->Tdi.VudFuncUpdateNvmImage = _VudDoubleBankDeviceUpdateNvmImage;
        device->Preservation = 1;  // no PFA work after the write unless a test asks
        std::strcpy(device->Nvm.ImagePath, "two_bank.bin");
        adapter.Banks[0].assign(64, 0xA0);
        adapter.Banks[1].assign(64, 0xB0);
    }
    ~TwoBankDevice() { function->AdapterNode->AdapterHandle = nullptr; }

    // The package becomes the device's NVM image (a flash image without
    // shadow-RAM banks of its own).
    void UseImage(const std::vector<uint8_t> &Bytes)
    {
        _VudFreeImageHandle(&device->Nvm.Image);
        auto *buffer = static_cast<uint8_t *>(KEP_ALLOCATE(Bytes.size()));
        std::memcpy(buffer, Bytes.data(), Bytes.size());
        ASSERT_EQ(_VudInitializeImageHandle(device, VUD_IMAGE_FLASH, buffer, static_cast<uint32_t>(Bytes.size()),
                                            &device->Nvm.Image),
                  0u);
    }
    std::vector<uint8_t> Body() const
    {
        const VUD_IMAGE_HANDLE &image = device->Nvm.Image;
        return std::vector<uint8_t>(image.Data, image.Data + image.DataSize);
    }

    // The library's state is fresh before the adapter registers.
    struct FreshState {
        FreshState() { vudtest::ResetLibraryState(); }
    } fresh;
    TwoBankFakeAdapter adapter;
    HandMadeDevices devices;
    VUD_FUNCTION *function = nullptr;
    VUD_DEVICE *device = nullptr;
};

}  // namespace twobanktest
