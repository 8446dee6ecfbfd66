// The simulated host of the test family's end-to-end runs: two adapters of
// the test family (tests/programs/test_family.h) that flashwright_test_family
// serves with its flat-NVM filler, their NVM contents, the configuration
// entry that names the image, and the fixture that runs the program.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "program_runner.h"
#include "sim_host_fixture.h"
#include "test_family.h"

namespace testfamily {

const char kAdapters[] = "[host]\nuid = 0\nvirtual_clock = yes\n"
                         "[adapter port0]\nlocation = 0000:3b:00.0\ndevice = 0x7E50\ndriver = teskn\nfamily = test\n"
                         "subsystem = 0x0002\n"
                         "[adapter port1]\nlocation = 0000:5e:00.0\ndevice = 0x7E50\ndriver = teskn\nfamily = test\n"
                         "subsystem = 0x0002\n";

const char kEntry[] = "CONFIG VERSION: 1.26.0\nBEGIN DEVICE\nVENDOR: 8086\nDEVICE: 7E50\nSUBVENDOR: 8086\n"
                      "SUBDEVICE: 0002\nDEVICENAME: T1\nNVM IMAGE: nvm.img\n";

const char kFirst[] = "[00:059:00:00]: " TEST_FAMILY_BRANDING_NAME "\n";
const char kSecond[] = "[00:094:00:00]: " TEST_FAMILY_BRANDING_NAME "\n";

constexpr size_t kNvmSize = 0x10000;

inline void PutLe32(std::string *Bytes, size_t Offset, uint32_t Value)
{
    for (size_t i = 0; i < 4; i++) {
        (*Bytes)[Offset + i] = static_cast<char>(Value >> (8 * i));
    }
}

// An NVM of the test family: its mark, the device's own bytes (a MAC
// address among them), the ETrackId and a body filled with Fill.
inline std::string Nvm(uint32_t ETrackId, char Fill, uint8_t MacLow = 1)
{
    std::string bytes(kNvmSize, Fill);
    bytes.replace(0, 4, "TFAM");
    const char own[12] = {0, static_cast<char>(0xA0), static_cast<char>(0xC9), 0, 0, static_cast<char>(MacLow),
                          0, 0, 0, 0, 0, 0};
    bytes.replace(4, sizeof(own), own, sizeof(own));
    PutLe32(&bytes, 0x10, ETrackId);
    return bytes;
}

inline void WriteFile(const std::string &Path, const std::string &Bytes)
{
    std::ofstream(Path, std::ios::binary | std::ios::trunc) << Bytes;
}

inline std::string ReadFile(const std::string &Path)
{
    std::ifstream in(Path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// What the log holds from the update loop's first line to the opt-in pass.
inline std::string UpdateSection(const std::string &Log)
{
    size_t from = Log.find("\nUpdate\n");
    size_t to = Log.find("Update security revisions\n");
    return from == std::string::npos || to == std::string::npos ? std::string() : Log.substr(from + 1, to - from - 1);
}

class TestFamilyUpdate : public ::testing::Test {
protected:
    explicit TestFamilyUpdate(const char *Host = kAdapters) : m_host(Host) {}
    void SetUp() override
    {
        ASSERT_TRUE(m_host.Ok()) << m_host.Error();
        for (const char *adapter : {"port0", "port1"}) {
            std::string directory = m_host.Directory() + "/state/" + adapter;
            mkdir(directory.c_str(), 0700);
        }
        SetDevice(0, Nvm(0x80001000, 'a'));
        SetDevice(1, Nvm(0x80001000, 'a'));
    }
    std::string NvmPath(int Adapter) const
    {
        return m_host.Directory() + "/state/port" + std::to_string(Adapter) + "/nvm.bin";
    }
    void SetDevice(int Adapter, const std::string &Bytes) { WriteFile(NvmPath(Adapter), Bytes); }
    std::string Device(int Adapter) const { return ReadFile(NvmPath(Adapter)); }
    void Configure(const std::string &Image, const std::string &MoreLines = std::string())
    {
        WriteFile(m_work.Path() + "/nvm.img", Image);
        WriteFile(m_work.Path() + "/update.cfg", std::string(kEntry) + MoreLines + "END DEVICE\n");
    }
    ProgramRun Run(bool Debug = false)
    {
        ProgramOptions options = FlashwrightOptions(m_work.Path(), false);
        if (Debug) {
            options.SetVariables = {{"VUD_DEBUGLOG", "1"}};
        }
        return RunProgram(KEP_TEST_FLASHWRIGHT_FAMILY, {"-u", "-c", "update.cfg", "-l", "update.log"}, options);
    }
    // A run with the options given, the configuration file and the log.
    ProgramRun RunConfigured(std::vector<std::string> Options)
    {
        for (const char *more : {"-c", "update.cfg", "-l", "update.log"}) {
            Options.push_back(more);
        }
        return RunProgram(KEP_TEST_FLASHWRIGHT_FAMILY, Options, FlashwrightOptions(m_work.Path(), false));
    }
    std::string Log() const { return m_work.Read("update.log"); }

    TempSimHost m_host;
    TempDirectory m_work;
};

const char kBanner[] = "\nTarvo(R) Ethernet Romsmith Tool\nRomsmith version 1.43.8.0\n"
                       "Copyright (C) Tarvo Corporation. All rights reserved.\n\n";

const char kUpdated[] = "\tFlash update started.\n"
                        "\tFlash update successful.\n"
                        "  Updated from 80001000 to 80002000\n"
                        "\tDevice update successful.\n";

}  // namespace testfamily
