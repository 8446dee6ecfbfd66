// flashwright -i -l LOG end to end on a simulated host with one adapter of
// each 1-gigabit generation the update library keeps a configuration record
// for. Their serial EEPROMs (or shadow RAMs) answer on the simulated host,
// but the shared code has no NVM settings for these generations yet, so the
// module finds no EEPROM it could read: the base-driver check that reads
// EEPROM word 0 fails, the run says so for every adapter and ends with the
// base-driver exit code, and no EEPROM field of the inventory claims a
// value it did not read.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "fumo_mac_type.h"
#include "kepmactypes.h"
#include "olvi_device_id_of.h"
#include "olvi_devids.h"
#include "program_runner.h"
#include "sim_host_fixture.h"
#include "vud_device_list.h"

namespace {

struct Supported {
    uint32_t SharedMacType;
    uint64_t MacId;
    const char *Eeprom;  // the host's EEPROM lines of the adapter
};

// The generations with a configuration record, each with the EEPROM it carries.
const Supported kSupported[] = {
    {fumo_Q61, KEP_MAC_TYPE_1G_64, "eeprom = spi\neeprom_words = 16384\neeprom_address_bits = 16\n"},
    {fumo_Q64, KEP_MAC_TYPE_1G_66, "eeprom = spi\neeprom_words = 256\n"},
    {fumo_Q73, KEP_MAC_TYPE_1G_67, "eeprom = spi\neeprom_words = 1024\neeprom_address_bits = 16\n"},
    {fumo_Q74, KEP_MAC_TYPE_1G_69, "eeprom = spi\neeprom_words = 256\n"},
    {fumo_Q70, KEP_MAC_TYPE_1G_70, ""},
    {fumo_Q71, KEP_MAC_TYPE_1G_72, ""},
};

std::string Hex4(uint32_t Value)
{
    char text[8];
    std::snprintf(text, sizeof(text), "%04X", Value);
    return text;
}

TEST(OlviInventoryEeprom, EveryListedGenerationReportsTheFailedEepromReadAndNothingMadeUp)
{
    std::ostringstream description;
    description << "[host]\nuid = 0\nvirtual_clock = yes\n";
    uint32_t bus = 0x40;
    for (const Supported &adapter : kSupported) {
        ASSERT_TRUE(_VudHasDeviceConfigurationRecord(adapter.MacId)) << adapter.MacId;
        char section[160];
        std::snprintf(section, sizeof(section),
                      "[adapter a%u]\nfamily = 1g\ndriver = xoln\nlocation = 0000:%02x:00.0\ndevice = 0x%04X\n", bus, bus,
                      DeviceIdOf(adapter.SharedMacType));
        description << section << adapter.Eeprom;
        bus++;
    }
    TempSimHost host(description.str());
    ASSERT_TRUE(host.Ok()) << host.Error();
    TempDirectory work;
    ProgramRun run = RunProgram(KEP_TEST_FLASHWRIGHT, {"-i", "-l", "run.log"}, FlashwrightOptions(work.Path()));
    for (const char *report : {"AddressSanitizer", "LeakSanitizer", "runtime error"}) {
        EXPECT_EQ(std::string::npos, run.Err.find(report)) << run.Err;
    }
    // The base-driver failure's exit code; the console carries the banner only.
    EXPECT_EQ(20, run.ExitCode) << run.Out << run.Err;
    EXPECT_EQ(std::string::npos, run.Out.find("Inventory")) << run.Out;
    EXPECT_NE(std::string::npos, run.Out.find("Romsmith version")) << run.Out;

    const std::string log = work.Read("run.log");
    bus = 0x40;
    for (const Supported &adapter : kSupported) {
        const uint16_t deviceId = DeviceIdOf(adapter.SharedMacType);
        SCOPED_TRACE("MAC id " + std::to_string(adapter.MacId) + " device " + Hex4(deviceId));
        char place[32];
        std::snprintf(place, sizeof(place), "[00:%03u:00:00]: ", bus++);
        const size_t first = log.find(place);
        ASSERT_NE(std::string::npos, first) << log;
        const size_t lineEnd = log.find('\n', first);
        EXPECT_EQ("Error:   \tCommunication with base driver failed. Please verify base driver presence.\n",
                  log.substr(lineEnd + 1, log.find('\n', lineEnd + 1) - lineEnd))
            << log;
        // The device block: no NVM version, PBA, address or checksum state
        // that was never read.
        const size_t at = log.rfind(place);
        const std::string block = log.substr(at, log.find("\n[", at + 1) + 1 - at);
        EXPECT_NE(std::string::npos, block.find("\tDevice                 : " + Hex4(deviceId) + "\n")) << block;
        EXPECT_NE(std::string::npos, block.find("\tNVM Version            : N/A(N/A)\n")) << block;
        EXPECT_NE(std::string::npos, block.find("\tPBA                    : N/A\n")) << block;
        EXPECT_NE(std::string::npos, block.find("\t  checksum             : N/A\n")) << block;
        EXPECT_NE(std::string::npos, block.find("\tETrackId               : 00000000\n")) << block;
    }
}

} // namespace
