// flashwright -u on a simulated 40-gigabit adapter with the NVM image simhost
// image40 builds, wrapped or sized the way other tools hand an NVM image
// out. An image behind a 4096-byte SPI flash header, or without the last
// sector that holds no module, leaves the adapter with the very flash the
// image as built leaves on a twin adapter; an image larger than the flash,
// or cut short inside its modules, is named as an incorrect image and the
// flash stays as it was, byte for byte.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <ostream>
#include <string>

#include "dorv_update_host.h"

namespace {

struct BinVariant {
    const char *name;
    std::function<std::string(const std::string &)> change;
    bool updates;
};

void PrintTo(const BinVariant &V, std::ostream *Out) { *Out << V.name; }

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
    {"4 KiB of 0xFF after the image", [](const std::string &I) { return I + std::string(0x1000, '\xFF'); }, false},
    // The last sector holds no module.
    {"its last 4 KiB cut off", [](const std::string &I) { return I.substr(0, I.size() - 0x1000); }, true},
    {"its first half alone", [](const std::string &I) { return I.substr(0, I.size() / 2); }, false},
    {"its first quarter alone", [](const std::string &I) { return I.substr(0, I.size() / 4); }, false},
};

class DorvImageVariant : public DorvUpdateRun, public ::testing::WithParamInterface<BinVariant> {
protected:
    // The flash of a twin adapter after an update with the image as built.
    std::string TwinAfterUpdate(const std::string &Image)
    {
        TempSimHost twin(kHost);
        EXPECT_TRUE(twin.Ok()) << twin.Error();
        TempDirectory work;
        std::ofstream(work.Path() + "/dorv.bin", std::ios::binary) << Image;
        std::ofstream(work.Path() + "/update.cfg", std::ios::binary) << m_work.Read("update.cfg");
        ProgramRun run =
            RunProgram(KEP_TEST_FLASHWRIGHT, {"-u", "-c", "update.cfg"}, FlashwrightOptions(work.Path(), false));
        EXPECT_EQ(0, run.ExitCode) << run.Out << run.Err;
        return ReadFile(twin.Directory() + "/state/nic0/nvm.bin");
    }
};

TEST_P(DorvImageVariant, UpdatesAsTheBareImageOrIsRefusedUntouched)
{
    const BinVariant &v = GetParam();
    MakeImage(kNewerImage, kNewerETrack);
    const std::string asBuilt = Image();
    std::ofstream(ImagePath(), std::ios::binary | std::ios::trunc) << v.change(asBuilt);
    const std::string before = Flash();
    ProgramRun run = Run({"-u", "-c", "update.cfg", "-l", "update.log"});
    const std::string log = m_work.Read("update.log");
    if (!v.updates) {
        EXPECT_EQ(23, run.ExitCode) << run.Out << run.Err << log;
        ExpectLines(log, {"Error:   Incorrect image dorv.bin.\n"});
        EXPECT_EQ(std::string::npos, log.find("update successful")) << log;
        EXPECT_TRUE(before == Flash()) << "the flash changed";
        return;
    }
    ASSERT_EQ(0, run.ExitCode) << run.Out << run.Err << log;
    ExpectLines(log, {"\tFlash update successful.\n", "\tDevice update successful.\n"});
    const std::string after = Flash();
    EXPECT_FALSE(before == after);
    EXPECT_TRUE(TwinAfterUpdate(asBuilt) == after) << "the flash differs from the twin's";
}

INSTANTIATE_TEST_SUITE_P(Images, DorvImageVariant, ::testing::ValuesIn(kBinVariants),
                         [](const ::testing::TestParamInfo<BinVariant> &info) {
                             std::string name = "b" + std::to_string(info.index) + "_";
                             for (const char *c = info.param.name; *c != '\0'; c++) {
                                 const bool keep = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') ||
                                                   (*c >= '0' && *c <= '9');
                                 name += keep ? *c : '_';
                             }
                             return name;
                         });

}  // namespace
