// The foreign-image case of every family and image format, as the fault
// matrix and the kill trials run it: a host of one adapter (nic0), the
// image simhost builds for it with the configuration entry "update.cfg"
// naming it, built again with --device for another device (of the same
// generation where the family has one, else of another generation), and
// the error line with which flashwright refuses it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dorv_update_entry.h"
#include "program_runner.h"
#include "sim_host_fixture.h"

namespace foreignimage {

inline constexpr char kHostStart[] = "[host]\nuid = 0\nvirtual_clock = yes\n[adapter nic0]\n";

struct ForeignCase {
    const char *name;
    const char *adapter;     // the adapter's lines of the host description
    const char *command;     // the simhost image command; null: the 40-gigabit image40 entry
    const char *imageFile;   // as the configuration entry names it
    uint16_t ownDevice;
    uint16_t otherDevice;
    const char *road;        // "NVM" or "EEPROM"
};

inline const ForeignCase kCases[] = {
    {"Sivo", "family = 100g\nlocation = 0000:3b:00.0\ndevice = 0x1592\ndriver = sivon\n", "image100", "img.bin",
     0x1592, 0x1593, "NVM"},
    {"Dorv", "family = 40g\nlocation = 0000:5e:00.0\ndevice = 0x1572\ndriver = dorvn\n", nullptr, "dorv.bin", 0x1572,
     0x1583, "NVM"},
    {"J46", "family = 10g\nlocation = 0000:12:00.0\ndriver = teskn\ndevice = 0x1528\nnvm_size = 0x120000\n"
            "flash_jedec = 0xEF4014\n",
     "image10", "img.bin", 0x1528, 0x1560, "NVM"},
    {"J47", "family = 10g\nlocation = 0000:12:00.0\ndriver = teskn\ndevice = 0x1563\nnvm_size = 0x220000\n"
            "flash_jedec = 0xEF4015\n",
     "image10", "img.bin", 0x1563, 0x15AB, "NVM"},
    {"J63", "family = 10g\nlocation = 0000:17:00.0\ndevice = 0x57AE\ndriver = teskn\nnvm_size = 0x800000\n",
     "image10", "img.bin", 0x57AE, 0x57AF, "NVM"},
    {"Q61Eeprom", "family = 1g\nlocation = 0000:12:00.0\ndriver = xoln\ndevice = 0x1EF0\neeprom = spi\n"
                  "eeprom_words = 1024\neeprom_address_bits = 16\n",
     "image1", "img.bin", 0x1EF0, 0x1F10, "EEPROM"},
    {"Q70Flash", "family = 1g\nlocation = 0000:12:00.0\ndriver = xoln\ndevice = 0x1F30\nflash_jedec = 0xEF4015\n"
                 "nvm_size = 0x220000\nflash_modules = yes\neeprom_version = 0x3021\n",
     "image1", "img.bin", 0x1F30, 0x1F50, "NVM"},
};

inline void PrintTo(const ForeignCase &C, std::ostream *Out) { *Out << C.name; }

inline std::string CaseName(const ::testing::TestParamInfo<ForeignCase> &Info) { return Info.param.name; }

inline std::string Hex4(uint16_t Value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04X", Value);
    return text;
}

inline std::string ReadFile(const std::string &Path)
{
    std::ifstream in(Path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class ForeignImage : public ::testing::TestWithParam<ForeignCase> {
protected:
    ForeignImage() : m_host(std::string(kHostStart) + GetParam().adapter) {}

    // The image simhost builds for the adapter and the entry naming it,
    // then the image built for Device in its place (0: the adapter's own).
    void MakeImage(uint16_t Device)
    {
        const ForeignCase &c = GetParam();
        const std::string device = "0x" + Hex4(Device);
        if (c.command == nullptr) {
            std::string error;
            const std::vector<std::string> options = {"--device", device, "--structure", "0x4002", "--nvm-version",
                                                      "0x6002"};
            ASSERT_TRUE(MakeDorvUpdate(m_work.Path(), 0x80003A40u, options, "0000", &error, "1572")) << error;
            return;
        }
        const std::string image = m_work.Path() + "/" + c.imageFile;
        ProgramRun made = RunProgram(KEP_TEST_SIMHOST, {c.command, image, "--host", m_host.Directory(), "--config",
                                                        m_work.Path() + "/update.cfg"});
        ASSERT_EQ(0, made.ExitCode) << made.Err;
        ProgramRun other =
            RunProgram(KEP_TEST_SIMHOST, {c.command, image, "--host", m_host.Directory(), "--device", device});
        ASSERT_EQ(0, other.ExitCode) << other.Err;
    }
    ProgramRun Run(const std::vector<std::string> &Arguments)
    {
        return RunProgram(KEP_TEST_FLASHWRIGHT, Arguments, FlashwrightOptions(m_work.Path(), false));
    }
    std::string Nvm() const { return ReadFile(m_host.Directory() + "/state/nic0/nvm.bin"); }
    // The error line of the refusal, naming the adapter's device ID and the
    // image's.
    std::string RefusalLine() const
    {
        const ForeignCase &c = GetParam();
        return std::string("Error:   ") + c.road + " image is for another device (Device: device ID 0x" +
               Hex4(c.ownDevice) + ", vendor ID 0x8086; Image: device ID 0x" + Hex4(c.otherDevice) +
               ", vendor ID 0x8086).\n";
    }

    TempSimHost m_host;
    TempDirectory m_work;
};

} // namespace foreignimage
