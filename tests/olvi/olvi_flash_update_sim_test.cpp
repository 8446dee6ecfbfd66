// The flash image update of the integrated-NVM generations on the simulated
// host: a shared write of the update image the simulated host builds for
// the adapter goes through the FLSW controller, the firmware is staged in
// the free area and authenticated by the simulated firmware, the Shadow RAM
// portion is written last, and the flash then verifies equal to the image.
// A firmware that rejects the image, or never answers, fails the write with
// its status and leaves the old firmware running.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fumo_mac_type.h"
#include "kepeeprom.h"
#include "kepflash.h"
#include "olvi_flash_host.h"
#include "olvi_flash_module.h"
#include "sim_fw1_update_image.h"
#include "sim_host.h"

namespace {

const char kChip2M[] = "flash_jedec = 0xEF4015\nnvm_size = 0x220000\nflash_modules = yes\n";

// The simulated host's description of the adapter, as the host reads it.
SimAdapter AdapterOf(uint32_t MacType)
{
    SimHost host;
    std::string error;
    EXPECT_TRUE(SimHostParseDescription(OlviSimHostText(0x40, DeviceIdOf(MacType), kChip2M), &host, &error)) << error;
    return host.adapters.empty() ? SimAdapter() : host.adapters[0];
}

uint16_t Word(KEP_ADAPTER_HANDLE Handle, uint32_t Number)
{
    uint16_t value = 0;
    EXPECT_EQ(KEP_SUCCESS, KepReadEeprom16(Handle, Number, &value));
    return value;
}

TEST(OlviFlashUpdateSim, SharedWriteAuthenticatesAndVerifies)
{
    struct Case {
        const char *Name;
        uint32_t MacType;
        const char *Faults;
        KEP_STATUS Expected;
        uint32_t PointerWord;  // the running firmware's (Q71: the secured module's)
    };
    const Case cases[] = {
        {"Q70 accepted", fumo_Q70, "", KEP_SUCCESS, OLVI_WORD_FIRMWARE_POINTER},
        {"Q71 accepted", fumo_Q71, "", KEP_SUCCESS, OLVI_WORD_SECURED_DEFAULT},
        {"Q70 rejected", fumo_Q70, "port0.auth_reject = yes\n", KEP_STATUS_FLASH_AUTHENTICATION_FAILED,
         OLVI_WORD_FIRMWARE_POINTER},
        {"Q71 never answered", fumo_Q71, "port0.auth_timeout = yes\n", KEP_STATUS_FIRMWARE_AUTHENTICATION_TIMEOUT,
         OLVI_WORD_SECURED_DEFAULT},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        OlviFlashHost host;
        ASSERT_NO_FATAL_FAILURE(host.Make(c.MacType, kChip2M, c.Faults));
        ASSERT_NO_FATAL_FAILURE(host.Open());
        std::vector<uint8_t> image;
        std::string error;
        ASSERT_TRUE(SimFw1BuildUpdateFlash(AdapterOf(c.MacType), SimFw1ImageSpec(), &image, &error)) << error;
        uint32_t firmwareOffset = 0;
        uint32_t firmwareSize = 0;
        SimFw1FirmwareModuleOf(AdapterOf(c.MacType), true, &firmwareOffset, &firmwareSize);
        const uint16_t runningBefore = Word(host.Handle(), c.PointerWord);
        const uint16_t versionBefore = Word(host.Handle(), 5);
        uint32_t deviceFirmware = 0;
        ASSERT_EQ(KEP_SUCCESS, KepGetFlashModuleOffset(host.Handle(), c.MacType == fumo_Q71 ? OLVI_MODULE_SECURED
                                                                                          : OLVI_MODULE_FIRMWARE,
                                                       &deviceFirmware));
        const std::vector<uint8_t> oldFirmware = host.Nvm(kOlviFlashChipBase + deviceFirmware, firmwareSize);

        EXPECT_EQ(c.Expected, KepWriteSharedFlashImageEx(host.Handle(), image.data(),
                                                         static_cast<uint32_t>(image.size()), 2, nullptr));
        const std::vector<uint8_t> staged(image.begin() + firmwareOffset,
                                          image.begin() + firmwareOffset + firmwareSize);
        if (c.Expected == KEP_SUCCESS) {
            ASSERT_NO_FATAL_FAILURE(host.Open());
            // The running firmware module now holds the image's, byte for byte.
            uint32_t running = 0;
            ASSERT_EQ(KEP_SUCCESS, KepGetFlashModuleOffset(host.Handle(), c.MacType == fumo_Q71 ? OLVI_MODULE_SECURED
                                                                                              : OLVI_MODULE_FIRMWARE,
                                                           &running));
            EXPECT_NE(deviceFirmware, running);
            EXPECT_EQ(staged, host.Nvm(kOlviFlashChipBase + running, firmwareSize));
            EXPECT_NE(runningBefore, Word(host.Handle(), c.PointerWord)) << "the new firmware runs";
            EXPECT_NE(versionBefore, Word(host.Handle(), 5)) << "the image's version";
            uint32_t mismatch = 0xDEAD;
            EXPECT_EQ(KEP_SUCCESS, KepVerifyFlash(host.Handle(), 0, image.data(),
                                                  static_cast<uint32_t>(image.size()), &mismatch, nullptr))
                << "mismatch at 0x" << std::hex << mismatch;
        } else {
            EXPECT_EQ(runningBefore, Word(host.Handle(), c.PointerWord)) << "the old firmware still runs";
            EXPECT_EQ(versionBefore, Word(host.Handle(), 5));
            EXPECT_EQ(oldFirmware, host.Nvm(kOlviFlashChipBase + deviceFirmware, firmwareSize));
        }
    }
}

} // namespace
