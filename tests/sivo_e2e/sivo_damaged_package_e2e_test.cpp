// flashwright -u on a simulated 100-gigabit adapter with update packages
// whose component image is not all there: the header declares more bytes
// than the file holds, or whose Shadow RAM is damaged. Each is named as an
// incorrect image and the flash stays as it was, byte for byte; the whole
// package then still updates.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "damaged_shadow_ram.h"
#include "sivo_update_host.h"

namespace {

using namespace sivoupdate;

// PackageHeaderSize: the 16-bit value at byte 17 of the package.
constexpr size_t kHeaderSizeOffset = 17;

size_t HeaderSize(const std::string &Package)
{
    return static_cast<uint8_t>(Package[kHeaderSizeOffset]) |
           static_cast<size_t>(static_cast<uint8_t>(Package[kHeaderSizeOffset + 1])) << 8;
}

TEST_F(SivoUpdateRun, PackagesCutShortAreRefusedBeforeAnyWrite)
{
    const struct {
        const char *name;
        std::function<std::string(const std::string &)> cut;
    } cases[] = {
        {"component cut to half its size",
         [](const std::string &P) { return P.substr(0, HeaderSize(P) + (P.size() - HeaderSize(P)) / 2); }},
        {"component one byte short", [](const std::string &P) { return P.substr(0, P.size() - 1); }},
        {"component 4 KiB short", [](const std::string &P) { return P.substr(0, P.size() - 0x1000); }},
        {"header only", [](const std::string &P) { return P.substr(0, HeaderSize(P)); }},
        {"header and one byte", [](const std::string &P) { return P.substr(0, HeaderSize(P) + 1); }},
    };
    MakeImage({});
    const std::string path = m_work.Path() + "/sivo.bin";
    const std::string whole = ReadFile(path);
    ASSERT_GT(whole.size(), HeaderSize(whole));
    const std::string before = Flash();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.cut(whole);
        ProgramRun run = Run({"-u", "-c", "update.cfg", "-l", "update.log"});
        EXPECT_EQ(23, run.ExitCode) << run.Out << run.Err;
        const std::string log = m_work.Read("update.log");
        ExpectLines(log, {"Incorrect image sivo.bin.\n"});
        EXPECT_EQ(std::string::npos, log.find("No devices to update.")) << log;
        EXPECT_EQ(std::string::npos, log.find("update successful")) << log;
        EXPECT_TRUE(before == Flash()) << "the flash changed";
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << whole;
    ProgramRun run = Run({"-u", "-c", "update.cfg", "-l", "update.log"});
    EXPECT_EQ(0, run.ExitCode) << run.Out << run.Err;
    ExpectLines(m_work.Read("update.log"), {"\tDevice update successful.\n"});
    EXPECT_FALSE(before == Flash());
}

// Packages whose image is all there but whose Shadow RAM is damaged: a
// changed checksum word or a word it covers, and (the checksum kept right)
// a module pointer placing its module past the image's end or a bank larger
// than the image. Each is refused before any write, named as an incorrect
// image (exit 23), and the flash stays as it was, byte for byte.
TEST_F(SivoUpdateRun, PackagesWithADamagedShadowRamAreRefusedBeforeAnyWrite)
{
    MakeImage({});
    const std::string path = m_work.Path() + "/sivo.bin";
    const std::string whole = ReadFile(path);
    damagedshadowram::ExpectEachRefused(
        damagedshadowram::Cases(HeaderSize(whole), whole.size() - HeaderSize(whole), SimFw100ShadowRamChecksum), path,
        whole, "Incorrect image sivo.bin.\n", [this] { return Run({"-u", "-c", "update.cfg", "-l", "update.log"}); },
        [this] { return m_work.Read("update.log"); }, [this] { return Flash(); });
}

}  // namespace
