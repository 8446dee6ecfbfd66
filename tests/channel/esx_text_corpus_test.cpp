// The ESXi-text fuzz corpus as a regular test: on a fresh simulated host,
// every seed and every input a fuzz run once found becomes esx.conf, the VIB
// XML, a /proc/bus/pci file and the output of the scanned shell commands,
// and the OS layer's readers go over them; the driver stops the process on
// a broken rule.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "corpus_files.h"
#include "sim_host_fixture.h"

// The fuzz target's driver, compiled into this test program.
#include "../../fuzz/esx_text_inputs.cpp"

namespace {

TEST(EsxTextCorpus, EveryInputIsReadSafely)
{
    TempSimHost host;
    ASSERT_TRUE(host.Ok()) << host.Error();
    corpusfiles::ForEachInput("esx_texts", [](const auto &, const auto &Bytes) {
        KepExerciseEsxTextsInput(Bytes.data(), Bytes.size());
    });
}

// What the seeds hold is found: the interface name in esx.conf and in the
// esxcli listing, the VIB version and the configuration space.
TEST(EsxTextCorpus, SeedsGiveTheirNames)
{
    TempSimHost host;
    ASSERT_TRUE(host.Ok()) << host.Error();
    const KEP_DEVICE_LOCATION location = LegacyLocation();
    auto load = [](const char *Name) {
        std::vector<uint8_t> bytes = corpusfiles::ReadFile(std::filesystem::path(KEP_TEST_SOURCE_DIR) /
                                                           "fuzz/corpus/esx_texts" / Name);
        KepExerciseEsxTextsInput(bytes.data(), bytes.size());
        // The driver clears its scripted answers; the files stay.
        SimShellSetAnswer("esxcli network nic list | grep 0000:05:00.0", 0,
                          std::string(bytes.begin(), bytes.end()));
        SimShellSetAnswer("ls /var/db/esximg/vibs/xoln*.xml 2>/dev/null", 0, std::string(kVibPath) + "\n");
    };
    char name[KEP_INTERFACE_NAME_SIZE] = {};
    load("esx_conf.txt");
    EXPECT_EQ(KEP_SUCCESS, _KepOsSpecFindInterfaceNameInEsxConf(&location, name, sizeof(name)));
    EXPECT_STREQ("vmnic2", name);
    load("near_esx_conf_unsafe_name.txt");
    EXPECT_NE(KEP_SUCCESS, _KepOsSpecFindInterfaceNameInEsxConf(&location, name, sizeof(name)));
    load("nic_list.txt");
    EXPECT_EQ(KEP_SUCCESS, _KepOsSpecFindInterfaceName(&location, name, sizeof(name)));
    EXPECT_STREQ("vmnic2", name);
    char driver[KEP_BASE_DRIVER_NAME_SIZE] = {};
    EXPECT_EQ(KEP_SUCCESS, _KepOsSpecFindBaseDriverName(&location, driver, sizeof(driver)));
    EXPECT_STREQ("net-xol", driver);
    load("near_nic_list_unsafe.txt");
    EXPECT_NE(KEP_SUCCESS, _KepOsSpecFindInterfaceName(&location, name, sizeof(name)));
    load("vib_xml.txt");
    char version[64] = {};
    EXPECT_EQ(KEP_SUCCESS, _KepOsSpecGetBaseDriverVersionFromSysFs("xoln", version, sizeof(version)));
    EXPECT_STREQ("1.2.3-1OEM.700.1.0.15843807", version);
    load("pci_config.bin");
    uint32_t dwords[16] = {};
    EXPECT_EQ(KEP_SUCCESS, _KepOsSpecReadPciDeviceFromSysFs(&location, dwords, 16));
    EXPECT_EQ(0x15728086u, dwords[0]);
    SimShellClearAnswers();
}

}  // namespace
