// flashwright -i on a host with one LOM chipset adapter of each MAC id
// (50-55, 57-62) beside a server-family adapter: the run ends on its own
// with exit code 0 and no sanitizer report; the update library keeps no
// device configuration for the LOM MAC ids, so each is named once as an
// unsupported device by its device ID while the server-family adapter is
// inventoried; and no LOM adapter is touched: its flash holds the same
// bytes and it saw no register write.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "fumo_mac_type.h"
#include "olvi_devids.h"
#include "program_runner.h"
#include "sim_host_fixture.h"

namespace {

struct LomAdapter {
    uint16_t DeviceId;
    uint32_t Bus;
};

std::vector<LomAdapter> LomAdapters()
{
    std::vector<LomAdapter> result;
    uint32_t bus = 0x50;
    for (uint32_t type = fumo_rux8lan; type <= fumo_vog_30; type++) {
        for (uint32_t i = 0; i < olvi_device_id_count; i++) {
            if (olvi_device_id_table[i].MacType == type) {
                result.push_back({olvi_device_id_table[i].DeviceId, bus++});
                break;
            }
        }
    }
    return result;
}

std::string Hex4(uint32_t value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04X", value);
    return text;
}

std::string FileBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(OlviLomInventory, LomAdaptersAreNamedUnsupportedAndLeftUntouched)
{
    const std::vector<LomAdapter> loms = LomAdapters();
    ASSERT_EQ(12u, loms.size());
    std::ostringstream text;
    text << "[host]\nuid = 0\nvirtual_clock = yes\n"
         << "[adapter nic0]\nfamily = 1g\ndriver = xoln\nlocation = 0000:18:00.0\ndevice = 0x1EF0\n"
         << "eeprom = spi\neeprom_words = 1024\neeprom_address_bits = 16\n";
    for (const LomAdapter &lom : loms) {
        text << "[adapter lom" << Hex4(lom.DeviceId) << "]\nfamily = 1g\ndriver = xoln\nlocation = 0000:"
             << std::hex << lom.Bus << std::dec << ":00.0\ndevice = 0x" << Hex4(lom.DeviceId)
             << "\nregister_write_log = yes\n";
    }
    TempSimHost host(text.str());
    ASSERT_TRUE(host.Ok()) << host.Error();
    // The adapters' state exists once the host has been used.
    {
        TempDirectory first;
        ASSERT_NE(-1, RunProgram(KEP_TEST_FLASHWRIGHT, {"-i"}, FlashwrightOptions(first.Path())).ExitCode);
    }
    std::vector<std::string> flashBefore;
    for (const LomAdapter &lom : loms) {
        flashBefore.push_back(FileBytes(host.Directory() + "/state/lom" + Hex4(lom.DeviceId) + "/nvm.bin"));
        ASSERT_FALSE(flashBefore.back().empty()) << "no flash for " << Hex4(lom.DeviceId);
        std::remove((host.Directory() + "/state/lom" + Hex4(lom.DeviceId) + "/register_writes.txt").c_str());
    }

    TempDirectory work;
    ProgramRun run = RunProgram(KEP_TEST_FLASHWRIGHT, {"-i", "-l", "run.log"}, FlashwrightOptions(work.Path()));
    ASSERT_EQ(0, run.ExitCode) << run.Out << run.Err;
    for (const char *report : {"AddressSanitizer", "LeakSanitizer", "runtime error"}) {
        EXPECT_EQ(std::string::npos, run.Err.find(report)) << run.Err;
    }
    const std::string log = work.Read("run.log");
    EXPECT_NE(std::string::npos, log.find("\tDevice                 : 1EF0\n")) << log;
    for (size_t i = 0; i < loms.size(); i++) {
        const std::string id = Hex4(loms[i].DeviceId);
        SCOPED_TRACE("device " + id);
        const std::string line = "Unsupported device found - DeviceId: " + id + ".\n";
        const size_t at = log.find(line);
        EXPECT_NE(std::string::npos, at) << log;
        EXPECT_EQ(std::string::npos, log.find(line, at + 1)) << "named once";
        EXPECT_EQ(std::string::npos, log.find("\tDevice                 : " + id + "\n"));
        const std::string state = host.Directory() + "/state/lom" + id;
        EXPECT_EQ(flashBefore[i], FileBytes(state + "/nvm.bin"));
        EXPECT_EQ("", FileBytes(state + "/register_writes.txt"));
    }
}

} // namespace
