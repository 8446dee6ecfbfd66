// flashwright -u on a simulated 40-gigabit adapter and a 1-gigabit Q70 with
// the flash images simhost builds for them, wrapped or sized the way other
// tools hand a flash image out. An image behind a 4096-byte SPI flash
// header, or without the last sector that holds no module, leaves the
// adapter with the very flash the image as built leaves on a twin adapter;
// an image larger than the flash, or cut short inside its modules, is
// refused (exit 23) and the flash stays as it was, byte for byte.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "case_name.h"
#include "dorv_update_entry.h"
#include "program_runner.h"
#include "sim_host_fixture.h"
#include "sim_update_run.h"

namespace {

std::string ReadBytes(const std::string &Path)
{
    std::ifstream in(Path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A family's adapter, how its image and configuration entry are made in a
// folder, the image's file name and the line its refusals log.
struct Family {
    const char *name;
    const char *host;
    bool (*make)(const std::string &Folder, const std::string &HostDirectory, std::string *Error);
    const char *image;
    const char *refusedLine;  // of a refused image that is too large
};

bool Make40g(const std::string &Folder, const std::string &, std::string *Error)
{
    return MakeDorvUpdate(Folder, 0x80003A40u, {"--structure", "0x4002", "--nvm-version", "0x6002"}, "0000", Error);
}

bool MakeQ70(const std::string &Folder, const std::string &HostDirectory, std::string *Error)
{
    ProgramRun made = RunProgram(KEP_TEST_SIMHOST, {"image1", Folder + "/flash.bin", "--host", HostDirectory,
                                                    "--adapter", "nic0", "--config", Folder + "/update.cfg"});
    *Error = made.Err;
    return made.ExitCode == 0;
}

const Family kFamilies[] = {
    {"Z35",
     "[host]\nuid = 0\nvirtual_clock = yes\n"
     "[adapter nic0]\nfamily = 40g\nlocation = 0000:5e:00.0\ndevice = 0x1572\ndriver = dorvn\n",
     Make40g, "dorv.bin", "Error:   Incorrect image dorv.bin.\n"},
    {"Q70",
     "[host]\nuid = 0\nvirtual_clock = yes\n"
     "[adapter nic0]\nfamily = 1g\nlocation = 0000:12:00.0\ndriver = xoln\ndevice = 0x1F30\n"
     "flash_jedec = 0xEF4014\nnvm_size = 0x120000\nflash_modules = yes\neeprom_version = 0x3021\n"
     "mac_address = 00:1b:21:0a:61:00\neeprom_pba = E98765-003\n",
     MakeQ70, "flash.bin", "Error:   \tFlash update failed.\n"},
};

struct BinVariant {
    const char *name;
    std::function<std::string(const std::string &)> change;
    bool updates;
    bool tooLarge = false;  // refused by its size: the family's own line
};

// The SPI flash header: 16 zero bytes, the 32-bit value 0x0FF0A55A, the
// rest of its 4096 bytes 0xFF.
std::string SpiHeader()
{
    std::string header(16, '\0');
    header += std::string("\x5A\xA5\xF0\x0F", 4);
    header.resize(4096, '\xFF');
    return header;
}

const BinVariant kBinVariants[] = {
    {"as simhost builds it", [](const std::string &I) { return I; }, true},
    {"behind an SPI flash header", [](const std::string &I) { return SpiHeader() + I; }, true},
    // The last sector holds no module.
    {"its last 4 KiB cut off", [](const std::string &I) { return I.substr(0, I.size() - 0x1000); }, true},
    {"4 KiB of 0xFF after the image", [](const std::string &I) { return I + std::string(0x1000, '\xFF'); }, false,
     true},
    {"its first half alone", [](const std::string &I) { return I.substr(0, I.size() / 2); }, false},
    {"its first quarter alone", [](const std::string &I) { return I.substr(0, I.size() / 4); }, false},
};

void PrintTo(const Family &F, std::ostream *Out) { *Out << F.name; }
void PrintTo(const BinVariant &V, std::ostream *Out) { *Out << V.name; }

using Param = std::tuple<Family, BinVariant>;

class FlashImageVariant : public SimUpdateRun, public ::testing::WithParamInterface<Param> {
protected:
    FlashImageVariant() : SimUpdateRun(std::get<0>(GetParam()).host) {}

    // The flash of a twin adapter after an update with the image as built.
    std::string TwinAfterUpdate(const std::string &Image)
    {
        const Family &family = std::get<0>(GetParam());
        TempSimHost twin(family.host);
        EXPECT_TRUE(twin.Ok()) << twin.Error();
        TempDirectory work;
        std::ofstream(work.Path() + "/" + family.image, std::ios::binary) << Image;
        std::ofstream(work.Path() + "/update.cfg", std::ios::binary) << m_work.Read("update.cfg");
        ProgramRun run =
            RunProgram(KEP_TEST_FLASHWRIGHT, {"-u", "-c", "update.cfg"}, FlashwrightOptions(work.Path(), false));
        EXPECT_EQ(0, run.ExitCode) << run.Out << run.Err;
        return ReadBytes(twin.Directory() + "/state/nic0/nvm.bin");
    }
};

TEST_P(FlashImageVariant, UpdatesAsTheImageAsBuiltOrIsRefusedUntouched)
{
    const auto &[family, v] = GetParam();
    std::string error;
    ASSERT_TRUE(family.make(m_work.Path(), m_host.Directory(), &error)) << error;
    const std::string path = m_work.Path() + "/" + family.image;
    const std::string asBuilt = m_work.Read(family.image);
    ASSERT_FALSE(asBuilt.empty());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << v.change(asBuilt);
    const std::string before = Flash();
    ProgramRun run = Run({"-u", "-c", "update.cfg", "-l", "update.log"});
    const std::string log = m_work.Read("update.log");
    if (!v.updates) {
        EXPECT_EQ(23, run.ExitCode) << run.Out << run.Err << log;
        ExpectLines(log, {v.tooLarge ? family.refusedLine : "Error:   Incorrect image " + std::string(family.image) +
                                                                 ".\n"});
        EXPECT_EQ(std::string::npos, log.find("update successful")) << log;
        EXPECT_TRUE(before == Flash()) << "the flash changed";
        return;
    }
    ASSERT_EQ(0, run.ExitCode) << run.Out << run.Err << log;
    ExpectLines(log, {"\tDevice update successful.\n"});
    const std::string after = Flash();
    EXPECT_FALSE(before == after);
    EXPECT_TRUE(TwinAfterUpdate(asBuilt) == after) << "the flash differs from the twin's";
}

std::string Name(const ::testing::TestParamInfo<Param> &Info)
{
    return std::string(std::get<0>(Info.param).name) + "_" + CaseNameOf(std::get<1>(Info.param).name);
}

INSTANTIATE_TEST_SUITE_P(Images, FlashImageVariant,
                         ::testing::Combine(::testing::ValuesIn(kFamilies), ::testing::ValuesIn(kBinVariants)), Name);

}  // namespace
