// The J46 module update road against a simulated adapter whose flash the
// host generated and whose firmware serves the flash registers by its own
// account: a firmware module landing in the free area with the pointer
// words exchanged and still there when the adapter is opened again, a
// partial update rewriting the whole module, and a shared image written
// with the option ROM left out on request and the device's addresses kept.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "debug_capture.h"
#include "devicegen_i.h"
#include "kepbringup.h"
#include "kepeeprom.h"
#include "kepflash.h"
#include "kepregister.h"
#include "sim_fw10_nvm_layout.h"
#include "tesk_flash.h"
#include "tesk_init_test_host.h"

namespace {

constexpr uint32_t kFlashFlags = 0x60000000u;
constexpr uint8_t kJ46Bus = 0x12;
constexpr uint8_t kJ47Bus = 0x13;
constexpr uint8_t kJ47LenientBus = 0x15;
constexpr uint16_t kJ47 = 0x1563;
constexpr uint32_t kModuleBytes = 0x40000;
// The module's own log lines (the register traffic left out).
constexpr uint32_t kModuleLog = 0x80000u;

constexpr char kHost[] = "[host]\n"
                         "sysname = VMkernel\n"
                         "virtual_clock = yes\n"
                         "\n[adapter j46]\nfamily = 10g\nlocation = 0000:12:00.0\ndevice = 0x1528\ndriver = teskn\n"
                         "nvm_size = 0x120000\nflash_jedec = 0xEF4014\n"
                         "mac_address = 00:1B:21:3C:4D:50, 00:1B:21:3C:4D:51\n"
                         "\n[adapter j47]\nfamily = 10g\nlocation = 0000:13:00.0\ndevice = 0x1563\ndriver = teskn\n"
                         "nvm_size = 0x220000\nflash_jedec = 0xEF4015\nmin_srev = 2\n"
                         "mac_address = 00:1B:21:3C:4E:60, 00:1B:21:3C:4E:61\n"
                         "\n[adapter j47lenient]\nfamily = 10g\nlocation = 0000:15:00.0\ndevice = 0x1563\ndriver = teskn\n"
                         "nvm_size = 0x220000\nflash_jedec = 0xEF4015\nmin_srev = 2\nupdate_behavior = 3\n";

class TeskFlashRoadOnSim : public TeskOnSimHost {
protected:
    TeskFlashRoadOnSim() : TeskOnSimHost(kHost) {}
};

struct Opened {
    KEP_ADAPTER_HANDLE Handle = nullptr;
    KEP_STATUS Status;
    explicit Opened(uint8_t Bus)
    {
        KEP_DEVICE_LOCATION location = {};
        location.Bus = Bus;
        Status = KepInitializeAdapter(location, nullptr, &Handle, kFlashFlags);
    }
    ~Opened()
    {
        if (Status == KEP_SUCCESS) {
            (void)KepReleaseAdapter(Handle);
        }
    }
    uint16_t Word(uint32_t Offset) const
    {
        uint16_t value = 0;
        EXPECT_EQ(KEP_SUCCESS, KepReadEeprom16(Handle, Offset, &value));
        return value;
    }
    std::vector<uint8_t> Module(uint32_t Module, uint32_t Length) const
    {
        std::vector<uint8_t> bytes(Length);
        EXPECT_EQ(KEP_SUCCESS, KepReadFlashModule(Handle, Module, 0, bytes.data(), Length));
        return bytes;
    }
};

std::vector<uint8_t> Pattern(uint32_t Length, uint8_t Seed)
{
    std::vector<uint8_t> bytes(Length);
    for (uint32_t i = 0; i < Length; i++) {
        bytes[i] = static_cast<uint8_t>(Seed + i * 29 + (i >> 9));
    }
    return bytes;
}

TEST_F(TeskFlashRoadOnSim, FirmwareModuleLandsInTheFreeAreaAndThePointersAreExchanged)
{
    const std::vector<uint8_t> data = Pattern(kModuleBytes, 0x3D);
    uint16_t firmware = 0;
    uint16_t freeArea = 0;
    std::vector<uint8_t> oldFirmware;
    {
        Opened adapter(kJ46Bus);
        ASSERT_EQ(KEP_SUCCESS, adapter.Status);
        firmware = adapter.Word(15);
        freeArea = adapter.Word(62);
        ASSERT_NE(firmware, freeArea);
        oldFirmware = adapter.Module(21, kModuleBytes);
        std::vector<uint8_t> copy = data;
        DebugCapture log(kModuleLog);
        ASSERT_EQ(KEP_SUCCESS, KepUpdateFlashModule(adapter.Handle, 21, copy.data(), kModuleBytes)) << log.Text();
        EXPECT_NE(std::string::npos, log.Text().find("Writing new image to free area\n"));
        EXPECT_EQ(freeArea, adapter.Word(15));
        EXPECT_EQ(firmware, adapter.Word(62));
        EXPECT_EQ(KEP_SUCCESS, KepValidateEepromChecksum(adapter.Handle));
    }
    // Opened again: the new module where word 15 leads, the old one behind
    // the free-area pointer.
    Opened again(kJ46Bus);
    ASSERT_EQ(KEP_SUCCESS, again.Status);
    EXPECT_EQ(freeArea, again.Word(15));
    EXPECT_EQ(firmware, again.Word(62));
    EXPECT_TRUE(data == again.Module(21, kModuleBytes));
    EXPECT_TRUE(oldFirmware == again.Module(30, kModuleBytes));
}

TEST_F(TeskFlashRoadOnSim, PartialUpdateRewritesTheWholeModuleWithOnlyThoseBytesChanged)
{
    Opened adapter(kJ46Bus);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    std::vector<uint8_t> expected = adapter.Module(21, kModuleBytes);
    const uint16_t firmware = adapter.Word(15);
    std::vector<uint8_t> patch = Pattern(16, 0xC1);
    ASSERT_EQ(KEP_SUCCESS, _KepJ46UpdateFlashModule(adapter.Handle, 21, 0x100, patch.data(), 16));
    std::memcpy(expected.data() + 0x100, patch.data(), 16);
    EXPECT_TRUE(expected == adapter.Module(21, kModuleBytes));
    EXPECT_EQ(firmware, adapter.Word(62));
}

TEST_F(TeskFlashRoadOnSim, SharedImageWritesTheModulesAndKeepsTheDeviceWords)
{
    // The option ROM left out (flags bit 2); the module order and the
    // option ROM itself are the test adapter's (tesk_flash_j46_road_test).
    {
        Opened adapter(kJ46Bus);
        ASSERT_EQ(KEP_SUCCESS, adapter.Status);
        uint32_t flashSize = 0;
        ASSERT_EQ(KEP_SUCCESS, KepGetFlashSize(adapter.Handle, &flashSize));
        SimFw10FlashImageSpec spec;
        spec.deviceId = 0x1528;
        spec.flashBytes = flashSize;
        spec.nvmVersion = 0x1420;
        spec.fillIdentity = false;
        std::string built;
        std::string error;
        ASSERT_TRUE(SimFw10BuildFlashImage(spec, &built, &error)) << error;
        std::vector<uint8_t> image(built.begin(), built.end());
        uint8_t macBefore[6] = {};
        ASSERT_EQ(KEP_SUCCESS, KepReadMacAddressFromEeprom(adapter.Handle, 0, macBefore));
        uint32_t oromSize = 0;
        const bool hasOrom = KepGetFlashModuleSize(adapter.Handle, 7, &oromSize) == KEP_SUCCESS && oromSize != 0;
        const std::vector<uint8_t> oromBefore = hasOrom ? adapter.Module(7, oromSize) : std::vector<uint8_t>();

        DebugCapture log(kModuleLog);
        ASSERT_EQ(KEP_SUCCESS, KepWriteSharedFlashImageEx(adapter.Handle, image.data(),
                                                          static_cast<uint32_t>(image.size()), 0x4u, nullptr))
            << log.Text();
        EXPECT_NE(std::string::npos, log.Text().find("Writing EEPROM portion of shared flash image.\n"));

        // The firmware module is the image's; the NVM version word too.
        void *module = nullptr;
        uint32_t length = 0;
        ASSERT_EQ(KEP_SUCCESS, KepGetModuleFromComboImage(adapter.Handle, 21, image.data(),
                                                          static_cast<uint32_t>(image.size()), &module, &length));
        const auto *from = static_cast<const uint8_t *>(module);
        EXPECT_TRUE(std::vector<uint8_t>(from, from + length) == adapter.Module(21, length));
        EXPECT_EQ(0x1420u, adapter.Word(24));
        uint8_t macAfter[6] = {};
        ASSERT_EQ(KEP_SUCCESS, KepReadMacAddressFromEeprom(adapter.Handle, 0, macAfter));
        EXPECT_EQ(0, std::memcmp(macBefore, macAfter, sizeof(macBefore)));
        EXPECT_EQ(KEP_SUCCESS, KepValidateEepromChecksum(adapter.Handle));
        if (hasOrom) {
            const std::vector<uint8_t> oromAfter = adapter.Module(7, oromSize);
            EXPECT_TRUE(oromAfter == oromBefore);
        }
    }
}

// An update image of the adapter's flash as the simulated host builds one.
std::vector<uint8_t> UpdateImage(KEP_ADAPTER_HANDLE Handle, uint16_t DeviceId, uint32_t SecurityRevision,
                                 uint16_t HeaderDeviceId = 0)
{
    uint32_t flashSize = 0;
    EXPECT_EQ(KEP_SUCCESS, KepGetFlashSize(Handle, &flashSize));
    SimFw10FlashImageSpec spec;
    spec.deviceId = DeviceId;
    spec.flashBytes = flashSize;
    spec.nvmVersion = 0x2110;
    spec.securityRevision = SecurityRevision;
    spec.headerDeviceId = HeaderDeviceId;
    spec.firmwareRevision = 0x0207;
    spec.fillIdentity = false;
    std::string built;
    std::string error;
    EXPECT_TRUE(SimFw10BuildFlashImage(spec, &built, &error)) << error;
    return {built.begin(), built.end()};
}

TEST_F(TeskFlashRoadOnSim, J47FirmwareModuleWritesTheSavedShadowRamBackAfterAuthentication)
{
    Opened adapter(kJ47Bus);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    std::vector<uint8_t> image = UpdateImage(adapter.Handle, kJ47, 2);
    void *module = nullptr;
    uint32_t length = 0;
    ASSERT_EQ(KEP_SUCCESS, KepGetModuleFromComboImage(adapter.Handle, 21, image.data(),
                                                      static_cast<uint32_t>(image.size()), &module, &length));
    const auto *from = static_cast<const uint8_t *>(module);
    const std::vector<uint8_t> firmware(from, from + length);
    uint8_t macBefore[6] = {};
    ASSERT_EQ(KEP_SUCCESS, KepReadMacAddressFromEeprom(adapter.Handle, 0, macBefore));
    // A word of the running shadow RAM that the flash does not hold yet:
    // the firmware's restart after the module reloads the shadow RAM from
    // the flash, and only the write-back keeps it.
    const uint16_t scratch = static_cast<uint16_t>(adapter.Word(0x3E) ^ 0x5AA5);
    ASSERT_EQ(KEP_SUCCESS, KepWriteEeprom16(adapter.Handle, 0x3E, scratch));

    DebugCapture log(kModuleLog);
    std::vector<uint8_t> copy = firmware;
    ASSERT_EQ(KEP_SUCCESS, KepUpdateFlashModule(adapter.Handle, 21, copy.data(), length)) << log.Text();
    const std::string text = log.Text();
    EXPECT_NE(std::string::npos, text.find("Upgrading NVM module - redirecting writes to 1st free area\n"));
    EXPECT_NE(std::string::npos, text.find("Reverting MAC Address and RW words\n")) << text;
    EXPECT_EQ(scratch, adapter.Word(0x3E));
    uint8_t macAfter[6] = {};
    ASSERT_EQ(KEP_SUCCESS, KepReadMacAddressFromEeprom(adapter.Handle, 0, macAfter));
    EXPECT_EQ(0, std::memcmp(macBefore, macAfter, sizeof(macBefore)));
    EXPECT_TRUE(firmware == adapter.Module(21, length));
    // The write-in-progress marker is given back.
    uint32_t sync = 0;
    ASSERT_EQ(KEP_SUCCESS, KepReadMacRegister32(adapter.Handle, 0x10160, &sync));
    EXPECT_EQ(0u, sync & 0x200u);
}

TEST_F(TeskFlashRoadOnSim, J47ValidationAgainstTheRunningModules)
{
    struct Case {
        const char *Name;
        uint8_t Bus;
        uint32_t Flags;
        uint32_t SecurityRevision;
        uint16_t HeaderDeviceId;
        KEP_STATUS Status;
        const char *Log;
    };
    const Case cases[] = {
        {"same revision", kJ47Bus, 0x3D, 2, 0, KEP_SUCCESS, nullptr},
        {"higher revision", kJ47Bus, 0x01, 3, 0, KEP_SUCCESS, nullptr},
        {"lower revision", kJ47Bus, 0x01, 1, 0, KEP_STATUS_LOWER_SECURITY_REVISION,
         "ERROR 0xC86A205A: Module 7 has Security Revision lower than one in running NVM\n"},
        {"lower revision, update behaviour 3", kJ47LenientBus, 0x01, 1, 0, KEP_SUCCESS, nullptr},
        {"lower revision, flag clear", kJ47Bus, 0x3C, 1, 0, KEP_SUCCESS, nullptr},
        {"another device's modules", kJ47Bus, 0x10, 2, 0x15AB, KEP_STATUS_FLASH_IMAGE_BAD,
         "ERROR 0xC86A2010: Device ID for module 7 do not match\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Opened adapter(c.Bus);
        ASSERT_EQ(KEP_SUCCESS, adapter.Status);
        std::vector<uint8_t> image = UpdateImage(adapter.Handle, kJ47, c.SecurityRevision, c.HeaderDeviceId);
        DebugCapture log(kModuleLog);
        EXPECT_EQ(c.Status, KepValidateImageForUpdate(adapter.Handle, c.Flags, image.data(),
                                                      static_cast<uint32_t>(image.size())));
        if (c.Log != nullptr) {
            EXPECT_NE(std::string::npos, log.Text().find(c.Log)) << log.Text();
        }
    }
}

TEST_F(TeskFlashRoadOnSim, J47SharedImageOfAnotherDeviceIsRefusedWithNothingWritten)
{
    Opened adapter(kJ47Bus);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    // Only in the normal flash mode does the shared write validate first.
    ASSERT_EQ(TESK_J47_FLASH_MODE_NORMAL, KepGetFlashMode(adapter.Handle));
    uint32_t flashSize = 0;
    ASSERT_EQ(KEP_SUCCESS, KepGetFlashSize(adapter.Handle, &flashSize));
    std::vector<uint8_t> before(flashSize);
    uint32_t count = flashSize;
    ASSERT_EQ(KEP_SUCCESS, KepReadFlashImage(adapter.Handle, before.data(), &count, nullptr));
    std::vector<uint8_t> image = UpdateImage(adapter.Handle, kJ47, 2, 0x15AB);
    EXPECT_EQ(KEP_STATUS_FLASH_IMAGE_BAD, KepWriteSharedFlashImageEx(adapter.Handle, image.data(),
                                                                     static_cast<uint32_t>(image.size()), 0, nullptr));
    std::vector<uint8_t> after(flashSize);
    count = flashSize;
    ASSERT_EQ(KEP_SUCCESS, KepReadFlashImage(adapter.Handle, after.data(), &count, nullptr));
    EXPECT_TRUE(before == after);
}

TEST_F(TeskFlashRoadOnSim, J47SharedImageWritesEveryModuleAndKeepsTheDeviceWords)
{
    Opened adapter(kJ47Bus);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    std::vector<uint8_t> image = UpdateImage(adapter.Handle, kJ47, 2);
    uint8_t macBefore[6] = {};
    ASSERT_EQ(KEP_SUCCESS, KepReadMacAddressFromEeprom(adapter.Handle, 0, macBefore));
    const uint16_t fpaPointer = adapter.Word(64);
    const uint16_t fpaSize = adapter.Word(65);
    DebugCapture log(kModuleLog);
    ASSERT_EQ(KEP_SUCCESS, KepWriteSharedFlashImageEx(adapter.Handle, image.data(),
                                                      static_cast<uint32_t>(image.size()), 0, nullptr))
        << log.Text();
    for (uint32_t module : {7u, 9u, 21u}) {
        SCOPED_TRACE(module);
        void *start = nullptr;
        uint32_t length = 0;
        ASSERT_EQ(KEP_SUCCESS, KepGetModuleFromComboImage(adapter.Handle, module, image.data(),
                                                          static_cast<uint32_t>(image.size()), &start, &length));
        const auto *from = static_cast<const uint8_t *>(start);
        EXPECT_TRUE(std::vector<uint8_t>(from, from + length) == adapter.Module(module, length));
    }
    EXPECT_EQ(0x2110u, adapter.Word(24));
    EXPECT_EQ(fpaPointer, adapter.Word(64));
    EXPECT_EQ(fpaSize, adapter.Word(65));
    uint8_t macAfter[6] = {};
    ASSERT_EQ(KEP_SUCCESS, KepReadMacAddressFromEeprom(adapter.Handle, 0, macAfter));
    EXPECT_EQ(0, std::memcmp(macBefore, macAfter, sizeof(macBefore)));
    EXPECT_EQ(KEP_SUCCESS, KepValidateEepromChecksum(adapter.Handle));
}

} // namespace
