// flashwright -i -l LOG end to end on a simulated host with one adapter of
// each 1-gigabit generation the update library keeps a configuration record
// for. The server-family generations keep their NVM in a serial EEPROM
// (8- and 16-bit addresses, 256 to 16K words): the inventory shows the
// EEPROM version, the ETrack ID, the PBA, the port's MAC address and the
// checksum state the adapter carries. Q70 and Q71 keep theirs in a flash
// behind their Shadow RAM: with a serial flash chip the flash is mapped
// and sized and the inventory reads their NVM the same way; without one
// (no flash ID in the register set) the run says it cannot read the flash
// size and reports no NVM version or checksum it did not read.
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
    const char *Eeprom;   // the host's NVM lines of the adapter
    const char *Version;  // the inventory's version line, or null: not read
    const char *First;    // the log line after the adapter's first line
};

const char kEepromStarted[] = "\tEEPROM inventory started.\n";
const char kFlashStarted[] = "\tFlash inventory started.\n";
const char kNoFlashSize[] = "Error:   \tCan't read flash size.\n";

// One adapter of each generation, each with its own MAC address, PBA (in
// the legacy number form) and version word, so that every field shown is the adapter's own.
const Supported kSupported[] = {
    {fumo_Q61, KEP_MAC_TYPE_1G_64, "eeprom = spi\neeprom_words = 16384\neeprom_address_bits = 16\neeprom_version = 0x3040\n",
     "\tEEPROM Version         : 3.04(3.04)\n", kEepromStarted},
    {fumo_Q64, KEP_MAC_TYPE_1G_66, "eeprom = spi\neeprom_words = 256\neeprom_version = 0x1050\n",
     "\tEEPROM Version         : 1.05(1.05)\n", kEepromStarted},
    {fumo_Q73, KEP_MAC_TYPE_1G_67,
     "eeprom = spi\neeprom_words = 1024\neeprom_address_bits = 16\neeprom_version = 0x1025\n",
     "\tEEPROM Version         : 1.37(1.25)\n", kEepromStarted},
    {fumo_Q74, KEP_MAC_TYPE_1G_69, "eeprom = spi\neeprom_words = 256\neeprom_version = 0x2019\n",
     "\tEEPROM Version         : 2.25(2.19)\n", kEepromStarted},
    {fumo_Q70, KEP_MAC_TYPE_1G_70, "", nullptr, kNoFlashSize},
    {fumo_Q71, KEP_MAC_TYPE_1G_72, "", nullptr, kNoFlashSize},
    {fumo_Q70, KEP_MAC_TYPE_1G_70, "flash_jedec = 0xEF4014\nnvm_size = 0x120000\neeprom_version = 0x3021\n",
     "\tNVM Version            : 3.33(3.21)\n", kFlashStarted},
    {fumo_Q71, KEP_MAC_TYPE_1G_72, "flash_jedec = 0xEF4013\nnvm_size = 0xA0000\neeprom_version = 0x1042\n",
     "\tNVM Version            : 1.66(1.42)\n", kFlashStarted},
};

std::string Hex4(uint32_t Value)
{
    char text[8];
    std::snprintf(text, sizeof(text), "%04X", Value);
    return text;
}

TEST(OlviInventoryEeprom, EveryListedGenerationShowsTheNvmFieldsItCouldRead)
{
    std::ostringstream description;
    description << "[host]\nuid = 0\nvirtual_clock = yes\n";
    uint32_t bus = 0x40;
    for (const Supported &adapter : kSupported) {
        ASSERT_TRUE(_VudHasDeviceConfigurationRecord(adapter.MacId)) << adapter.MacId;
        char section[240];
        std::snprintf(section, sizeof(section),
                      "[adapter a%u]\nfamily = 1g\ndriver = xoln\nlocation = 0000:%02x:00.0\ndevice = 0x%04X\n"
                      "mac_address = 00:aa:bb:cc:dd:%02x\neeprom_pba = 1234%02X-0%02X\n",
                      bus, bus, DeviceIdOf(adapter.SharedMacType), bus, bus, bus - 0x3F);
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
    // The flash-size failure of Q70 and Q71 without a chip ends the run with its code.
    EXPECT_EQ(3, run.ExitCode) << run.Out << run.Err;

    const std::string log = work.Read("run.log");
    bus = 0x40;
    for (const Supported &adapter : kSupported) {
        const uint16_t deviceId = DeviceIdOf(adapter.SharedMacType);
        SCOPED_TRACE("MAC id " + std::to_string(adapter.MacId) + " device " + Hex4(deviceId));
        char place[32];
        std::snprintf(place, sizeof(place), "[00:%03u:00:00]: ", bus);
        char mac[64];
        std::snprintf(mac, sizeof(mac), "\tLAN MAC                : 00AABBCCDD%02X\n", bus);
        char pba[48];
        std::snprintf(pba, sizeof(pba), "\tPBA                    : 1234%02X-0%02X\n", bus, bus - 0x3F);
        bus++;
        const size_t first = log.find(place);
        ASSERT_NE(std::string::npos, first) << log;
        const size_t lineEnd = log.find('\n', first);
        const std::string next = log.substr(lineEnd + 1, log.find('\n', lineEnd + 1) - lineEnd);
        const size_t at = log.rfind(place);
        const std::string block = log.substr(at, log.find("\n[", at + 1) + 1 - at);
        EXPECT_NE(std::string::npos, block.find("\tDevice                 : " + Hex4(deviceId) + "\n")) << block;
        EXPECT_NE(std::string::npos, block.find(mac)) << block;
        EXPECT_NE(std::string::npos, block.find(pba)) << block;
        EXPECT_EQ(adapter.First, next) << log;
        if (adapter.Version != nullptr) {
            EXPECT_NE(std::string::npos, block.find(adapter.Version)) << block;
            EXPECT_NE(std::string::npos, block.find("\tETrackId               : 80000A5C\n")) << block;
            EXPECT_NE(std::string::npos, block.find("\t  checksum             : Valid\n")) << block;
        } else {
            EXPECT_NE(std::string::npos, block.find("\tNVM Version            : N/A(N/A)\n")) << block;
            EXPECT_NE(std::string::npos, block.find("\t  checksum             : N/A\n")) << block;
        }
    }
}

} // namespace
